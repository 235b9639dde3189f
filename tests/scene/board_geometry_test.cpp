// The board as drawn against the match's geometry: every chip that the match
// places stands on the square it means, on each of the three boards; the
// drawn parts do not overlap; the frames and yard spots of the scene agree
// with the layout; the board camera frames the board; touch rays find only
// what the chip selection expects.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "app/scene_board_layout.h"
#include "app/scene_board_model.h"
#include "engine/physics/rigidbody_component.h"
#include "match/match_screen.h"
#include "mesh_probe.h"
#include "scene_fixture.h"

namespace {
using eng::Vec2;
using eng::Vec3;
namespace L = ludo::layout;
using scenetest::HeadlessScene;

float dist2d(Vec3 p, Vec2 q) { return std::hypot(p.x - q.x, p.z - q.y); }

// Which player colour a painted colour is nearest to (by the style's paint).
int nearestPlayerColour(int style, eng::Color c) {
    int best = -1;
    float bestD = 1e9f;
    for (int k = 0; k < 4; ++k) {
        float d = scenetest::colorDistance(c, ludo::boardPlayerColor(style, k));
        if (d < bestD) {
            bestD = d;
            best = k;
        }
    }
    return best;
}

TEST(BoardLayout, SquaresSitOnTheMatchGeometry) {
    // A few squares by their published coordinates, the rest through the match's tables.
    struct Case {
        int colour, position;
        float x, z;
    } cases[] = {
        {0, 1, 2.305f, -1.920236f}, {1, 1, -1.209f, 3.337f}, {2, 1, 4.054f, 6.846f},     {3, 1, 7.562f, 1.587f},
        {0, 40, 3.18f, -1.922f},    {1, 30, 3.18f, -1.922f}, {1, 41, -0.193f, 2.46556f}, {2, 44, 3.184f, 3.468f},
        {3, 42, 5.77f, 2.466f},     {0, 43, 3.177f, 0.663f},
    };
    for (const auto& c : cases) {
        Vec2 p = L::squareCentre(c.colour, c.position);
        EXPECT_NEAR(p.x, c.x, 1e-4f) << c.colour << "/" << c.position;
        EXPECT_NEAR(p.y, c.z, 1e-4f) << c.colour << "/" << c.position;
    }
    for (int c = 0; c < 4; ++c) EXPECT_TRUE(L::inGoalTriangle(c, L::goalSpot(c))) << c;
}

TEST(BoardLayout, DrawnPartsDoNotOverlap) {
    const auto& sq = L::squares();
    for (size_t i = 0; i < sq.size(); ++i)
        for (size_t j = i + 1; j < sq.size(); ++j) {
            Vec2 d = sq[i].centre - sq[j].centre;
            EXPECT_GT(std::hypot(d.x, d.y), 2 * L::kTileRadius) << "squares " << i << " and " << j;
        }
    for (int c = 0; c < 4; ++c) {
        Vec2 y = L::yardCentre(c);
        for (const auto& s : sq) {
            // Distance from the tile's centre to the yard's square.
            float dx = std::max(0.0f, std::fabs(s.centre.x - y.x) - L::kYardHalf);
            float dz = std::max(0.0f, std::fabs(s.centre.y - y.y) - L::kYardHalf);
            EXPECT_GT(std::hypot(dx, dz), L::kTileRadius) << "yard " << c << " covers square " << s.index;
        }
        // The yard, its spots and the goal stay on the board's top inside the rim.
        EXPECT_LT(std::fabs(y.x - L::kCentre.x) + L::kYardHalf, L::kBoardHalf - 0.16f);
        EXPECT_LT(std::fabs(y.y - L::kCentre.y) + L::kYardHalf, L::kBoardHalf - 0.16f);
        for (int k = 0; k < 4; ++k)
            for (int m = k + 1; m < 4; ++m) {
                Vec2 d = L::yardSpot(c, k) - L::yardSpot(c, m);
                EXPECT_GT(std::hypot(d.x, d.y), 2 * L::kYardSpotRadius);
            }
    }
    for (const auto& s : sq) {
        // Tiles keep clear of the goal square in the middle.
        float dx = std::max(0.0f, std::fabs(s.centre.x - L::kCentre.x) - L::kGoalHalf);
        float dz = std::max(0.0f, std::fabs(s.centre.y - L::kCentre.y) - L::kGoalHalf);
        EXPECT_GT(std::hypot(dx, dz), L::kTileRadius - 0.02f) << "goal covers square " << s.index;
        EXPECT_LT(std::fabs(s.centre.x - L::kCentre.x) + L::kTileRadius, L::kBoardHalf - 0.16f);
        EXPECT_LT(std::fabs(s.centre.y - L::kCentre.y) + L::kTileRadius, L::kBoardHalf - 0.16f);
    }
}

TEST_F(HeadlessScene, FramesAndBoardsAreWhereTheLayoutSays) {
    auto* root = scenetest::object("GameLudo");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->transform().position(), (Vec3{0, 0, 0}));
    const char* frames[4] = {"RedChips", "BlueChips", "YellowChips", "GreenChips"};
    for (int c = 0; c < 4; ++c) {
        auto* f = scenetest::object(frames[c]);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->transform().parent(), &root->transform());
        Vec3 p = f->transform().position();
        EXPECT_NEAR(p.x, L::frameShift(c).x, 1e-4f);
        EXPECT_NEAR(p.z, L::frameShift(c).y, 1e-4f);
    }
    for (int b = 0; b < 3; ++b) {
        auto* board = scenetest::object("Board" + std::to_string(b));
        ASSERT_NE(board, nullptr);
        EXPECT_EQ(board->activeSelf(), b == 0) << "only the first board shows at start";
        EXPECT_EQ(board->transform().position(), (Vec3{0, 0, 0}));
    }
    for (const char* name : {"MoveStep1", "MoveStep2", "MoveStep3", "MoveStep4", "MoveStep5", "MoveStep"}) {
        auto* m = scenetest::object(name);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->transform().parent(), &root->transform()) << name;
        EXPECT_LT(m->transform().position().y, 0) << name << " waits hidden below the board";
    }
}

// Every chip at every position 0..45, moved by the match's chip drawing.
TEST_F(HeadlessScene, EveryChipStandsOnItsDrawnSquareAtEveryPosition) {
    for (int p = 0; p <= ludo::kGoal; ++p) {
        for (int chip = 0; chip < ludo::kChips; ++chip) ludo::LudoGameLogic::brikkePos[chip] = p;
        eng::Application::get().runFrame();
        for (int chip = 0; chip < ludo::kChips; ++chip) {
            const int colour = ludo::colourOf(chip), k = ludo::chipK(chip);
            auto* obj = scenetest::object(ludo::chipName(chip));
            ASSERT_NE(obj, nullptr);
            Vec3 w = obj->transform().position();
            SCOPED_TRACE(ludo::chipName(chip) + " at " + std::to_string(p));
            // The chip stands on the board's top.
            EXPECT_NEAR(w.y - L::kChipHeight / 2, L::kBoardTop, 1e-3f);
            Vec2 probe;  // a point of the chip's square beside its centre mark
            if (p == ludo::kYard) {
                EXPECT_LT(dist2d(w, L::yardSpot(colour, k)), 1e-3f);
                probe = L::yardSpot(colour, k) + Vec2{0.25f, 0};
            } else if (p == ludo::kGoal) {
                EXPECT_TRUE(L::inGoalTriangle(colour, {w.x, w.z})) << w.x << ", " << w.z;
                EXPECT_LT(dist2d(w, L::goalSpot(colour)), 0.06f);
                probe = {w.x, w.z};
            } else {
                EXPECT_LT(dist2d(w, L::squareCentre(colour, p)), 0.02f);
                probe = L::squareCentre(colour, p) + Vec2{0.25f, 0};
            }
            for (int style = 0; style < ludo::kBoardStyles; ++style) {
                auto top = scenetest::topSurfaceAt(*ludo::boardMesh(style), probe.x, probe.y);
                ASSERT_TRUE(top.has_value());
                EXPECT_GT(top->y, L::kBoardTop) << "style " << style << ": no square drawn under the chip";
                const auto& pal = ludo::boardPalette(style);
                if (p == ludo::kStartSquare || p == ludo::kGoal) {
                    EXPECT_LT(scenetest::colorDistance(top->color, ludo::boardPlayerColor(style, colour)), 1e-3f)
                        << "style " << style;
                } else if (ludo::inHomeColumn(p)) {
                    EXPECT_EQ(nearestPlayerColour(style, top->color), colour) << "style " << style;
                } else if (p == ludo::kYard) {
                    EXPECT_LT(scenetest::colorDistance(top->color, pal.spot), 1e-3f) << "style " << style;
                } else if (ludo::globalSquare(colour, p) % 10 != 1) {
                    EXPECT_LT(scenetest::colorDistance(top->color, pal.tile), 1e-3f) << "style " << style;
                }
            }
        }
    }
}

// The board camera, at the height the shell gives it, shows the whole board
// clear of the match screen's bands (the logo above, the bottom bar below)
// and fills most of the room between them.
class CameraFraming : public ::testing::TestWithParam<Vec2> {
protected:
    void SetUp() override {
        backend_.setScreenSize(GetParam());
        ASSERT_TRUE(scenetest::loadMainScene(&backend_));
        eng::Application::get().runFrame();
    }
    void TearDown() override {
        eng::Application::get().resetRun();
        eng::Application::get().setBackend(nullptr);
    }
    eng::HeadlessBackend backend_;
};

TEST_P(CameraFraming, WholeBoardIsInView) {
    eng::Camera* cam = eng::Camera::main();
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->gameObject()->name(), "MainCamera");
    const float W = GetParam().x, H = GetParam().y, h = L::kBoardHalf;
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f}) {
            Vec3 s = cam->worldToScreenPoint({L::kCentre.x + sx * h, 0.06f, L::kCentre.y + sz * h});
            minX = std::min(minX, s.x), maxX = std::max(maxX, s.x);
            minY = std::min(minY, s.y), maxY = std::max(maxY, s.y);
        }
    ludo::ScreenBands bands = ludo::MatchScreen::boardBands();
    EXPECT_GT(bands.bottom, 0);
    EXPECT_GE(minX, 0);
    EXPECT_LE(maxX, W);
    EXPECT_GE(minY, bands.top - 0.5f);
    EXPECT_LE(maxY, H - bands.bottom + 0.5f);
    EXPECT_GT(std::max((maxX - minX) / W, (maxY - minY) / (H - bands.top - bands.bottom)), 0.85f)
        << "the board should fill the view";
    // The shell's height, or higher where the view would otherwise be wider than the fit allows.
    EXPECT_GE(cam->transform().position().y, 8.6f * H / W - 1e-3f);
    EXPECT_LE(cam->fieldOfView, 70.01f);
}

INSTANTIATE_TEST_SUITE_P(Screens, CameraFraming,
                         ::testing::Values(Vec2{1080, 1920}, Vec2{540, 960}, Vec2{1920, 1080}, Vec2{1024, 768},
                                           Vec2{1000, 1000}),
                         [](const auto& info) {
                             return std::to_string(static_cast<int>(info.param.x)) + "x" +
                                    std::to_string(static_cast<int>(info.param.y));
                         });

// Touches through the board camera: only chips, the die, the board and the
// floor (and the walls round the board, which the selection cannot read as
// a chip) are ever hit; each chip and the die can be touched where they show.
TEST_F(HeadlessScene, TouchRaysFindOnlyChipsDieBoardAndFloor) {
    eng::Application::get().runFrame();
    eng::Camera* cam = eng::Camera::main();
    ASSERT_NE(cam, nullptr);
    std::set<std::string> allowed = {"GameBoard", "Floor", "d6-0"};
    for (int chip = 0; chip < ludo::kChips; ++chip) allowed.insert(ludo::chipName(chip));
    const float W = 1080, H = 1920;
    for (float y = 10; y < H; y += 40)
        for (float x = 10; x < W; x += 40) {
            eng::Ray ray = cam->screenPointToRay({x, y});
            auto hit = eng::Physics::raycast(ray.origin, ray.direction);
            ASSERT_TRUE(hit.has_value()) << "nothing under " << x << ", " << y;
            const std::string& name = hit->object->name();
            if (allowed.count(name)) continue;
            EXPECT_EQ(ludo::chipIndexFromName(name), ludo::kNoChip) << name << " would be taken for a chip";
            EXPECT_EQ(name.rfind("Wall", 0), 0u) << name << " is hit at " << x << ", " << y;
        }
    for (int chip = 0; chip < ludo::kChips; ++chip) {
        auto* obj = scenetest::object(ludo::chipName(chip));
        Vec3 s = cam->worldToScreenPoint(obj->transform().position() + Vec3{0, L::kChipHeight / 2, 0});
        eng::Ray ray = cam->screenPointToRay({s.x, s.y});
        auto hit = eng::Physics::raycast(ray.origin, ray.direction);
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(hit->object, obj) << ludo::chipName(chip);
    }
    auto* die = scenetest::object("d6-0");
    Vec3 s = cam->worldToScreenPoint(die->transform().position() + Vec3{0, 0.35f, 0});
    eng::Ray ray = cam->screenPointToRay({s.x, s.y});
    auto hit = eng::Physics::raycast(ray.origin, ray.direction);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->object, die);
}

}  // namespace

// Pictures of the scene through an offscreen window (skipped where no GL
// context can be had): each board with chips in the yard, on the track, in the
// home column and in the goal; the colour choice; the die's close-up during a
// throw and on each face. Each test finds the expected colours where the
// objects project, and keeps its picture in <tmp>/ludo-scene-screens/ for a look.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/scene_board_layout.h"
#include "app/scene_board_model.h"
#include "app/scene_die_model.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody_component.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_emitter.h"
#include "engine/render/text_mesh.h"
#include "engine/res/resources.h"
#include "match/dice_faces.h"
#include "match/marker_color.h"
#include "scene_fixture.h"
#include "window_fixture.h"

namespace {
using eng::Vec2;
using eng::Vec3;
namespace L = ludo::layout;

struct Rgb {
    float r = 0, g = 0, b = 0;
};

// The player colour a pixel shows (by hue), or -1 for none of them.
int playerColourOf(Rgb c, float minBrightness = 0.2f) {
    float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
    if (mx < minBrightness || (mx - mn) / mx < 0.45f) return -1;
    float h;
    if (mx == c.r) h = 60 * std::fmod((c.g - c.b) / (mx - mn) + 6, 6.0f);
    else if (mx == c.g) h = 60 * ((c.b - c.r) / (mx - mn) + 2);
    else h = 60 * ((c.r - c.g) / (mx - mn) + 4);
    if (h < 22 || h > 335) return 0;
    if (h > 190 && h < 260) return 1;
    if (h > 42 && h < 72) return 2;
    if (h > 85 && h < 165) return 3;
    return -1;
}

class WindowScene : public ::testing::Test {
protected:
    static constexpr int kW = 540, kH = 960;
    void SetUp() override {
        if (!win_.open(kW, kH)) GTEST_SKIP() << "no GL context: " << win_.error;
        // Cached textures still name GL objects of an earlier test's context.
        eng::Resources::clearCache();
        ASSERT_TRUE(scenetest::loadMainScene(&win_.desktop));
        // The match switches these off when it starts; here nothing else would.
        show("diceCamera", false);
        show("ChooseColorCam", false);
    }
    void TearDown() override {
        eng::Application::get().resetRun();
        eng::Application::get().setBackend(nullptr);
        win_.close();
    }
    void show(const std::string& name, bool on) {
        if (auto* o = eng::Scene::current().findAny(name)) o->setActive(on);
    }
    // Runs frames and keeps the last one, also as <tmp>/ludo-scene-screens/<name>.png.
    void capture(const std::string& name, int frames = 3) {
        eng::Application::get().runFrames(frames);
        ASSERT_TRUE(win_.grab(w_, h_, rgba_)) << win_.error;
        ASSERT_EQ(w_, kW);
        ASSERT_EQ(h_, kH);
        const auto dir = std::filesystem::temp_directory_path() / "ludo-scene-screens";
        std::filesystem::create_directories(dir);
        eng::Resources::writePng((dir / (name + ".png")).string(), w_, h_, rgba_.data());
    }
    Rgb pixel(float x, float y) const {
        int px = std::clamp(static_cast<int>(x), 0, w_ - 1), py = std::clamp(static_cast<int>(y), 0, h_ - 1);
        const unsigned char* p = &rgba_[(static_cast<size_t>(py) * w_ + px) * 4];
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
    }
    // How many of 12 points on a circle of `radius` pixels round a point show `colour`.
    int colourAround(Vec2 at, float radius, int colour, float minBrightness = 0.2f) const {
        int n = 0;
        for (int i = 0; i < 12; ++i) {
            float a = 2 * eng::kPi * i / 12.0f;
            n += playerColourOf(pixel(at.x + radius * std::cos(a), at.y + radius * std::sin(a)), minBrightness) ==
                 colour;
        }
        return n;
    }
    static Vec2 project(eng::Camera* cam, Vec3 world) {
        Vec3 s = cam->worldToScreenPoint(world);
        return {s.x, s.y};
    }
    // Pixels per world unit at a point seen by the camera.
    static float scaleAt(eng::Camera* cam, Vec3 world) {
        Vec2 a = project(cam, world), b = project(cam, world + Vec3{0.5f, 0, 0});
        return std::hypot(b.x - a.x, b.y - a.y) * 2;
    }
    // Dark blobs (pips) inside a circle of `radius` pixels.
    int darkBlobs(Vec2 centre, float radius, int minSize) const {
        int x0 = static_cast<int>(centre.x - radius), y0 = static_cast<int>(centre.y - radius);
        int n = static_cast<int>(2 * radius) + 1;
        std::vector<int> mark(static_cast<size_t>(n * n), 0);
        auto dark = [&](int i, int j) {
            float dx = i + x0 - centre.x, dy = j + y0 - centre.y;
            if (dx * dx + dy * dy > radius * radius) return false;
            Rgb c = pixel(static_cast<float>(i + x0), static_cast<float>(j + y0));
            return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b < 0.45f;
        };
        int blobs = 0;
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                if (mark[static_cast<size_t>(j * n + i)] || !dark(i, j)) continue;
                int size = 0;
                std::vector<std::pair<int, int>> stack{{i, j}};
                mark[static_cast<size_t>(j * n + i)] = 1;
                while (!stack.empty()) {
                    auto [a, b] = stack.back();
                    stack.pop_back();
                    ++size;
                    const int d[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
                    for (auto& s : d) {
                        int u = a + s[0], v = b + s[1];
                        if (u < 0 || v < 0 || u >= n || v >= n || mark[static_cast<size_t>(v * n + u)] || !dark(u, v))
                            continue;
                        mark[static_cast<size_t>(v * n + u)] = 1;
                        stack.push_back({u, v});
                    }
                }
                blobs += size >= minSize;
            }
        return blobs;
    }
    eng::Camera* camera(const std::string& object) {
        auto* o = eng::Scene::current().findAny(object);
        return o ? o->getComponent<eng::Camera>() : nullptr;
    }

    scenetest::Window win_;
    int w_ = 0, h_ = 0;
    std::vector<unsigned char> rgba_;
};

// Every board: chips of each colour in the yard, on the track, in the home
// column and in the goal are seen in their colour where they stand, and the
// start squares show their colour.
TEST_F(WindowScene, EachBoardShowsTheChipsInTheirColours) {
    // Per colour: chip 1 in the yard, 2 on the track, 3 in the home column, 4 in the goal.
    const int positions[4][4] = {{0, 5, 43, 45}, {0, 12, 41, 45}, {0, 8, 44, 45}, {0, 30, 42, 45}};
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k < 4; ++k) ludo::LudoGameLogic::brikkePos[ludo::chipIndex(c, k)] = positions[c][k];
    // The die rests on the goal at the start; put it on the blue yard's free middle.
    Vec2 aside = L::yardCentre(1);
    eng::Scene::current().findAny("d6-0")->transform().setPosition({aside.x, L::kBoardTop + 0.35f, aside.y});
    eng::Camera* cam = eng::Camera::main();
    ASSERT_NE(cam, nullptr);
    for (int b = 0; b < 3; ++b) {
        SCOPED_TRACE("board " + std::to_string(b));
        for (int k = 0; k < 3; ++k) show("Board" + std::to_string(k), k == b);
        capture("board" + std::to_string(b));
        for (int chip = 0; chip < ludo::kChips; ++chip) {
            auto* o = eng::Scene::current().findAny(ludo::chipName(chip));
            Vec3 top = o->transform().position() + Vec3{0, L::kChipHeight / 2, 0};
            float r = 0.5f * o->transform().lossyScale().x * scaleAt(cam, top);
            // Between the symbol in the middle and the rim.
            EXPECT_GE(colourAround(project(cam, top), 0.56f * r, ludo::colourOf(chip)), 9)
                << ludo::chipName(chip) << " at " << ludo::LudoGameLogic::brikkePos[chip];
        }
        for (int c = 0; c < 4; ++c) {
            Vec2 s = L::trackCentre(1 + 10 * c);
            Vec3 at{s.x, 0.01f, s.y};
            EXPECT_GE(colourAround(project(cam, at), 0.26f * scaleAt(cam, at), c), 9) << "start square of " << c;
        }
    }
}

// What the match switches on the board: a path marker in the chosen chip's
// colour on its square, the turn marker's glow round the yard of the colour
// in turn, and a goal counter's number on its badge.
TEST_F(WindowScene, MarkersTurnGlowAndGoalCounterShow) {
    auto* marker = eng::Scene::current().findAny("MoveStep3");
    ASSERT_NE(marker, nullptr);
    Vec2 sq = L::squareCentre(1, 7);
    marker->transform().setLocalPosition({sq.x, 0.02f, sq.y});  // as the match places it
    marker->getComponent<eng::MeshRenderer>()->material().color = ludo::markerColor(1);
    eng::Scene::current().findAny("FlashCircle2")->getComponent<eng::ParticleEmitter>()->emit = true;
    eng::Scene::current().findAny("ChipsInGoal3")->getComponent<eng::TextMesh>()->text = "3";
    capture("markers_glow_counter", 60);
    eng::Camera* cam = eng::Camera::main();
    Vec3 m{sq.x, 0.02f, sq.y};
    EXPECT_GE(colourAround(project(cam, m), 0.28f * scaleAt(cam, m), 1), 10) << "marker ring not blue";
    // The glow: bright yellow specks on the yard's rim, none round another yard.
    auto glowAround = [&](int colour, int want) {
        Vec2 c = L::yardCentre(colour);
        int n = 0;
        for (int i = 0; i < 72; ++i) {
            float a = 2 * eng::kPi * i / 72.0f, rr = L::kYardHalf - 0.12f;
            Vec3 at{c.x + rr * std::cos(a), 0.3f, c.y + rr * std::sin(a)};
            Vec2 px = project(cam, at);
            for (float d : {-4.0f, 0.0f, 4.0f}) n += playerColourOf(pixel(px.x, px.y + d), 0.6f) == want;
        }
        return n;
    };
    EXPECT_GT(glowAround(2, 2), 20);
    EXPECT_LT(glowAround(0, 2), 5);
    // The counter: light text on the dark badge.
    Vec2 b = L::counterSpot(3);
    Vec2 px = project(cam, {b.x, 0.012f, b.y});
    float r = 0.22f * scaleAt(cam, {b.x, 0.012f, b.y});
    int light = 0, dark = 0;
    for (float y = px.y - r; y <= px.y + r; y += 1)
        for (float x = px.x - r; x <= px.x + r; x += 1) {
            Rgb c = pixel(x, y);
            float l = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
            light += l > 0.7f;
            dark += l < 0.3f;
        }
    EXPECT_GT(light, 10) << "no number on the badge";
    EXPECT_GT(dark, light) << "the badge should stay dark round the number";
}

// The colour choice: the four colour objects in their colours over the
// board; a chosen (hidden) colour is gone from its place.
TEST_F(WindowScene, ColourChoiceShowsFourColoursAndHidesAChosenOne) {
    show("ChooseColorCam", true);
    capture("colour_choice");
    eng::Camera* cam = camera("ColorCamera");
    ASSERT_NE(cam, nullptr);
    const char* words[4] = {"Red", "Blue", "Yellow", "Green"};
    std::vector<Vec2> at;
    std::vector<float> radius;
    for (int c = 0; c < 4; ++c) {
        auto* o = eng::Scene::current().findAny(words[c]);
        ASSERT_NE(o, nullptr);
        Vec3 face = o->transform().position() + Vec3{0, 0, -0.14f};
        at.push_back(project(cam, face));
        float r = 0.5f * o->transform().lossyScale().x * scaleAt(cam, face);
        radius.push_back(0.6f * r);
        // Bright: the board behind the rig is dimmed.
        EXPECT_GE(colourAround(at.back(), radius.back(), c, 0.45f), 10) << words[c];
        EXPECT_GT(at.back().x, 0);
        EXPECT_LT(at.back().x, kW);
    }
    show("Red", false);
    capture("colour_choice_red_taken");
    EXPECT_LE(colourAround(at[0], radius[0], 0, 0.45f), 1) << "a chosen colour is still shown";
    EXPECT_GE(colourAround(at[1], radius[1], 1, 0.45f), 10) << "the other colours stay";
}

// A throw with the close-up camera on: while it rolls the inset shows the die
// (white with dark pips) in the top-right corner; at rest it shows on top the
// face that the table reads.
TEST_F(WindowScene, CloseUpShowsTheThrownDieAndTheFaceRead) {
    auto* die = eng::Scene::current().findAny("d6-0");
    auto* spawn = eng::Scene::current().findAny("DiceSpawn");
    ASSERT_TRUE(die && spawn);
    auto* body = die->getComponent<eng::Rigidbody>();
    show("diceCamera", true);
    die->transform().setPosition(spawn->transform().position());
    die->transform().setRotation(eng::Quat::euler(33, 120, 71));
    body->addImpulse({0, -5, -6});
    capture("throw_rolling", 20);
    eng::Camera* close = camera("diceCamera");
    ASSERT_NE(close, nullptr);
    eng::Rect r = close->pixelRect();
    EXPECT_GT(r.x, kW / 2) << "the close-up sits in the top-right corner";
    EXPECT_LT(r.y, kH / 4);
    int white = 0, total = 0;
    for (float y = r.y + 2; y < r.y + r.height - 2; y += 3)
        for (float x = r.x + 2; x < r.x + r.width - 2; x += 3) {
            Rgb c = pixel(x, y);
            white += std::min({c.r, c.g, c.b}) > 0.6f;
            ++total;
        }
    EXPECT_GT(white, total / 10) << "no die in the close-up";
    // Frames here last as long as the machine takes to draw them: bound the wait by game time.
    double giveUp = eng::Time::time + 20;
    while (!body->isResting() && eng::Time::time < giveUp) eng::Application::get().runFrame();
    ASSERT_TRUE(body->isResting());
    capture("throw_rested");
    int read = ludo::readFace(die->transform().localEulerAngles(), 0);
    Vec3 top = die->transform().position() + Vec3{0, ludo::kDieEdge / 2, 0};
    EXPECT_EQ(darkBlobs(project(close, top), 0.31f * scaleAt(close, top), 12), read);
}

TEST_F(WindowScene, CloseUpOfEachFaceShowsItsPips) {
    auto* die = eng::Scene::current().findAny("d6-0");
    ASSERT_NE(die, nullptr);
    show("diceCamera", true);
    eng::Camera* close = camera("diceCamera");
    for (int face = 1; face <= 6; ++face) {
        die->transform().setLocalRotation(ludo::turnedToShow(die->transform().localRotation(), face));
        capture("die_face" + std::to_string(face), 2);
        ASSERT_EQ(ludo::readFace(die->transform().localEulerAngles(), 0), face);
        Vec3 top = die->transform().position() + Vec3{0, ludo::kDieEdge / 2, 0};
        EXPECT_EQ(darkBlobs(project(close, top), 0.31f * scaleAt(close, top), 12), face) << "face " << face;
    }
}

}  // namespace

// The die's drawn faces against the match's face table: in each of the 24
// orientations a die can rest in, and after real throws on the scene's board,
// the face whose outward normal points up carries as many pips as the table
// reads from the die's local Euler angles.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "app/scene_board_layout.h"
#include "app/scene_die_model.h"
#include "engine/physics/rigidbody_component.h"
#include "match/dice_faces.h"
#include "mesh_probe.h"
#include "scene_fixture.h"

namespace {
using eng::Quat;
using eng::Vec3;
using scenetest::HeadlessScene;

// Pips on the die mesh whose face looks up (world) when the die is turned by `q`.
int pipsFacingUp(const eng::MeshData& m, const Quat& q) {
    std::vector<Vec3> centres;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        auto ia = m.indices[i], ib = m.indices[i + 1], ic = m.indices[i + 2];
        if (scenetest::colorDistance(m.colors[ia], ludo::diePipColor()) > 1e-3f) continue;
        Vec3 n = eng::cross(m.vertices[ib] - m.vertices[ia], m.vertices[ic] - m.vertices[ia]).normalized();
        if (q.rotate(n).y < 0.9f) continue;
        Vec3 c = q.rotate((m.vertices[ia] + m.vertices[ib] + m.vertices[ic]) / 3.0f);
        bool known = false;
        for (Vec3 k : centres) known = known || eng::distance(k, c) < 0.09f;
        if (!known) centres.push_back(c);
    }
    return static_cast<int>(centres.size());
}

// The 24 rotations that take the die's axes onto the world's axes.
std::vector<Quat> restingOrientations() {
    std::vector<Quat> out;
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
            for (int z = 0; z < 4; ++z) {
                Quat q = Quat::euler(90.0f * x, 90.0f * y, 90.0f * z);
                bool seen = false;
                for (const Quat& o : out) seen = seen || std::fabs(o.dotWith(q)) > 0.999f;
                if (!seen) out.push_back(q);
            }
    return out;
}

TEST(DieModel, TopFaceCarriesTheValueTheFaceTableReads) {
    auto orientations = restingOrientations();
    ASSERT_EQ(orientations.size(), 24u);
    std::set<int> faces;
    for (const Quat& q : orientations) {
        int read = ludo::readFace(q.eulerAngles(), 0);
        EXPECT_EQ(pipsFacingUp(*ludo::dieMesh(), q), read)
            << "angles " << q.eulerAngles().x << ", " << q.eulerAngles().y << ", " << q.eulerAngles().z;
        faces.insert(read);
    }
    EXPECT_EQ(faces, (std::set<int>{1, 2, 3, 4, 5, 6}));
    // Opposite faces add up to seven.
    for (int f = 1; f <= 6; ++f) EXPECT_EQ(eng::dot(ludo::faceAxis(f), ludo::faceAxis(7 - f)), -1.0f);
}

// Throws like the dice roller's on the scene's board: the die comes to rest
// on the board, inside its walls, flat, and shows on top what the table reads.
TEST_F(HeadlessScene, ThrownDieRestsOnTheBoardShowingTheFaceRead) {
    auto* die = scenetest::object("d6-0");
    auto* spawn = scenetest::object("DiceSpawn");
    ASSERT_TRUE(die && spawn);
    auto* body = die->getComponent<eng::Rigidbody>();
    ASSERT_NE(body, nullptr);
    const Vec3 pushes[] = {{0, -2, -4}, {0, -8, -9}, {0, -5, -6}, {0, -3, -9}, {0, -7, -4}, {0, -6, -7}};
    std::set<int> seen;
    for (int t = 0; t < 6; ++t) {
        SCOPED_TRACE("throw " + std::to_string(t));
        die->transform().setPosition(spawn->transform().position());
        die->transform().setRotation(Quat::euler(37.0f * t + 11, 71.0f * t + 5, 53.0f * t + 29));
        body->addImpulse(pushes[t]);
        int frames = 0;
        do eng::Application::get().runFrame();
        while (!body->isResting() && ++frames < 60 * 8);
        ASSERT_TRUE(body->isResting()) << "the die did not come to rest";
        EXPECT_GT(frames, 30) << "the throw ended at once";
        Vec3 p = die->transform().position();
        EXPECT_NEAR(p.y, ludo::layout::kBoardTop + ludo::kDieEdge / 2, 0.02f) << "not lying flat on the board";
        EXPECT_LT(std::fabs(p.x - ludo::layout::kCentre.x), ludo::layout::kBoardHalf);
        EXPECT_LT(std::fabs(p.z - ludo::layout::kCentre.y), ludo::layout::kBoardHalf);
        int read = ludo::readFace(die->transform().localEulerAngles(), 0);
        EXPECT_EQ(pipsFacingUp(*ludo::dieMesh(), die->transform().rotation()), read);
        seen.insert(read);
    }
    EXPECT_GE(seen.size(), 2u);
}

}  // namespace

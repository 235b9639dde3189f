// The game's throw of the die on the physics world: a cube on a walled board,
// put at the spawn point, turned three times at random, pushed down and
// towards negative z, and read by its Euler angles once it sleeps.
#include "engine/physics/physics_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace eng {
namespace {

// The die's face table, on the local angles about x and z snapped to a
// quarter turn (the bounds themselves snap to 0). The die model carries its
// faces so that this reads the top: +Z 1, -Y 2, -X 3, +X 4, +Y 5, -Z 6.
int snapQuarter(float degrees) {
    if (degrees > 45 && degrees < 135) return 90;
    if (degrees > 135 && degrees < 225) return 180;
    if (degrees > 225 && degrees < 315) return 270;
    return 0;
}

int readFace(const Quat& rotation, int previous) {
    Vec3 e = rotation.eulerAngles();
    int x = snapQuarter(e.x), z = snapQuarter(e.z);
    struct Row {
        int x, z, face;
    };  // z = -1: any
    static constexpr Row rows[] = {{270, -1, 1}, {90, -1, 6}, {180, 0, 2},   {0, 180, 2}, {180, 90, 3},
                                   {0, 90, 4},   {0, 270, 3}, {180, 270, 4}, {0, 0, 5},   {180, 180, 5}};
    for (const Row& r : rows)
        if (r.x == x && (r.z < 0 || r.z == z)) return r.face;
    return previous;
}

struct FaceAxis {
    Vec3 localAxis;
    int face;
};
constexpr FaceAxis kFaces[] = {{{0, 0, 1}, 1}, {{0, -1, 0}, 2}, {{-1, 0, 0}, 3},
                               {{1, 0, 0}, 4}, {{0, 1, 0}, 5},  {{0, 0, -1}, 6}};

// A rotation that turns the die's local axis to world up, then spins it
// about up by a number of quarter turns.
Quat restingWith(Vec3 localAxis, int quarterTurns) {
    Quat align = Quat::identity();
    Vec3 axis = cross(localAxis, Vec3::up());
    if (axis.length() > 0.5f) align = Quat::angleAxis(90, axis);
    else if (localAxis.y < 0) align = Quat::angleAxis(180, {1, 0, 0});
    return Quat::angleAxis(90.0f * quarterTurns, Vec3::up()) * align;
}

TEST(DieFaceTable, EveryRestingOrientationReadsTheFaceOnTop) {
    const Vec3 tilts[] = {{0, 0, 0}, {3, 0, 0}, {0, 0, -3}, {2, 0, 2}};
    for (const FaceAxis& f : kFaces) {
        for (int turns = 0; turns < 4; ++turns) {
            for (Vec3 tilt : tilts) {
                // A small tilt, as a die resting on the floor really shows.
                Quat q = Quat::euler(tilt) * restingWith(f.localAxis, turns);
                ASSERT_LT(distance(q.rotate(f.localAxis), Vec3::up()), 0.1f);
                Vec3 e = q.eulerAngles();
                EXPECT_EQ(readFace(q, 0), f.face) << "angles " << e.x << " " << e.y << " " << e.z << " turns " << turns;
            }
        }
    }
}

TEST(DieFaceTable, CasesFromTheAngles) {
    struct Case {
        Vec3 angles;
        int face;
    };
    const Case cases[] = {{{270, 0, 0}, 1}, {{270, 123, 77}, 1}, {{0, 10, 90}, 4},   {{0, 200, 270}, 3}, {{0, 0, 0}, 5},
                          {{0, 0, 180}, 2}, {{90, 45, 0}, 6},    {{44.9f, 0, 0}, 5}, {{0, 0, 135.5f}, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(readFace(Quat::euler(c.angles), 0), c.face) << c.angles.x << " " << c.angles.y << " " << c.angles.z;
    // The bounds themselves snap to 0.
    EXPECT_EQ(snapQuarter(45), 0);
    EXPECT_EQ(snapQuarter(135), 0);
    EXPECT_EQ(snapQuarter(225), 0);
    EXPECT_EQ(snapQuarter(315), 0);
}

// ---- The throw

constexpr float kDieHalf = 0.35f;   // edge 0.7; board squares are 0.88 apart
constexpr float kBoardHalf = 5.0f;  // 11 squares across, walled
const Vec3 kSpawn{0, 3, 3};         // above the board, on the near side
constexpr float kStep = PhysicsWorld::kDefaultStep;
constexpr int kMaxSteps = 500;  // 10 s simulated

struct Board {
    PhysicsWorld world;
    RigidBody* die = nullptr;

    Board() {
        BodySettings floor;
        floor.shape = ColliderShape::plane(kBoardHalf + 1, kBoardHalf + 1);
        floor.friction = 0.7f;
        floor.restitution = 0.5f;
        world.createBody(floor);
        const float h = 2.0f, t = 0.25f, o = kBoardHalf + t;
        const Vec3 wallPos[] = {{o, h, 0}, {-o, h, 0}, {0, h, o}, {0, h, -o}};
        const Vec3 wallHalf[] = {{t, h, o}, {t, h, o}, {o, h, t}, {o, h, t}};
        for (int i = 0; i < 4; ++i) {
            BodySettings w;
            w.shape = ColliderShape::box(wallHalf[i]);
            w.position = wallPos[i];
            w.friction = 0.7f;
            w.restitution = 0.5f;
            world.createBody(w);
        }
        BodySettings d;
        d.shape = ColliderShape::box({kDieHalf, kDieHalf, kDieHalf});
        d.mass = 1.0f;
        d.friction = 0.6f;
        d.restitution = 0.4f;
        d.linearDamping = 0.1f;
        d.angularDamping = 0.3f;
        d.linearSleepThreshold = 0.1f;
        d.angularSleepThreshold = 0.3f;
        d.position = {0, kDieHalf, 0};
        d.userId = 6;
        die = world.createBody(d);
    }

    // Moves the die out of sight, puts it at the spawn point, turns it three
    // times by random angles and pushes it down 2..8 and towards -z 4..9.
    void throwDie(std::mt19937& rng) {
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        std::uniform_real_distribution<float> angle(0.0f, 360.0f);
        float r1 = unit(rng), r2 = unit(rng);
        Vec3 push{0, -6 * r1 - 2, -5 * r2 - 4};
        Vec3 away = die->position();
        away.x = 100;
        die->setPosition(away);
        Quat q = die->rotation();
        for (int i = 0; i < 3; ++i) {
            float ax = angle(rng), ay = angle(rng), az = angle(rng);
            q = (q * Quat::euler(ax, ay, az)).normalized();  // turned about its own axes
        }
        die->setPose(kSpawn, q);
        die->addImpulse(push);
    }

    // Steps until both velocities read exactly zero (the die's rest test).
    int stepsToRest() {
        for (int i = 1; i <= kMaxSteps; ++i) {
            world.step(kStep);
            if (die->linearVelocity() == Vec3::zero() && die->angularVelocity() == Vec3::zero()) return i;
        }
        return -1;
    }
};

TEST(DieThrow, ThousandSeededThrowsRestInTimeAndAreFair) {
    Board board;
    ASSERT_GT(board.stepsToRest(), 0);  // the die settles where it was placed
    std::mt19937 rng(20240611u);
    const int throws = 1000;
    std::array<int, 7> faces{};
    std::vector<int> restSteps;
    int unread = 0, tilted = 0, outside = 0;
    for (int t = 0; t < throws; ++t) {
        board.throwDie(rng);
        int steps = board.stepsToRest();
        ASSERT_GT(steps, 0) << "throw " << t << " did not rest within " << kMaxSteps * kStep << " s";
        restSteps.push_back(steps);
        Vec3 p = board.die->position();
        if (std::fabs(p.x) > kBoardHalf || std::fabs(p.z) > kBoardHalf) ++outside;
        Quat q = board.die->rotation();
        Vec3 localUp = q.inverse().rotate(Vec3::up());
        float flat = std::max({std::fabs(localUp.x), std::fabs(localUp.y), std::fabs(localUp.z)});
        if (flat < std::cos(5 * kDeg2Rad)) {
            ++tilted;
            std::printf("[ die      ] throw %d rests tilted %.1f deg at (%.2f %.2f %.2f)\n", t,
                        std::acos(std::min(1.0f, flat)) * kRad2Deg, p.x, p.y, p.z);
        }
        int face = readFace(q, 0);
        if (face == 0) ++unread;
        ++faces[face];
        // The table agrees with the axis that actually points up.
        for (const FaceAxis& f : kFaces) {
            if (dot(localUp, f.localAxis) > 0.9f) {
                EXPECT_EQ(face, f.face) << "throw " << t;
            }
        }
    }

    std::sort(restSteps.begin(), restSteps.end());
    auto seconds = [&](double quantile) {
        return restSteps[std::min<size_t>(restSteps.size() - 1, size_t(quantile * restSteps.size()))] * kStep;
    };
    double expected = throws / 6.0, chi2 = 0;
    for (int f = 1; f <= 6; ++f) chi2 += (faces[f] - expected) * (faces[f] - expected) / expected;

    std::printf("[ die      ] rest time s: min %.2f  p10 %.2f  median %.2f  p90 %.2f  p99 %.2f  max %.2f\n", seconds(0),
                seconds(0.1), seconds(0.5), seconds(0.9), seconds(0.99), seconds(1.0));
    std::printf("[ die      ] rest time histogram (0.25 s buckets):");
    std::array<int, 41> buckets{};
    for (int s : restSteps) ++buckets[std::min(40, int(s * kStep / 0.25f))];
    for (int b = 0; b <= 40; ++b)
        if (buckets[b]) std::printf(" %.2f:%d", b * 0.25, buckets[b]);
    std::printf("\n[ die      ] faces 1..6: %d %d %d %d %d %d  unread %d  tilted %d  outside %d  chi2 %.2f\n", faces[1],
                faces[2], faces[3], faces[4], faces[5], faces[6], unread, tilted, outside, chi2);

    EXPECT_EQ(unread, 0);
    // Now and then the die ends balanced on an edge against a wall; the face
    // table still reads one of the two faces beside that edge.
    EXPECT_LE(tilted, throws / 200);
    EXPECT_EQ(outside, 0);
    EXPECT_LE(seconds(1.0), 5.0);  // the slowest settle, far inside the 10 s bound
    // 5 degrees of freedom: 20.5 is p = 0.001.
    EXPECT_LT(chi2, 20.5) << "faces are not fair";
}

}  // namespace
}  // namespace eng

/*
 * Drives PhysicsWorld through its public calls and compares what the bodies and rays report with
 * values worked out by hand. Most cases follow one path: fill a BodySettings, hand it to
 * createBody, change the returned body or step the world, then read the pose, velocity or ray hit
 * back. Every test has a world of its own, so nothing carries over between them. Exact comparisons
 * mark values that must come back unaltered, such as a sleeping body's zero velocity, while
 * tolerances cover what the solver computes.
 */
#include "engine/physics/physics_world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace eng {
namespace {

// Sets no mass, and a body made from these settings is static. The position is also left at its
// default, the origin, so the surface lies at y = 0.
BodySettings floorSettings() {
    BodySettings s;
    s.shape = ColliderShape::plane(10, 10);
    s.friction = 0.7f;
    s.restitution = 0.5f;
    s.userId = 1;
    return s;
}

BodySettings boxSettings(Vec3 position, float mass = 1.0f, float half = 0.35f) {
    BodySettings s;
    s.shape = ColliderShape::box({half, half, half});
    s.mass = mass;
    s.position = position;
    s.friction = 0.6f;
    s.restitution = 0.4f;
    s.linearDamping = 0.1f;
    s.angularDamping = 0.3f;
    s.linearSleepThreshold = 0.1f;
    s.angularSleepThreshold = 0.3f;
    return s;
}

// Steps until the body sleeps; returns the steps taken or -1.
int stepUntilAsleep(PhysicsWorld& world, const RigidBody& body, int maxSteps) {
    // Counts from 1 so that a success is always positive and callers can test the result with > 0.
    // At least one step is requested before the first check, even if the body already sleeps.
    for (int i = 1; i <= maxSteps; ++i) {
        world.step();
        if (body.isSleeping()) return i;
    }
    return -1;
}

// Checks each component on its own with non-fatal expectations, so one failure still shows the
// other two axes.
void expectNear(Vec3 a, Vec3 b, float tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(PhysicsRest, DroppedBoxSleepsOnFloorWithExactlyZeroVelocity) {
    PhysicsWorld world;
    world.createBody(floorSettings());
    BodySettings s = boxSettings({1, 2, -1});
    // The tilt keeps the box from landing flat, so it has to tumble before it can settle on a
    // face.
    s.rotation = Quat::euler(20, 30, 10);
    RigidBody* box = world.createBody(s);

    world.step();
    EXPECT_FALSE(box->isResting());
    EXPECT_LT(box->linearVelocity().y, 0.0f);

    int steps = stepUntilAsleep(world, *box, 500);
    ASSERT_GT(steps, 0) << "box never came to rest";
    EXPECT_LT(steps, 200);  // well within 4 s at 50 Hz
    EXPECT_TRUE(box->isResting());
    EXPECT_EQ(box->linearVelocity(), Vec3::zero());
    EXPECT_EQ(box->angularVelocity(), Vec3::zero());
    // Lies flat on a face, on top of the floor.
    EXPECT_NEAR(box->position().y, 0.35f, 0.02f);
    // World up seen from inside the box. Flat on a face, one component is 1 or -1 and the others
    // are 0, whichever face is down; balanced on an edge the largest would be only about 0.707.
    // The limit 0.999 allows a tilt of roughly 2.5 degrees.
    Vec3 localUp = box->rotation().inverse().rotate(Vec3::up());
    float flat = std::fmax(std::fabs(localUp.x), std::fmax(std::fabs(localUp.y), std::fabs(localUp.z)));
    EXPECT_GT(flat, 0.999f);

    // Further steps keep it asleep and still.
    Vec3 rested = box->position();
    for (int i = 0; i < 50; ++i) world.step();
    EXPECT_TRUE(box->isSleeping());
    // Exact equality, because a sleeping body must not creep even by a rounding error.
    EXPECT_EQ(box->position(), rested);
}

TEST(PhysicsRest, TeleportWakesASleepingBodyAndItFallsAgain) {
    PhysicsWorld world;
    world.createBody(floorSettings());
    RigidBody* box = world.createBody(boxSettings({0, 0.5f, 0}));
    ASSERT_GT(stepUntilAsleep(world, *box, 500), 0);

    // Moving the body has to wake it, or it would hang asleep at y = 3 with nothing beneath it.
    box->setPosition({0, 3, 0});
    EXPECT_FALSE(box->isSleeping());
    EXPECT_EQ(box->position(), Vec3(0, 3, 0));
    for (int i = 0; i < 10; ++i) world.step();
    EXPECT_LT(box->position().y, 3.0f);
    EXPECT_LT(box->linearVelocity().y, 0.0f);
    EXPECT_GT(stepUntilAsleep(world, *box, 500), 0);

    // A rotation alone wakes it too (the quick roll turns the die in place).
    box->setRotation(Quat::euler(0, 0, 90) * box->rotation());
    EXPECT_FALSE(box->isSleeping());
}

TEST(PhysicsRest, QuarterTurnsWithoutWakingKeepARestingDieAsleep) {
    PhysicsWorld world;
    world.createBody(floorSettings());
    RigidBody* die = world.createBody(boxSettings({0, 0.35f, 0}));
    ASSERT_GT(stepUntilAsleep(world, *die, 500), 0);
    Vec3 at = die->position();

    Quat q = die->rotation();
    for (int k = 0; k < 11; ++k) {
        // Each angle is a multiple of 90, so a cube that lies flat still lies flat and its centre
        // keeps its height. The turns repeat in threes: k = 0 gives (0, 90, 0), k = 1 gives (90,
        // 180, 180), k = 2 gives (180, 0, 90).
        q = q * Quat::euler(90.0f * (k % 3), 90.0f * ((k + 1) % 3), 90.0f * (2 * k % 3));
        // The false asks for the turn without waking; left out, setRotation wakes the body.
        die->setRotation(q, false);
        world.step();
        // The first step takes the new pose in; the second would show a body that is woken late by
        // it.
        world.step();
        ASSERT_TRUE(die->isSleeping()) << "turn " << k;
        EXPECT_EQ(die->linearVelocity(), Vec3::zero());
        EXPECT_EQ(die->angularVelocity(), Vec3::zero());
    }
    // q was accumulated apart from the body, so this also catches a turn that was dropped or
    // applied twice along the way.
    EXPECT_LT(angleBetween(die->rotation(), q), 0.05f);
    // Ray picking sees the turned die, and woken it stays where it lies.
    auto hit = world.raycast({at.x, 3, at.z}, {0, -1, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->body, die);
    die->wakeUp();
    ASSERT_GT(stepUntilAsleep(world, *die, 100), 0);
    EXPECT_LT(distance(die->position(), at), 0.01f);
}

TEST(PhysicsRest, StaticBodiesRestAndIgnoreImpulses) {
    PhysicsWorld world;
    RigidBody* floor = world.createBody(floorSettings());
    EXPECT_TRUE(floor->isStatic());
    EXPECT_TRUE(floor->isResting());
    floor->addImpulse({0, 100, 0});
    world.step();
    EXPECT_EQ(floor->position(), Vec3::zero());
    EXPECT_EQ(floor->linearVelocity(), Vec3::zero());
}

struct ImpulseCase {
    float mass;
    Vec3 impulse;
};

// The instantiation below prefixes this suite's name with Masses/, which keeps it apart from the
// plain TEST cases that also use the name PhysicsImpulse.
class PhysicsImpulse : public ::testing::TestWithParam<ImpulseCase> {};

TEST_P(PhysicsImpulse, ChangesVelocityByImpulseOverMassInGameAxes) {
    const ImpulseCase c = GetParam();
    PhysicsWorld world;
    // With gravity and both dampings at zero, the impulse is the only thing that can change the
    // velocity.
    world.setGravity(Vec3::zero());
    BodySettings s = boxSettings({0, 0, 0}, c.mass);
    s.linearDamping = 0;
    s.angularDamping = 0;
    RigidBody* box = world.createBody(s);

    box->addImpulse(c.impulse);
    // For mass 2 and impulse (4, 0, 6) this is (2, 0, 3), so the step of 0.02 s below must move
    // the box to (0.04, 0, 0.06).
    Vec3 expected = c.impulse / c.mass;
    expectNear(box->linearVelocity(), expected, 1e-5f);
    EXPECT_EQ(box->angularVelocity(), Vec3::zero());

    // The body moves along the same game axes, z included.
    world.step(0.02f);
    expectNear(box->position(), expected * 0.02f, 1e-5f);

    // Impulses add to the present velocity instead of replacing it, hence twice the expected
    // value.
    box->addImpulse(c.impulse);
    expectNear(box->linearVelocity(), expected * 2.0f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Masses, PhysicsImpulse,
                         ::testing::Values(ImpulseCase{1.0f, {0, -5, -6}}, ImpulseCase{2.0f, {4, 0, 6}},
                                           ImpulseCase{0.25f, {-1, 2, 0.5f}}),
                         [](const ::testing::TestParamInfo<ImpulseCase>& info) {
                             // Yields Case0, Case1 and Case2; GoogleTest needs parameter names
                             // that are unique and free of punctuation.
                             return "Case" + std::to_string(info.index);
                         });

TEST(PhysicsImpulse, TorqueImpulseSpinsAboutTheGameAxisInTheGameSense) {
    const float mass = 3.0f, half = 0.5f;
    // Solid cube: I = m (2h)^2 / 6 about every axis through the centre.
    const float inertia = mass * (2 * half) * (2 * half) / 6.0f;
    // The oblique axis mixes signs and magnitudes, so a swapped or negated component shows up. The
    // cube's inertia is equal about every axis, so the same formula still holds for it.
    const Vec3 axes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, Vec3{1, -2, 3}.normalized()};
    for (Vec3 axis : axes) {
        PhysicsWorld world;
        world.setGravity(Vec3::zero());
        BodySettings s = boxSettings({0, 0, 0}, mass, half);
        s.linearDamping = 0;
        s.angularDamping = 0;
        RigidBody* box = world.createBody(s);

        box->addTorqueImpulse(axis * 0.5f);
        const float omega = 0.5f / inertia;  // radians per second
        expectNear(box->angularVelocity(), axis * omega, 1e-4f);
        EXPECT_EQ(box->linearVelocity(), Vec3::zero());

        // After one step the pose is a turn of omega*dt about the axis, with
        // the sense that Quat::angleAxis gives to positive angles.
        world.step(0.02f);
        // The step turns the cube by 0.02 radians, about 1.15 degrees. Spinning the wrong way
        // would leave a difference of twice that, well beyond the tolerance.
        Quat expected = Quat::angleAxis(omega * 0.02f * kRad2Deg, axis);
        EXPECT_LT(angleBetween(box->rotation(), expected), 0.01f)
            << "axis " << axis.x << " " << axis.y << " " << axis.z;
    }
}

TEST(PhysicsImpulse, SetVelocitiesReadBackAndWake) {
    PhysicsWorld world;
    world.createBody(floorSettings());
    RigidBody* box = world.createBody(boxSettings({0, 0.35f, 0}));
    ASSERT_GT(stepUntilAsleep(world, *box, 500), 0);

    box->setAngularVelocity({0, 2, 0});
    EXPECT_FALSE(box->isSleeping());
    expectNear(box->angularVelocity(), {0, 2, 0}, 1e-6f);
    box->setLinearVelocity({0, 0, 3});
    expectNear(box->linearVelocity(), {0, 0, 3}, 1e-6f);
    world.step();
    // Only the direction is checked, since gravity and contact with the floor also act on the box
    // during this step.
    EXPECT_GT(box->position().z, 0.0f);
}

TEST(PhysicsKinematic, KinematicBodyIgnoresGravityAndImpulsesUntilReleased) {
    PhysicsWorld world;
    BodySettings s = boxSettings({0, 5, 0});
    s.kinematic = true;
    RigidBody* box = world.createBody(s);
    EXPECT_TRUE(box->isKinematic());
    EXPECT_FALSE(box->isStatic());

    // This impulse must be lost, not kept for later: if it were applied on release, the box would
    // rise above 5 and fail the last check.
    box->addImpulse({0, 10, 0});
    for (int i = 0; i < 20; ++i) world.step();
    EXPECT_EQ(box->position(), Vec3(0, 5, 0));
    box->setPosition({1, 5, 2});
    world.step();
    EXPECT_EQ(box->position(), Vec3(1, 5, 2));

    // Release restores the mass from the settings, and gravity takes hold from the next step.
    box->setKinematic(false);
    EXPECT_FALSE(box->isKinematic());
    EXPECT_FLOAT_EQ(box->mass(), 1.0f);
    for (int i = 0; i < 20; ++i) world.step();
    EXPECT_LT(box->position().y, 4.5f);
}

TEST(PhysicsKinematic, KinematicBodyPushesDynamicOnesAside) {
    // A kinematic box driven into a dynamic one shoves it instead of passing through.
    PhysicsWorld world;
    world.setGravity(Vec3::zero());
    BodySettings k = boxSettings({0, 0, 0}, 1.0f, 0.5f);
    k.kinematic = true;
    RigidBody* pusher = world.createBody(k);
    RigidBody* pushed = world.createBody(boxSettings({1.2f, 0, 0}, 1.0f, 0.5f));
    for (int i = 1; i <= 50; ++i) {
        // The facing sides start 0.2 apart, at 0.5 and 0.7, so at 0.02 a step they meet after
        // about 10 steps. The pusher ends at x = 1 with its front at 1.5, while a box it had
        // passed through would still be near 1.2.
        pusher->setPosition({i * 0.02f, 0, 0});
        world.step();
    }
    EXPECT_GT(pushed->position().x, 1.5f);
}

TEST(PhysicsEnable, DisabledBodyStandsStillAndResumesWhenEnabled) {
    PhysicsWorld world;
    RigidBody* box = world.createBody(boxSettings({0, 5, 0}));
    box->setEnabled(false);
    EXPECT_FALSE(box->isEnabled());
    for (int i = 0; i < 20; ++i) world.step();
    EXPECT_EQ(box->position(), Vec3(0, 5, 0));

    box->setEnabled(true);
    for (int i = 0; i < 20; ++i) world.step();
    EXPECT_LT(box->position().y, 5.0f);
}

class PhysicsRay : public ::testing::Test {
protected:
    PhysicsWorld world;
    RigidBody* nearBox = nullptr;
    RigidBody* farBox = nullptr;

    void SetUp() override {
        world.setGravity(Vec3::zero());
        BodySettings a = boxSettings({0, 0, 3}, 1.0f, 0.5f);
        a.userId = 7;
        BodySettings b = boxSettings({0, 0, 6}, 1.0f, 0.5f);
        b.userId = 9;
        // Created far first so that the order of creation does not decide.
        farBox = world.createBody(b);
        nearBox = world.createBody(a);
    }
};

TEST_F(PhysicsRay, HitsTheNearestBodyBeforeAnyStep) {
    // Guards the premise of the test: a ray must find new bodies although no step has run yet.
    ASSERT_EQ(world.stepCount(), 0);
    auto hit = world.raycast({0, 0, 0}, {0, 0, 1}, 100);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->body, nearBox);
    EXPECT_EQ(hit->userId, 7);
    // The hit is on the surface, not the centre: 3 - 0.5 = 2.5. Seen from z = 10, the far cube's
    // face at 6.5 gives 3.5.
    EXPECT_NEAR(hit->distance, 2.5f, 1e-3f);
    expectNear(hit->point, {0, 0, 2.5f}, 1e-3f);
    expectNear(hit->normal, {0, 0, -1}, 1e-3f);

    // From the other side the far one is nearest.
    auto back = world.raycast({0, 0, 10}, {0, 0, -1}, 100);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->userId, 9);
    EXPECT_NEAR(back->distance, 3.5f, 1e-3f);
}

TEST_F(PhysicsRay, MissesWhenPointingAwayOrTooShort) {
    EXPECT_FALSE(world.raycast({0, 0, 0}, {0, 0, -1}, 100));
    EXPECT_FALSE(world.raycast({0, 0, 0}, {1, 0, 0}, 100));
    // The near face is 2.5 away, so a length of 2.4 falls short and 2.6 below reaches it. A ray
    // with zero direction counts as a miss.
    EXPECT_FALSE(world.raycast({0, 0, 0}, {0, 0, 1}, 2.4f));
    EXPECT_FALSE(world.raycast({0, 0, 0}, {0, 0, 0}, 100));
    EXPECT_TRUE(world.raycast({0, 0, 0}, {0, 0, 1}, 2.6f));
}

TEST_F(PhysicsRay, SeesTeleportsBeforeTheNextStepAndSkipsDisabledBodies) {
    world.step();
    nearBox->setPosition({5, 0, 3});  // out of the ray, no step since
    auto hit = world.raycast({0, 0, 0}, {0, 0, 1}, 100);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->body, farBox);
    world.step();
    nearBox->setPosition({0, 0, 1.5f});  // back into the ray, where the last step did not see it
    hit = world.raycast({0, 0, 0}, {0, 0, 1}, 100);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->body, nearBox);
    // The cube's centre is now at 1.5, which puts its near face at 1.0.
    EXPECT_NEAR(hit->distance, 1.0f, 1e-3f);
    nearBox->setEnabled(false);

    farBox->setEnabled(false);
    EXPECT_FALSE(world.raycast({0, 0, 0}, {0, 0, 1}, 100));
    farBox->setEnabled(true);
    // Switching a body back on makes it visible to rays at once, without a step in between.
    EXPECT_TRUE(world.raycast({0, 0, 0}, {0, 0, 1}, 100));
}

TEST_F(PhysicsRay, DestroyAndResetRemoveBodies) {
    world.destroyBody(nearBox);
    EXPECT_EQ(world.bodyCount(), 1u);
    auto hit = world.raycast({0, 0, 0}, {0, 0, 1}, 100);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->userId, 9);

    world.reset();
    EXPECT_EQ(world.bodyCount(), 0u);
    EXPECT_FALSE(world.raycast({0, 0, 0}, {0, 0, 1}, 100));
    // reset drops the bodies but keeps the world's gravity, here the zero chosen in SetUp.
    EXPECT_EQ(world.gravity(), Vec3::zero());
    EXPECT_EQ(world.stepCount(), 0);
}

TEST(PhysicsMirror, PosesRoundTripInGameCoordinates) {
    PhysicsWorld world;
    RigidBody* box = world.createBody(boxSettings({0, 0, 0}));
    const Vec3 angles[] = {{0, 0, 0},    {30, 0, 0},  {0, 45, 0},   {0, 0, 60},
                           {10, 20, 30}, {90, 40, 0}, {270, 0, 15}, {300, 200, 100}};
    for (Vec3 e : angles) {
        Quat q = Quat::euler(e);
        // Gives every pose a different place: (10, 20, 30) becomes (0.1, -0.4, 1.9). The position
        // must read back exactly; the rotation is compared by angle, as a quaternion and its
        // negation are the same turn.
        Vec3 p{e.x * 0.01f, -e.y * 0.02f, e.z * 0.03f + 1};
        box->setPose(p, q);
        EXPECT_EQ(box->position(), p);
        EXPECT_LT(angleBetween(box->rotation(), q), 1e-3f) << e.x << " " << e.y << " " << e.z;
        box->setRotation(q);
        EXPECT_LT(angleBetween(box->rotation(), q), 1e-3f);
    }
}

TEST(PhysicsMirror, ColliderTakesTheRotationAsTheGameMeansIt) {
    // A long rod along local Z turned 45 degrees about Y lies along the game
    // diagonal (1, 0, 1); the wrong mirror would lay it along (1, 0, -1).
    PhysicsWorld world;
    BodySettings s;
    s.shape = ColliderShape::box({0.05f, 0.05f, 3});
    s.rotation = Quat::euler(0, 45, 0);
    world.createBody(s);
    // The point (1.5, 1.5) is about 2.12 from the centre along the diagonal, inside the rod's half
    // length of 3. The rod is only 0.1 thick, so the ray down at (1.5, -1.5) passes well clear of
    // it.
    EXPECT_TRUE(world.raycast({1.5f, 5, 1.5f}, {0, -1, 0}, 10));
    EXPECT_FALSE(world.raycast({1.5f, 5, -1.5f}, {0, -1, 0}, 10));
}

TEST(PhysicsMirror, GravityPullsAlongTheGameAxis) {
    PhysicsWorld world;
    world.setGravity({0, 0, 5});
    RigidBody* box = world.createBody(boxSettings({0, 0, 0}));
    for (int i = 0; i < 10; ++i) world.step();
    EXPECT_GT(box->position().z, 0.0f);
    EXPECT_GT(box->linearVelocity().z, 0.0f);
    EXPECT_NEAR(box->position().y, 0.0f, 1e-6f);
}

TEST(PhysicsShapes, CylinderAndPlaneStackAtTheirSizes) {
    PhysicsWorld world;
    BodySettings floor = floorSettings();
    floor.position = {0, 1, 0};  // the surface sits at the body's position
    world.createBody(floor);
    BodySettings c;
    c.shape = ColliderShape::cylinder(0.3f, 0.2f);
    c.mass = 1;
    c.position = {0, 2, 0};
    c.linearSleepThreshold = 0.1f;
    c.angularSleepThreshold = 0.3f;
    RigidBody* chip = world.createBody(c);
    ASSERT_GT(stepUntilAsleep(world, *chip, 500), 0);
    // The second cylinder argument is half the height: 0.2 above the surface at y = 1 puts the
    // centre at 1.2.
    EXPECT_NEAR(chip->position().y, 1.2f, 0.01f);
    // The ray meets the cylinder's round side at its radius.
    Vec3 at = chip->position();
    auto hit = world.raycast({at.x - 2, at.y, at.z}, {1, 0, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->body, chip);
    EXPECT_NEAR(hit->point.x, at.x - 0.3f, 0.005f);
    EXPECT_NEAR(hit->distance, 1.7f, 0.005f);
}

// While every body sleeps a step would change nothing and is not taken; an
// impulse, a teleport or a body switched on takes the steps up again.
TEST(PhysicsRest, NoStepsWhileEveryBodySleeps) {
    PhysicsWorld world;
    world.createBody(floorSettings());
    RigidBody* box = world.createBody(boxSettings({0, 0.5f, 0}));
    ASSERT_GT(stepUntilAsleep(world, *box, 500), 0);
    long long asleep = world.stepCount();
    for (int i = 0; i < 20; ++i) world.step();
    // step may still be called while everything sleeps; stepCount counts only the steps really
    // taken.
    EXPECT_EQ(world.stepCount(), asleep);

    box->addImpulse({0, 2, 0});
    world.step();
    EXPECT_EQ(world.stepCount(), asleep + 1);
    // Mass 1 leaves the floor at 2 units per second, so one step of 0.02 s lifts the centre by a
    // little under 0.04 from its resting height of 0.35.
    EXPECT_GT(box->position().y, 0.36f) << "the impulse lifted it";
    ASSERT_GT(stepUntilAsleep(world, *box, 500), 0);

    long long before = world.stepCount();
    box->setRotation(Quat::euler(0, 90, 0) * box->rotation(), false);  // turned without waking
    world.step();
    world.step();
    EXPECT_EQ(world.stepCount(), before + 1) << "one step takes the new pose in, then none";
    EXPECT_TRUE(box->isSleeping());

    box->setEnabled(false);
    world.step();
    box->setEnabled(true);
    // Read again only now, so that a step taken while the box was switched off is not counted as
    // the one its return must cause.
    before = world.stepCount();
    world.step();
    EXPECT_GT(world.stepCount(), before);
}

}  // namespace
}  // namespace eng

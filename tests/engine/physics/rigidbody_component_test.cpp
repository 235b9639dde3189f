// Rigid bodies bound to scene objects through the frame loop.
#include "engine/physics/rigidbody_component.h"

#include <gtest/gtest.h>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "tests/support/headless_engine.h"

using namespace eng;

// Loads a floor and a tilted die from scene text and keeps pointers to the die and its component.
// The tests advance physics through Application::runFrame, never by stepping a world themselves.
class RigidbodyComponent : public ludotest::HeadlessEngineTest {
protected:
    void SetUp() override {
        HeadlessEngineTest::SetUp();
        // Must come before loadText, so that physics is in place when the scene creates its
        // Rigidbody components.
        Physics::install();
        // Sizes here are full edges, so the die's 0.7 puts its centre 0.35 above the floor at
        // rest.
        const char* data = R"({"objects":[
            {"name":"Floor","position":[0,0,0],
             "components":[{"type":"Rigidbody","values":{"shape":"plane","size":[20,1,20],"friction":0.7}}]},
            {"name":"Die","position":[0,2,0],"rotation":[30,10,50],
             "components":[{"type":"Rigidbody","values":{"shape":"box","size":[0.7,0.7,0.7],"mass":1,
               "friction":0.6,"restitution":0.4,"linearDamping":0.1,"angularDamping":0.3,
               "linearSleep":0.1,"angularSleep":0.3}}]}]})";
        ASSERT_TRUE(Scene::current().loadText(data));
        die = Scene::current().find("Die");
        rb = die->getComponent<Rigidbody>();
        ASSERT_NE(rb, nullptr);
    }
    void TearDown() override {
        // The base teardown runs first, while physics is still installed.
        HeadlessEngineTest::TearDown();
        Physics::uninstall();
    }
    int framesUntilRest(int limit) {
        for (int i = 0; i < limit; ++i) {
            Application::get().runFrame();
            // Asks for the resting flag and an exactly zero velocity together. The result counts
            // frames from 1, or is -1 when the limit runs out.
            if (rb->isResting() && rb->velocity() == Vec3{}) return i + 1;
        }
        return -1;
    }
    GameObject* die = nullptr;
    Rigidbody* rb = nullptr;
};

TEST_F(RigidbodyComponent, FallsAndComesToAFullStopOnItsFloor) {
    int frames = framesUntilRest(500);
    ASSERT_GT(frames, 0) << "never came to rest";
    EXPECT_EQ(rb->angularVelocity(), Vec3{});
    EXPECT_NEAR(die->transform().position().y, 0.35f, 0.03f);  // half the edge above the floor
}

TEST_F(RigidbodyComponent, TeleportByCodeKeepsARestingBodyAtRest) {
    ASSERT_GT(framesUntilRest(500), 0);
    // Turns the die through its transform, not its Rigidbody. A quarter turn leaves a cube flat,
    // so nothing forces it to move.
    die->transform().setRotation(die->transform().rotation() * Quat::euler(90, 0, 0));
    Application::get().runFrame();
    EXPECT_TRUE(rb->isResting());
    EXPECT_EQ(rb->velocity(), Vec3{});
    // An impulse wakes it again.
    rb->addImpulse({0, 3, -2});
    Application::get().runFrame();
    EXPECT_FALSE(rb->isResting());
}

TEST_F(RigidbodyComponent, RayHitsTheNearestObjectAndSkipsInactiveOnes) {
    auto hit = Physics::raycast({0, 10, 0}, {0, -1, 0});
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->object, die);
    // No frame runs between this and the next ray, so deactivation must take effect at once and
    // let the ray through to the floor.
    die->setActive(false);
    hit = Physics::raycast({0, 10, 0}, {0, -1, 0});
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->object->name(), "Floor");
}

/*
 * Checks how many particles an emitter keeps alive, where they are born and how they fade. The
 * fixture puts one emitter, with rate 50 and a lifetime of one second, on an object in a headless
 * engine, and the tests step frames of 0.02 s or call burst() directly. Expected counts follow
 * from rate times elapsed time, limited by lifetime and cap.
 */
#include <gtest/gtest.h>

#include "engine/core/application.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/render/particle_emitter.h"
#include "tests/support/headless_engine.h"

using namespace eng;

namespace {

class ParticleTest : public ludotest::HeadlessEngineTest {
protected:
    ParticleTest() : HeadlessEngineTest({270, 480}) {}
    void SetUp() override {
        HeadlessEngineTest::SetUp();
        obj = Scene::current().create("FlashCircle0");
        // Away from the origin, so births that ignore the object's position are noticed.
        obj->transform().setLocalPosition({2, 0.1f, 3});
        pe = obj->addComponent<ParticleEmitter>();
        pe->rate = 50;
        pe->lifetime = 1.0f;
    }
    GameObject* obj = nullptr;
    ParticleEmitter* pe = nullptr;
};

}  // namespace

TEST_F(ParticleTest, EmitFlagStartsAndStopsBirthsButNotTheLiving) {
    Application::get().runFrames(25);  // 0.5 s of frames at rate 50
    EXPECT_NEAR(pe->aliveCount(), 25, 1);
    pe->emit = false;
    Application::get().runFrames(10);
    int afterStop = pe->aliveCount();
    EXPECT_GT(afterStop, 0);  // those born keep flying
    EXPECT_LE(afterStop, 25);
    // 60 frames are 1.2 s, so even the last one born has died.
    Application::get().runFrames(60);  // longer than a lifetime
    EXPECT_EQ(pe->aliveCount(), 0);
    pe->emit = true;
    Application::get().runFrames(10);
    EXPECT_NEAR(pe->aliveCount(), 10, 1);
    // In steady state births and deaths balance at rate x lifetime.
    Application::get().runFrames(200);
    // 50 per second living 1 s each gives 50, however long it runs.
    EXPECT_NEAR(pe->aliveCount(), 50, 2);
}

TEST_F(ParticleTest, BurstCapAndSwitchingOff) {
    pe->emit = false;
    pe->maxParticles = 30;
    pe->burst(20);
    EXPECT_EQ(pe->aliveCount(), 20);
    pe->burst(20);
    // The second burst fits only 10 more under the cap of 30.
    EXPECT_EQ(pe->aliveCount(), 30);
    // A hidden emitter neither simulates nor keeps its particles.
    obj->setActive(false);
    EXPECT_EQ(pe->aliveCount(), 0);
    obj->setActive(true);
    pe->emit = true;
    Application::get().runFrames(1);
    // One frame of 0.02 s at rate 50 is one birth; a higher count would mean old particles came
    // back.
    EXPECT_EQ(pe->aliveCount(), 1);
}

TEST_F(ParticleTest, RingShapeBirthsOnTheRimAroundTheObject) {
    pe->emit = false;
    pe->shape = EmitShape::Ring;
    pe->radius = 0.5f;
    pe->speed = 1.0f;
    obj->transform().setLocalScale({1, 1, 1});
    pe->burst(40);
    for (const auto& p : pe->particles()) {
        // No frame has run since the burst, so these are still the birth positions.
        Vec3 d = p.position - Vec3{2, 0.1f, 3};
        EXPECT_NEAR(d.y, 0, 1e-5);
        EXPECT_NEAR(d.length(), 0.5f, 1e-4);
        // Flying outwards in the ring's plane.
        EXPECT_NEAR(p.velocity.y, 0, 1e-5);
        EXPECT_GT(dot(p.velocity, d), 0);
    }
    // Size and colour run from birth to death values.
    pe->size = 0.2f;
    pe->endSize = 0.0f;
    pe->color = {1, 0, 0, 1};
    pe->endColor = {1, 0, 0, 0};
    Particle half;
    half.age = 0.5f;
    half.lifetime = 1.0f;
    // Halfway through its life, 0.2 to 0 gives 0.1 and alpha 1 to 0 gives 0.5.
    EXPECT_NEAR(pe->sizeAt(half), 0.1f, 1e-6);
    EXPECT_NEAR(pe->colorAt(half).a, 0.5f, 1e-6);
}

// Tweens in headless runs with 20 ms frames.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/application.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/tween/tween.h"
#include "tests/support/headless_engine.h"

using namespace eng;

namespace {

// Counts the by-name calls it receives and remembers the last argument.
class Receiver : public Component {
public:
    // Tweens report their end by calling a method by name, so "done" has to be bound before one
    // completes. The call is stored before onDone runs, so a hook that starts tweens or destroys
    // objects finds the count already up to date.
    void awake() override {
        bind("done", [this](const Value& v) {
            ++calls;
            args.push_back(v);
            if (onDone) onDone();
        });
    }
    int calls = 0;
    std::vector<Value> args;
    std::function<void()> onDone;
};

class TweenTest : public ludotest::HeadlessEngineTest {
protected:
    // The base fixture sets up the engine before the tweens are initialised and the scene gets its
    // panel. Tests rely on the panel starting at position 0 and scale 1.
    void SetUp() override {
        HeadlessEngineTest::SetUp();
        tween::init();
        panel = Scene::current().create("Panel");
        receiver = panel->addComponent<Receiver>();
    }
    Vec3 scaleOf(GameObject* o) { return o->transform().localScale(); }

    GameObject* panel = nullptr;
    Receiver* receiver = nullptr;
};

TEST_F(TweenTest, OutBackOvershootsThenEndsExactlyOnTargetAndCompletesOnce) {
    panel->transform().setLocalScale({0.1f, 0.1f, 1});
    Tween::scaleTo(panel, {1, 1, 1}, 0.6f, "easeOutBack", panel, "done");
    float peak = 0;
    int framesRun = 0;
    // The limit of 100 frames ends the loop if the completion never comes; the frame count below
    // then fails instead of the test hanging.
    while (receiver->calls == 0 && framesRun < 100) {
        frames(1);
        ++framesRun;
        peak = std::max(peak, scaleOf(panel).x);
    }
    EXPECT_EQ(framesRun, 30) << "0.6 s of 20 ms frames";
    EXPECT_GT(peak, 1.05f) << "easeOutBack goes beyond the target on the way";
    EXPECT_EQ(scaleOf(panel), (Vec3{1, 1, 1}));
    // Another 0.6 s shows that the finished tween neither completes again nor moves the value off
    // its target.
    frames(30);
    EXPECT_EQ(receiver->calls, 1);
    EXPECT_EQ(scaleOf(panel), (Vec3{1, 1, 1}));
    EXPECT_FALSE(Tween::isTweening(panel));
}

TEST_F(TweenTest, InQuadIsAQuarterOfTheWayAtHalfTime) {
    Tween::moveTo(panel, {4, -8, 2}, 1.0f, "easeInQuad");
    // 25 frames are 0.5 s of 1 s, where the curve gives 0.5² = 0.25, so each axis has gone a
    // quarter of its way: 4 to 1, −8 to −2 and 2 to 0.5.
    frames(25);
    Vec3 p = panel->transform().localPosition();
    EXPECT_NEAR(p.x, 1, 1e-4);
    EXPECT_NEAR(p.y, -2, 1e-4);
    EXPECT_NEAR(p.z, 0.5, 1e-4);
    frames(25);
    EXPECT_EQ(panel->transform().localPosition(), (Vec3{4, -8, 2}));
}

TEST_F(TweenTest, StartValueIsTakenWhenTheTweenBegins) {
    // A tween started during a frame takes its first step in the next one,
    // from whatever the value is by then; with a delay, at the end of it.
    TweenOptions delayed;
    delayed.delay = 0.1f;
    Tween::moveTo(panel, {10, 0, 0}, 0.2f, "linear", nullptr, "", delayed);
    // 3 frames use 0.06 s of the 0.1 s delay, so the change to 6 below still comes before the
    // start value is taken.
    frames(3);
    EXPECT_EQ(panel->transform().localPosition(), (Vec3{0, 0, 0})) << "still in its delay";
    panel->transform().setLocalPosition({6, 0, 0});
    frames(7);  // 0.1 s of delay used up, then 0.1 s of 0.2: half way from 6
    // 6 + (10 − 6) · 0.5 = 8. A start value taken at the call would have given 5 instead.
    EXPECT_NEAR(panel->transform().localPosition().x, 8, 1e-3);
}

TEST_F(TweenTest, FromFormsJumpToTheStartAndReturn) {
    panel->transform().setLocalScale({2, 2, 2});
    // The scale held at the call, 2, becomes the target, and the given value is applied at once,
    // before a frame runs. That is why the checks follow directly, and why the scale has to be set
    // first.
    Tween::scaleFrom(panel, {0, 0, 0}, 0.2f);
    EXPECT_EQ(scaleOf(panel), (Vec3{0, 0, 0}));
    panel->transform().setLocalPosition({1, 1, 1});
    Tween::moveFrom(panel, {5, 1, 1}, 0.2f);
    EXPECT_EQ(panel->transform().localPosition(), (Vec3{5, 1, 1}));
    frames(10);
    EXPECT_EQ(scaleOf(panel), (Vec3{2, 2, 2}));
    EXPECT_EQ(panel->transform().localPosition(), (Vec3{1, 1, 1}));
}

TEST_F(TweenTest, CompletionGoesToTheTweenedObjectByDefaultWithItsArgument) {
    GameObject* other = Scene::current().create("Other");
    TweenOptions withArg;
    withArg.onCompleteArg = Value(7);
    // Here the receiver is named because the tweened object has none. The next tween passes
    // nullptr and its completion goes to the panel itself. Both end in the same frame and report
    // in the order they were started, which the indices into args depend on.
    Tween::scaleTo(other, {0, 0, 0}, 0.1f, "linear", panel, "done", withArg);
    Tween::moveTo(panel, {1, 0, 0}, 0.1f, "linear", nullptr, "done");
    frames(5);
    ASSERT_EQ(receiver->calls, 2);
    EXPECT_EQ(receiver->args[0], Value(7));
    EXPECT_EQ(receiver->args[1].kind(), Value::Kind::None);
    EXPECT_EQ(scaleOf(other), (Vec3{0, 0, 0}));
}

TEST_F(TweenTest, CancelStopsWhereItIsWithoutCompletion) {
    TweenId id = Tween::scaleTo(panel, {3, 3, 3}, 1.0f, "linear", panel, "done");
    frames(10);
    EXPECT_TRUE(Tween::isRunning(id));
    Tween::cancel(panel);
    EXPECT_FALSE(Tween::isRunning(id));
    Vec3 held = scaleOf(panel);
    // 10 frames are 0.2 s of 1 s, so the scale is 1 + (3 − 1) · 0.2 = 1.4 and stays there.
    EXPECT_NEAR(held.x, 1.4f, 1e-4);
    frames(60);
    EXPECT_EQ(scaleOf(panel), held);
    EXPECT_EQ(receiver->calls, 0);

    TweenId move = Tween::moveTo(panel, {1, 0, 0}, 0.2f);
    Tween::scaleTo(panel, {0, 0, 0}, 0.2f);
    // Cancelling by id stops just this tween, while cancelling by object, as above, stops the
    // scale tween without needing its id.
    Tween::cancel(move);
    frames(20);
    EXPECT_EQ(panel->transform().localPosition(), (Vec3{0, 0, 0}));
    EXPECT_EQ(scaleOf(panel), (Vec3{0, 0, 0})) << "cancelling one tween leaves the other";
}

TEST_F(TweenTest, NewTweenOfTheSameKindReplacesTheRunningOne) {
    // A dialog re-opened while its closing animation runs must end open.
    Tween::scaleTo(panel, {0, 0, 0}, 0.4f, "easeInQuad", panel, "done");
    frames(5);
    Tween::scaleTo(panel, {1, 1, 1}, 0.6f, "easeOutBack");
    // 1.2 s is longer than both tweens, so the closing one would have ended and reported by now if
    // it were still running.
    frames(60);
    EXPECT_EQ(scaleOf(panel), (Vec3{1, 1, 1}));
    EXPECT_EQ(receiver->calls, 0) << "the replaced tween sends no completion";
    EXPECT_EQ(Tween::count(), 0);
}

TEST_F(TweenTest, IgnoreTimeScaleRunsWhileTheGameIsPaused) {
    GameObject* gameTimed = Scene::current().create("GameTimed");
    Time::timeScale = 0;
    TweenOptions realTime;
    realTime.ignoreTimeScale = true;
    Tween::scaleTo(panel, {2, 2, 2}, 0.5f, "linear", panel, "done", realTime);
    Tween::scaleTo(gameTimed, {2, 2, 2}, 0.5f);
    // 0.6 s of real time is enough for the 0.5 s tween that ignores the time scale. The other
    // gains nothing in these frames and needs its whole duration once the scale is 1 again.
    frames(30);
    EXPECT_EQ(scaleOf(panel), (Vec3{2, 2, 2}));
    EXPECT_EQ(receiver->calls, 1);
    EXPECT_EQ(scaleOf(gameTimed), (Vec3{1, 1, 1})) << "game time stands still";
    Time::timeScale = 1;
    frames(30);
    EXPECT_EQ(scaleOf(gameTimed), (Vec3{2, 2, 2}));
}

TEST_F(TweenTest, InactiveObjectHoldsItsTween) {
    Tween::moveTo(panel, {1, 0, 0}, 0.2f);
    frames(5);
    panel->setActive(false);
    // One second is five times the duration. The tween keeps its 0.1 s of progress instead of
    // catching up, so 5 more frames finish it.
    frames(50);
    EXPECT_NEAR(panel->transform().localPosition().x, 0.5f, 1e-4);
    panel->setActive(true);
    frames(5);
    EXPECT_EQ(panel->transform().localPosition(), (Vec3{1, 0, 0}));
}

TEST_F(TweenTest, DestroyedObjectsDropTheirTweensSafely) {
    GameObject* a = Scene::current().create("A");
    GameObject* b = Scene::current().create("B");
    Tween::scaleTo(a, {2, 2, 2}, 0.5f, "linear", panel, "done");
    Tween::scaleTo(b, {2, 2, 2}, 0.5f, "linear", panel, "done");
    frames(5);
    // One object goes through the deferred path and one at once, because either may vanish while
    // its tween is half way. Neither tween may send its completion to the panel, which is still
    // alive.
    Scene::current().destroy(a);           // at the end of the frame
    Scene::current().destroyImmediate(b);  // now
    frames(40);
    EXPECT_EQ(Tween::count(), 0);
    EXPECT_EQ(receiver->calls, 0);

    // The completion's receiver goes before the tween ends.
    GameObject* c = Scene::current().create("C");
    Tween::scaleTo(c, {2, 2, 2}, 0.2f, "linear", panel, "done");
    // From here on panel and receiver point to destroyed objects and must not be used. The tween
    // of C still reaches its target; only its completion is dropped, with a log entry.
    Scene::current().destroyImmediate(panel);
    frames(20);
    EXPECT_EQ(scaleOf(c), (Vec3{2, 2, 2}));
    bool dropped = false;
    for (const auto& e : Log::peek()) dropped = dropped || e.text.find("done dropped") != std::string::npos;
    EXPECT_TRUE(dropped);
}

TEST_F(TweenTest, CompletionMayStartTheNextTweenOrDestroyOtherReceivers) {
    // An answer that re-opens the dialog at once, and a completion that
    // destroys the receiver of a second completion due in the same frame.
    GameObject* other = Scene::current().create("Other");
    auto* second = other->addComponent<Receiver>();
    // The hook runs while completions are being sent. It starts a tween of the same kind on the
    // object whose tween has just ended, and it destroys the receiver of the completion that is
    // next in line.
    receiver->onDone = [&] {
        Tween::scaleTo(panel, {1, 1, 1}, 0.2f);
        Scene::current().destroyImmediate(other);
    };
    // This tween has to be started before the move: completions go out in start order, so the hook
    // destroys the other receiver before its turn comes.
    Tween::scaleTo(panel, {0, 0, 0}, 0.1f, "linear", panel, "done");
    Tween::moveTo(panel, {1, 0, 0}, 0.1f, "linear", other, "done");
    (void)second;
    frames(5);
    EXPECT_EQ(receiver->calls, 1);
    int dropped = 0;
    for (const auto& e : Log::peek()) dropped += e.text.find("done dropped") != std::string::npos;
    EXPECT_EQ(dropped, 1) << "the destroyed receiver's completion is not sent";
    EXPECT_TRUE(Tween::isTweening(panel));
    // 10 frames are the 0.2 s of the tween started in the hook, which must not have been removed
    // along with the finished one.
    frames(10);
    EXPECT_EQ(scaleOf(panel), (Vec3{1, 1, 1}));
}

TEST_F(TweenTest, ZeroDurationEndsOnTheNextFrameAndMissingObjectIsRefused) {
    Tween::moveTo(panel, {3, 0, 0}, 0, "linear", panel, "done");
    EXPECT_EQ(panel->transform().localPosition(), (Vec3{0, 0, 0}));
    frames(1);
    EXPECT_EQ(panel->transform().localPosition(), (Vec3{3, 0, 0}));
    EXPECT_EQ(receiver->calls, 1);

    // An id of 0 stands for no tween, and nothing is registered for the missing object.
    EXPECT_EQ(Tween::scaleTo(nullptr, {1, 1, 1}, 1), 0u);
    EXPECT_EQ(Tween::count(), 0);
}

TEST_F(TweenTest, FreshRunDropsEveryTween) {
    Tween::moveTo(panel, {3, 0, 0}, 1);
    // The count must be 0 straight away, without a frame in between. The panel belongs to the old
    // run, so the test does not touch it afterwards.
    Application::get().resetRun();
    EXPECT_EQ(Tween::count(), 0);
    frames(5);  // nothing left that points at the old objects
}

}  // namespace

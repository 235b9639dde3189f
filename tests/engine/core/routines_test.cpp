/*
 * Runs coroutines owned by a component in a headless scene and checks when they start, resume and
 * end. Host's routines write to its trace, mostly with the frame number, so the tests compare
 * exact frames instead of elapsed time. Routines::count() then tells whether something is still
 * waiting, which the trace alone cannot show.
 */
#include "engine/core/routine.h"

#include "engine/core/component.h"
#include "engine/core/time.h"
#include "tests/support/headless_engine.h"

using namespace eng;

namespace {
// The routines are member coroutines: their frames keep a pointer to the Host, so none may resume
// once it has been freed.
struct Host : Component {
    std::vector<std::string> trace;
    Routine gameWait(float s) {
        trace.push_back("begin");
        co_await WaitForSeconds{s};
        trace.push_back("game " + std::to_string(Time::frameCount));
    }
    Routine realWait(float s) {
        co_await WaitForSecondsRealtime{s};
        trace.push_back("real " + std::to_string(Time::frameCount));
    }
    Routine frameByFrame(int n) {
        for (int i = 0; i < n; ++i) {
            trace.push_back("f" + std::to_string(Time::frameCount));
            co_await NextFrame{};
        }
    }
    Routine waitsForOther(RoutineId other) {
        co_await WaitForRoutine{other};
        trace.push_back("after other " + std::to_string(Time::frameCount));
    }
    Routine noWait() {
        trace.push_back("immediate");
        co_return;
    }
};
}  // namespace

using Routines_ = ludotest::HeadlessEngineTest;  // 0.02 s frames

TEST_F(Routines_, RunsAtOnceUpToTheFirstWait) {
    auto* h = scene().create("H")->addComponent<Host>();
    h->startRoutine(h->noWait());
    h->startRoutine(h->gameWait(1));
    EXPECT_EQ(h->trace, (std::vector<std::string>{"immediate", "begin"}));
    // noWait has already finished, so only gameWait, suspended in its wait, is counted.
    EXPECT_EQ(Routines::count(), 1);
}

TEST_F(Routines_, GameTimeWaitHonoursTimeScaleZeroButRealTimeDoesNot) {
    auto* h = scene().create("H")->addComponent<Host>();
    h->startRoutine(h->gameWait(0.1f));
    h->startRoutine(h->realWait(0.1f));
    Time::timeScale = 0;
    frames(10);  // 0.2 s real, 0 s game
    EXPECT_EQ(h->trace, (std::vector<std::string>{"begin", "real 5"}));
    Time::timeScale = 1;
    frames(5);
    // Frames are counted during the pause too: 10 at time scale zero plus 5 for 0.1 s of game time
    // give 15.
    EXPECT_EQ(h->trace.back(), "game 15");
}

TEST_F(Routines_, NextFrameResumesOncePerFrame) {
    auto* h = scene().create("H")->addComponent<Host>();
    // Brings the frame count to 1. "f1" is then written inside startRoutine, the next two frames
    // write "f2" and "f3", and the third resumes the routine past its last wait to its end.
    frames(1);
    h->startRoutine(h->frameByFrame(3));
    frames(3);
    EXPECT_EQ(h->trace, (std::vector<std::string>{"f1", "f2", "f3"}));
    EXPECT_EQ(Routines::count(), 0);
}

TEST_F(Routines_, WaitForAnotherRoutine) {
    auto* h = scene().create("H")->addComponent<Host>();
    RoutineId a = h->startRoutine(h->gameWait(0.1f));
    h->startRoutine(h->waitsForOther(a));
    frames(5);
    ASSERT_EQ(h->trace.size(), 3u);
    EXPECT_EQ(h->trace[1], "game 5");
    // The waiter goes on in the same frame in which the awaited routine ends, not one frame later.
    EXPECT_EQ(h->trace[2], "after other 5");
}

TEST_F(Routines_, StopAndDeactivationEndRoutines) {
    GameObject* o = scene().create("H");
    auto* h = o->addComponent<Host>();
    RoutineId a = h->startRoutine(h->gameWait(0.05f));
    h->startRoutine(h->realWait(0.05f));
    h->stopRoutine(a);
    EXPECT_FALSE(Routines::isRunning(a));
    o->setActive(false);
    // 0.2 s outlasts both 0.05 s waits, so a routine that was still alive would have left its mark
    // in the trace.
    frames(10);
    EXPECT_EQ(h->trace, (std::vector<std::string>{"begin"}));
    EXPECT_EQ(Routines::count(), 0);
}

TEST_F(Routines_, DestroyedOwnerStopsItsRoutines) {
    GameObject* o = scene().create("H");
    auto* h = o->addComponent<Host>();
    // A hundred steps cannot finish in three frames, so a count of zero means that destroying the
    // owner ended the routine.
    h->startRoutine(h->frameByFrame(100));
    scene().destroy(o);
    frames(3);  // no resume into a freed component (ASan run)
    EXPECT_EQ(Routines::count(), 0);
}

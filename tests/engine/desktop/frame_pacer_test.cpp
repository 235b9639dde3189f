#include <gtest/gtest.h>

#include "engine/desktop/frame_pacer.h"

using eng::FramePacer;

TEST(FramePacer, FastFramesStartOnePeriodApart) {
    FramePacer p(50);  // 20 ms
    double t = 0;
    EXPECT_EQ(p.waitAfterFrame(t += 0.005), 0);  // the first frame does not wait
    double start = t;
    for (int i = 1; i <= 10; ++i) {
        t += 0.004;  // 4 ms of work
        double w = p.waitAfterFrame(t);
        t += w;
        EXPECT_NEAR(t - start, 0.020 * i, 1e-9) << "frame " << i;
    }
}

TEST(FramePacer, OvershootIsMadeUpAndStallsAreNotChased) {
    FramePacer p(50);
    double t = 0.0;
    p.waitAfterFrame(t);
    // A sleep that overran by 6 ms: the next wait is shorter, the schedule holds.
    EXPECT_NEAR(p.waitAfterFrame(0.001), 0.019, 1e-9);
    EXPECT_NEAR(p.waitAfterFrame(0.026 + 0.001), 0.040 - 0.027, 1e-9);
    // Slow frames (25 ms) get no wait.
    EXPECT_EQ(p.waitAfterFrame(0.065), 0);
    // A stall of half a second: no burst of frames without waits afterwards.
    EXPECT_EQ(p.waitAfterFrame(0.600), 0);
    EXPECT_NEAR(p.waitAfterFrame(0.605), 0.015, 1e-9);
}

TEST(FramePacer, NoCapNeverWaits) {
    FramePacer p(0);
    EXPECT_EQ(p.period(), 0);
    EXPECT_EQ(p.waitAfterFrame(0), 0);
    EXPECT_EQ(p.waitAfterFrame(0.0001), 0);
}

#pragma once
// Clocks of the running application. The frame loop (application.h) is the
// only writer; everything else reads.
//   time                 game seconds, advanced by frame time x timeScale
//   deltaTime            game seconds of this frame (0 while timeScale is 0)
//   unscaledDeltaTime    real seconds of this frame (at most 0.25)
//   realtimeSinceStartup real seconds since the application run started (never clamped)
//   fixedDeltaTime       length of one fixed (physics) step, game seconds
//   timeScale            1 normal, 0 paused
//   frameCount           frames begun since start (the first frame is 1)

namespace eng {

struct Time {
    static double time;
    static float deltaTime;
    static float unscaledDeltaTime;
    static double realtimeSinceStartup;
    static float fixedDeltaTime;
    static double fixedTime;
    static float timeScale;
    static long frameCount;
    static bool inFixedStep;  // true while fixed-step callbacks run

    static void reset();
};

}  // namespace eng

#pragma once
// Frame-rate cap of the desktop loop. Vsync is asked for but not relied on
// (Xvfb and the offscreen driver ignore the swap interval), so after each
// present the loop sleeps until the next frame is due.
//
// Deadlines advance by whole frame periods, so the average rate holds even
// when single sleeps overshoot; after a long stall the schedule restarts from
// now instead of racing to catch up.

namespace eng {

class FramePacer {
public:
    explicit FramePacer(double maxFps = 60.0) { setMaxFps(maxFps); }
    // 0 or less: no cap.
    void setMaxFps(double fps) { period_ = fps > 0 ? 1.0 / fps : 0.0; }
    double period() const { return period_; }

    // Called once per frame at time `now` (seconds, any monotonic origin):
    // returns how long to sleep before the next frame may start.
    double waitAfterFrame(double now);
    void reset() { started_ = false; }

private:
    double period_ = 0;
    double due_ = 0;  // when the frame that just ran was allowed to start
    bool started_ = false;
};

}  // namespace eng

#include "engine/desktop/frame_pacer.h"

namespace eng {

double FramePacer::waitAfterFrame(double now) {
    if (period_ <= 0) return 0;
    if (!started_) {
        // The first frame: the next one may start at once.
        started_ = true;
        due_ = now;
        return 0;
    }
    double next = due_ + period_;
    if (now > next + period_) {
        // More than a whole frame late: restart the schedule, do not race to catch up.
        due_ = now;
        return 0;
    }
    due_ = next;
    return next > now ? next - now : 0;
}

}  // namespace eng

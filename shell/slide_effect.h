#pragma once
// The slide transition with which the shell's screens enter and leave.
//
// Effects (`tsEffect`): 1 enters from the right, 2 enters from above,
// 3 leaves to the right, 4 leaves upwards, 5 enters from the left and then
// closes. The clock `myTime` grows by twice the last frame's length in every
// GUI pass; the movement follows sin(myTime) from 1.57 on, so an entering
// screen is in place once myTime passes pi and a leaving one passes its
// limit just after pi.
#include "engine/core/math.h"

namespace ludo {

struct SlideEffect {
    float x = 0, y = 0;
    float myTime = 0;
    bool tsEffectOut = false;
    int tsEffectXAdd = 0;
    eng::Vec2 offset;

    // One GUI pass: advances the clock, moves, recomputes the offset, then
    // takes a pending request (`tsEffect` > 0, cleared here), which shows
    // from the next pass. Returns true when a slide-out has passed its limit:
    // the caller then closes the screen (hideItem, which clears tsEffectOut).
    bool update(float frameSeconds, int& tsEffect);
    void reset() { *this = SlideEffect{}; }
};

}  // namespace ludo

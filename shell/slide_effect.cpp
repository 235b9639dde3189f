/*
 * Moves a screen along the falling half of a sine, from pi/2 to pi; a request taken in one pass
 * moves the screen from the next.
 */
#include "shell/slide_effect.h"

#include <cmath>

namespace ludo {

bool SlideEffect::update(float frameSeconds, int& tsEffect) {
    bool ended = false;
    myTime += 2.0f * frameSeconds;
    if (tsEffectOut) {
        if (x != 0 && x < 500) x = 500 - 500 * std::sin(myTime);
        if (y != 0 && y < 300) y = 300 - 300 * std::sin(myTime);
        if (y > 300 || x > 500) {
            x = y = 0;
            tsEffectXAdd = 0;
            ended = true;
        }
    } else {
        x = x > 0 ? 500 * std::sin(myTime) : 0;
        y = y > 0 ? 300 * std::sin(myTime) : 0;
    }
    offset = {x + static_cast<float>(tsEffectXAdd), -y};
    if (tsEffect > 0) {
        if (tsEffect <= 2) {
            myTime = 1.57f;
        } else {
            // Just past pi/2, so 500 - 500 * sin(myTime) is already above 0 (about 0.09) and grows
            // from there.
            myTime = 1.59f;
            tsEffectOut = true;
        }
        switch (tsEffect) {
            case 1: x = 500; break;
            case 2: y = 300; break;
            // The 1 only marks the axis as moving, since 0 means at rest.
            case 3: x = 1; break;
            case 4: y = 1; break;
            case 5:
                x = 1;
                tsEffectXAdd = -500;
                break;
            default: break;
        }
        tsEffect = 0;
    }
    return ended;
}

}  // namespace ludo

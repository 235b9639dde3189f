#pragma once
// Named easing curves with the usual (Penner) formulas. Each maps the
// fraction of a tween's time, t in [0, 1], to the fraction of the way from
// the start value to the target: 0 at t = 0 and 1 at t = 1; "Back" and
// "Elastic" curves overshoot (go below 0 or beyond 1) on the way.
//
// Names: "linear", "easeInQuad", "easeOutQuad", "easeInOutQuad",
// "easeInCubic", "easeOutCubic", "easeInOutCubic", "easeInSine",
// "easeOutSine", "easeInOutSine", "easeInBack", "easeOutBack",
// "easeInOutBack" (overshoot 1.70158), "easeOutElastic", "easeOutBounce".
#include <string>

namespace eng {

using EasingFn = float (*)(float);

namespace Easing {
// The curve of that name; an unknown name gives the linear curve and one
// warning naming it.
EasingFn byName(const std::string& name);
bool known(const std::string& name);
float evaluate(const std::string& name, float t);
}  // namespace Easing

}  // namespace eng

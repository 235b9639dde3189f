/*
 * Turns a curve's name into a plain function pointer and holds the formulas behind it. Names are
 * looked up in a single table, built on first use. The curves keep no state, and apart from
 * outElastic they do not clamp t, so callers must keep it in [0, 1].
 */
#include "engine/tween/easing.h"

#include <cmath>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/core/math.h"

namespace eng {
namespace {

constexpr float kBack = 1.70158f;

float linear(float t) { return t; }
float inQuad(float t) { return t * t; }
float outQuad(float t) { return -t * (t - 2); }
float inOutQuad(float t) { return t < 0.5f ? 2 * t * t : -2 * t * t + 4 * t - 1; }
float inCubic(float t) { return t * t * t; }
float outCubic(float t) {
    float u = t - 1;
    return u * u * u + 1;
}
float inOutCubic(float t) {
    if (t < 0.5f) return 4 * t * t * t;
    float u = 2 * t - 2;
    return 0.5f * u * u * u + 1;
}
float inSine(float t) { return 1 - std::cos(t * kPi / 2); }
float outSine(float t) { return std::sin(t * kPi / 2); }
float inOutSine(float t) { return -0.5f * (std::cos(kPi * t) - 1); }
float inBack(float t) { return t * t * ((kBack + 1) * t - kBack); }
// The mirror of inBack, 1 - inBack(1 - t): it passes the target, then settles back. At t = 0.5 it
// gives about 1.088 where inBack gives about -0.088.
float outBack(float t) {
    float u = t - 1;
    return u * u * ((kBack + 1) * u + kBack) + 1;
}
float inOutBack(float t) {
    const float s = kBack * 1.525f;
    float u = 2 * t;
    // The halves join at 0.5: at t = 0.5, u is 1, becomes -1 below, and the second formula gives
    // 0.5.
    if (u < 1) return 0.5f * (u * u * ((s + 1) * u - s));
    u -= 2;
    return 0.5f * (u * u * ((s + 1) * u + s) + 2);
}
float outElastic(float t) {
    if (t <= 0) return 0;
    // The formula alone gives about 1.0005 at t = 1, so the end value is returned outright.
    if (t >= 1) return 1;
    const float p = 0.3f;
    return std::pow(2.0f, -10 * t) * std::sin((t - p / 4) * (2 * kPi) / p) + 1;
}
// Four pieces of the same parabola; the later three are shifted to dip to 0.75, 0.9375 and
// 0.984375. At t = 0.5 the second applies: 7.5625 * 0.04545 squared + 0.75 = 0.7656.
float outBounce(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

const std::unordered_map<std::string, EasingFn>& curves() {
    static const std::unordered_map<std::string, EasingFn> table = {
        {"linear", linear},
        {"easeInQuad", inQuad},
        {"easeOutQuad", outQuad},
        {"easeInOutQuad", inOutQuad},
        {"easeInCubic", inCubic},
        {"easeOutCubic", outCubic},
        {"easeInOutCubic", inOutCubic},
        {"easeInSine", inSine},
        {"easeOutSine", outSine},
        {"easeInOutSine", inOutSine},
        {"easeInBack", inBack},
        {"easeOutBack", outBack},
        {"easeInOutBack", inOutBack},
        {"easeOutElastic", outElastic},
        {"easeOutBounce", outBounce},
    };
    return table;
}

}  // namespace

namespace Easing {

EasingFn byName(const std::string& name) {
    auto it = curves().find(name);
    if (it != curves().end()) return it->second;
    Log::warning("Unknown easing curve \"" + name + "\": using linear");
    return linear;
}

bool known(const std::string& name) { return curves().count(name) > 0; }

// Looks the name up on each call, so an unknown name warns each time; keep byName's pointer for
// repeated use.
float evaluate(const std::string& name, float t) { return byName(name)(t); }

}  // namespace Easing
}  // namespace eng

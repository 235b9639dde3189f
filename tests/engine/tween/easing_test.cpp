// The named curves against values worked out from their formulas.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/tween/easing.h"

using namespace eng;

namespace {

// easeInSine, easeOutSine, easeInOutBack and easeOutElastic are checked only at their two ends;
// the other curves also have a value in the table of the next test.
const char* const kNames[] = {"linear",       "easeInQuad",     "easeOutQuad",   "easeInOutQuad",  "easeInCubic",
                              "easeOutCubic", "easeInOutCubic", "easeInSine",    "easeOutSine",    "easeInOutSine",
                              "easeInBack",   "easeOutBack",    "easeInOutBack", "easeOutElastic", "easeOutBounce"};

TEST(Easing, EveryCurveStartsAtZeroAndEndsAtOne) {
    for (const char* name : kNames) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(Easing::known(name));
        EXPECT_NEAR(Easing::evaluate(name, 0), 0, 1e-6);
        EXPECT_NEAR(Easing::evaluate(name, 1), 1, 1e-6);
    }
}

// Values come from the formulas, for example easeInOutQuad at 0.25 is 2 · 0.25² = 0.125, and
// easeOutBounce at 0.5 is 7.5625 · (0.5 − 6/11)² + 0.75 = 0.765625. The in-out curves are sampled
// in the first half and, for the quadratic, in the second too, since each half has its own
// formula.
TEST(Easing, ValuesOnTheWay) {
    struct Case {
        const char* name;
        float t, value;
    } cases[] = {
        {"linear", 0.3f, 0.3f},
        {"easeInQuad", 0.5f, 0.25f},
        {"easeOutQuad", 0.5f, 0.75f},
        {"easeInOutQuad", 0.25f, 0.125f},
        {"easeInOutQuad", 0.75f, 0.875f},
        {"easeInCubic", 0.5f, 0.125f},
        {"easeOutCubic", 0.5f, 0.875f},
        {"easeInOutCubic", 0.25f, 0.0625f},
        {"easeInOutSine", 0.5f, 0.5f},
        // Back, s = 1.70158: in t²((s+1)t − s), out 1 + u²((s+1)u + s) with u = t − 1
        {"easeInBack", 0.5f, -0.0876975f},
        {"easeOutBack", 0.5f, 1.0876975f},
        {"easeOutBounce", 0.5f, 0.765625f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.t));
        EXPECT_NEAR(Easing::evaluate(c.name, c.t), c.value, 1e-5);
    }
}

TEST(Easing, OutBackOvershootsByAboutTenPercent) {
    float peak = 0;
    // The top lies near t = 0.58. The curve is flat there, so steps of 0.001 come well within the
    // tolerance.
    for (int i = 0; i <= 1000; ++i) peak = std::max(peak, Easing::evaluate("easeOutBack", i / 1000.0f));
    // 1.70158 is the overshoot that peaks at 10 % past the target.
    EXPECT_NEAR(peak, 1.1f, 1e-3);
}

TEST(Easing, UnknownNameFallsBackToLinearWithAWarning) {
    Log::setEchoToStderr(false);
    // An empty log lets the test demand exactly one entry for the single call below.
    Log::clear();
    EXPECT_FLOAT_EQ(Easing::evaluate("easeSideways", 0.3f), 0.3f);
    auto log = Log::peek();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].level, LogLevel::Warning);
    EXPECT_NE(log[0].text.find("easeSideways"), std::string::npos);
}

}  // namespace

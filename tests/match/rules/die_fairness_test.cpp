// The die's fairness figures against hand computations and the printed
// table of the chi-square distribution with five degrees of freedom.
#include "match/rules/die_fairness.h"

#include <gtest/gtest.h>

namespace ludo {
namespace {

TEST(DieFairness, SurvivalMatchesTheTableOfFiveDegreesOfFreedom) {
    // Critical values of the printed table and their upper-tail chances.
    struct Row {
        double x, p;
    };
    for (Row r : {Row{1.6103, 0.90}, Row{4.3515, 0.50}, Row{9.2364, 0.10}, Row{11.0705, 0.05}, Row{15.0863, 0.01},
                  Row{20.515, 0.001}})
        EXPECT_NEAR(chiSquareSurvival5(r.x), r.p, r.p * 1e-4) << r.x;
    EXPECT_EQ(chiSquareSurvival5(0), 1);
    EXPECT_EQ(chiSquareSurvival5(-3), 1) << "no statistic is negative: nothing speaks against the die";
    EXPECT_LT(chiSquareSurvival5(200), 1e-30);
    EXPECT_GE(chiSquareSurvival5(200), 0);
}

TEST(DieFairness, StatisticOfCountTablesAsComputedByHand) {
    struct Case {
        FaceCounts counts;
        long long throws;
        double chi, p;
        bool fair;
    };
    const Case cases[] = {
        // Exactly the expected 10 each: nothing against the die.
        {{10, 10, 10, 10, 10, 10}, 60, 0.0, 1.0, true},
        // E = 10: (20-10)^2/10 + (0-10)^2/10 = 20, far in the tail.
        {{20, 10, 10, 10, 10, 0}, 60, 20.0, 0.0012497, false},
        // One throw: E = 1/6; (5/6)^2 * 6 + 5 * (1/6)^2 * 6 = 25/6 + 5/6 = 5.
        {{1, 0, 0, 0, 0, 0}, 1, 5.0, 0.4158802, true},
        // E = 1204 / 6 = 200.67; the squared deviations sum to 637.33, and
        // 637.33 / 200.67 = 3.176 (the screen says "3.2 over 1,204 throws").
        {{221, 190, 200, 195, 205, 193}, 1204, 3.1760797, 0.6729, true},
    };
    for (const Case& c : cases) {
        DieFairness f = dieFairness(c.counts);
        EXPECT_EQ(f.throws, c.throws);
        EXPECT_NEAR(f.expected, c.throws / 6.0, 1e-9);
        EXPECT_NEAR(f.chiSquare, c.chi, 1e-6) << c.throws;
        EXPECT_NEAR(f.pValue, c.p, 1e-4) << c.throws;
        EXPECT_EQ(f.consistentWithFair(), c.fair) << c.throws;
    }
}

TEST(DieFairness, NoThrowsSayNothingAgainstTheDie) {
    DieFairness f = dieFairness({0, 0, 0, 0, 0, 0});
    EXPECT_EQ(f.throws, 0);
    EXPECT_EQ(f.chiSquare, 0);
    EXPECT_EQ(f.pValue, 1);
    EXPECT_TRUE(f.consistentWithFair());
}

}  // namespace
}  // namespace ludo

#pragma once
// Whether a die's face counts are consistent with a fair die: Pearson's
// chi-square test against equal expected counts, five degrees of freedom.
//
// Plain arithmetic (no engine): the statistics screen shows its figures,
// and the tests check them against hand-computed tables.
#include <array>

namespace ludo {

using FaceCounts = std::array<long long, 6>;  // how often faces 1..6 came up

struct DieFairness {
    long long throws = 0;  // the sum of the counts
    double expected = 0;   // per face: throws / 6
    double chiSquare = 0;  // sum of (count - expected)^2 / expected
    double pValue = 1;     // chance of a statistic at least this large from a fair die
    // Below this p-value the counts speak against a fair die.
    static constexpr double kSignificance = 0.01;
    bool consistentWithFair() const { return pValue >= kSignificance; }
};

// No throws give statistic 0 and p-value 1 (nothing speaks against the die).
DieFairness dieFairness(const FaceCounts& counts);

// P(X >= x) for X chi-square distributed with five degrees of freedom.
double chiSquareSurvival5(double x);

}  // namespace ludo

#include "match/rules/die_fairness.h"

#include <cmath>
#include <numbers>

namespace ludo {

// For an odd number 2m + 1 of degrees of freedom the survival function has a
// closed form: 2 Q(sqrt x) + sqrt(2x / pi) e^(-x/2) (1 + x/3 + ... ), the sum
// running over m terms, Q the standard normal's upper tail. With m = 2:
// erfc(sqrt(x / 2)) + sqrt(2x / pi) e^(-x/2) (1 + x / 3).
double chiSquareSurvival5(double x) {
    if (!(x > 0)) return 1;
    double p = std::erfc(std::sqrt(x / 2)) + std::sqrt(2 * x / std::numbers::pi) * std::exp(-x / 2) * (1 + x / 3);
    return p < 0 ? 0 : (p > 1 ? 1 : p);
}

DieFairness dieFairness(const FaceCounts& counts) {
    DieFairness f;
    for (long long c : counts) f.throws += c;
    if (f.throws <= 0) return f;
    f.expected = static_cast<double>(f.throws) / 6.0;
    for (long long c : counts) {
        double d = static_cast<double>(c) - f.expected;
        f.chiSquare += d * d / f.expected;
    }
    f.pValue = chiSquareSurvival5(f.chiSquare);
    return f;
}

}  // namespace ludo

/*
 * Checks that numbers fit their target type before they are converted. Digits are gathered
 * unsigned and given their sign last, and the JSON checks only answer yes or no.
 */
#include "engine/driver/arguments.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>

namespace eng::driver_args {

bool parseInteger(std::string_view text, long long min, long long max, long long& out) {
    bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    if (text.empty() || text.size() > 19) return false;  // 19 digits fit in 63 bits
    unsigned long long magnitude = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return false;
        magnitude = magnitude * 10 + static_cast<unsigned>(ch - '0');
    }
    // Nineteen digits can reach 9999999999999999999, which fits the unsigned type but not a long
    // long. The lowest long long is refused too, as its magnitude is one above LLONG_MAX.
    if (magnitude > static_cast<unsigned long long>(LLONG_MAX)) return false;
    long long value = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
    if (value < min || value > max) return false;
    out = value;
    return true;
}

bool fitsInt(const nlohmann::ordered_json& v) {
    // Unsigned comes first because it also counts as an integer, and a value above the signed
    // range would turn negative below.
    if (v.is_number_unsigned()) return v.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT_MAX);
    if (!v.is_number_integer()) return false;
    std::int64_t n = v.get<std::int64_t>();
    return n >= INT_MIN && n <= INT_MAX;
}

bool fitsFloat(const nlohmann::ordered_json& v) {
    if (!v.is_number()) return false;
    double d = v.get<double>();
    return std::isfinite(d) && std::fabs(d) <= FLT_MAX;
}

}  // namespace eng::driver_args

/*
 * Advances one global 64-bit state from which value() and both range() forms draw, so the order of
 * calls decides who gets which number.
 */
#include "engine/core/random.h"

namespace eng {
namespace {
std::uint64_t g_seed = 0x9E3779B97F4A7C15ull;
std::uint64_t g_state = g_seed;
}  // namespace

void Random::seed(std::uint64_t s) {
    g_seed = s;
    g_state = s ^ 0x9E3779B97F4A7C15ull;
}

// splitmix64: small, fast and good enough for dice and shuffles.
std::uint64_t Random::next() {
    std::uint64_t z = (g_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// 24 random bits fit a float exactly, so the result never rounds up to 1.
float Random::value() { return static_cast<float>(next() >> 40) / static_cast<float>(1ull << 24); }

int Random::range(int lo, int hi) {
    if (hi <= lo) return lo;
    // For range(2, 5) the span is 3 and the offset 0 to 2, giving 2, 3 or 4.
    std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo);
    return lo + static_cast<int>(next() % span);
}

float Random::range(float lo, float hi) { return lo + (hi - lo) * value(); }

}  // namespace eng

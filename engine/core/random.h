#pragma once
// The application's random source. Seeded once per run (the driver's
// --seed, else the clock), so that a run with the same seed and the same
// commands gives the same match. Every random draw of the game goes through it.
#include <cstdint>

namespace eng {

struct Random {
    static void seed(std::uint64_t s);
    // Uniform in [0, 1).
    static float value();
    // Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    static int range(int minInclusive, int maxExclusive);
    // Uniform float in [min, max].
    static float range(float min, float max);
    static std::uint64_t next();
};

}  // namespace eng

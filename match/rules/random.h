#pragma once
// A small seeded random source (PCG32: 64-bit state, 32-bit output) for
// throws and draws that must repeat exactly for a seed, on every platform.
#include <cstdint>

namespace ludo {

class Random {
public:
    explicit Random(std::uint64_t seed, std::uint64_t stream = 0x5851f42d4c957f2dULL) : inc_((stream << 1u) | 1u) {
        next();
        state_ += seed;
        next();
    }

    std::uint32_t next() {
        std::uint64_t old = state_;
        state_ = old * 6364136223846793005ULL + inc_;
        auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
        auto rot = static_cast<std::uint32_t>(old >> 59u);
        return (xorshifted >> rot) | (xorshifted << ((0u - rot) & 31u));
    }

    // Uniform in 0..n-1 (n > 0), without modulo bias; 0 for n <= 0.
    int below(int n) {
        if (n <= 0) return 0;
        auto bound = static_cast<std::uint32_t>(n);
        std::uint32_t threshold = (0u - bound) % bound;
        for (;;) {
            std::uint32_t r = next();
            if (r >= threshold) return static_cast<int>(r % bound);
        }
    }

    // below(n) for a count of chips, n in 1..4: the same draws and the same
    // answers, without below's two divisions by a bound known only at run
    // time (about as long as the rest of a throw). For 1, 2 and 4 no draw is
    // ever refused and the answer is the low bits; for 3 only a draw of 0 is.
    int belowFour(int n) {
        const auto bound = static_cast<std::uint32_t>(n);
        const std::uint32_t threshold = bound == 3 ? 1u : 0u;
        for (;;) {
            std::uint32_t r = next();
            if (r >= threshold) return static_cast<int>(bound == 3 ? r % 3u : r & (bound - 1u));
        }
    }

    // A throw of the die, 1..6.
    int die() { return 1 + below(6); }

private:
    std::uint64_t state_ = 0;
    std::uint64_t inc_;
};

}  // namespace ludo

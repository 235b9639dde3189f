#pragma once
// Complete matches played by the rules alone: every seat is a computer
// player, throws come from a seeded Random. For determinism checks, soak
// tests and the speed benchmark; the game itself never calls this.
//
// One throw of the loop is the turn cycle without frames: throw, canMoveChips,
// (nothing movable: nextPlayer) or chooseComputerMove, applyMove, nextPlayer.
// With an observer the loop keeps a BoardIndex in step with the positions;
// without one the match plays on the packed board (fast_board.h,
// fast_match.h), the same match throw for throw at about twice the speed.
// Neither allocates: a match is a few microseconds of arithmetic.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "match/rules/match_state.h"

namespace ludo {

struct SimulationConfig {
    // Colours taking part: 2, 3 or 4, seated as against the computer
    // (seatsAgainstComputer with the seat `anchorColour`).
    int players = 4;
    int anchorColour = kRed;
    std::array<int, kColours> AIDifficulty{kMedium, kMedium, kMedium, kMedium};
    std::uint64_t seed = 1;
    // Safety stop for a match that would not end; never reached by sound rules.
    int maxThrows = 100000;
    // Every seat chooses uniformly among its movable chips (drawn from the same
    // Random) instead of by its computer level: the rules' own cost.
    bool randomPolicy = false;
    // What SimulationResult::hash follows, see there.
    enum class Hash { Positions, Moves };
    Hash hash = Hash::Positions;
};

// Colours in finishing order, at most four: kept without the heap.
class Ranking {
public:
    void push_back(int colour) {
        if (size_ < colours_.size()) colours_[size_++] = colour;
    }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const int* begin() const { return colours_.data(); }
    const int* end() const { return colours_.data() + size_; }
    int front() const { return colours_[0]; }
    int operator[](std::size_t i) const { return colours_[i]; }

private:
    std::array<int, kColours> colours_{};
    std::size_t size_ = 0;
};

struct SimulationResult {
    Ranking ranking;  // colours in finishing order; the last is the one left
    int throws = 0;
    int turns = 0;  // times the turn passed to another colour
    int moves = 0;
    int captures = 0;
    bool finished = false;  // ended by gameOver (not by maxThrows)
    // The match's trace, FNV-1a, then the ranking. Hash::Positions: the 16
    // positions after every applied move (16 multiplications per move).
    // Hash::Moves: one 32-bit word per applied move (chip, target, captured
    // chip), which fixes the same trace from the same start for one
    // multiplication per move.
    std::uint64_t hash = 0;
};

// Called after each throw is known and canMove is filled, before the choice.
using ThrowObserver = std::function<void(const MatchState& state, int value)>;

SimulationResult simulateMatch(const SimulationConfig& config, const ThrowObserver& onThrow = nullptr);

// FNV-1a, 64 bit.
constexpr std::uint64_t kFnvOffset = 14695981039346656037ULL;
constexpr std::uint64_t kFnvPrime = 1099511628211ULL;
inline std::uint64_t fnv1a(std::uint64_t hash, std::uint8_t byte) { return (hash ^ byte) * kFnvPrime; }
// The same step over a whole word.
inline std::uint64_t fnv1aWord(std::uint64_t hash, std::uint32_t word) { return (hash ^ word) * kFnvPrime; }

}  // namespace ludo

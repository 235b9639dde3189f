#pragma once
// Complete matches played by the rules alone: every seat is a computer
// player, throws come from a seeded Random. For determinism checks, soak
// tests and the speed benchmark; the game itself never calls this.
//
// One throw of the loop is the turn cycle without frames: throw, canMoveChips,
// (nothing movable: nextPlayer) or chooseComputerMove, applyMove, nextPlayer.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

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
};

struct SimulationResult {
    std::vector<int> ranking;  // colours in finishing order; the last is the one left
    int throws = 0;
    int turns = 0;  // times the turn passed to another colour
    int moves = 0;
    int captures = 0;
    bool finished = false;  // ended by gameOver (not by maxThrows)
    // FNV-1a over the 16 positions after every applied move, then the ranking.
    std::uint64_t hash = 0;
};

// Called after each throw is known and canMove is filled, before the choice.
using ThrowObserver = std::function<void(const MatchState& state, int value)>;

SimulationResult simulateMatch(const SimulationConfig& config,
                               const ThrowObserver& onThrow = nullptr);

// FNV-1a, 64 bit.
constexpr std::uint64_t kFnvOffset = 14695981039346656037ULL;
constexpr std::uint64_t kFnvPrime = 1099511628211ULL;
inline std::uint64_t fnv1a(std::uint64_t hash, std::uint8_t byte) {
    return (hash ^ byte) * kFnvPrime;
}

}  // namespace ludo

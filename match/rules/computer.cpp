#include "match/rules/computer.h"

#include <cstdint>

#include "match/rules/rules.h"

namespace ludo {
namespace {

// Masks over k = 0..3. Lowest k first, except the capture (the last chip
// that can capture is the one that moves).
constexpr int lowestK(unsigned mask) { return __builtin_ctz(mask); }
constexpr int highestK(unsigned mask) { return 31 - __builtin_clz(mask); }

// The chip the advance step picks from `candidates` (not empty): the highest
// position (medium, hard) or the lowest (easy), the lower k on equal ones.
// Keys in 64 bits, so that no `brikkePos` value can overflow them.
int mostAdvancedK(const ThrowMoves& m, unsigned candidates) {
    std::int64_t best = INT64_MIN;
    for (int k = 0; k < kChipsPerColour; ++k) {
        std::int64_t key = (std::int64_t{m.position[k]} << 2) | (3 - k);
        if ((candidates >> k) & 1u && key > best) best = key;
    }
    return 3 - static_cast<int>(best & 3);
}

int leastAdvancedK(const ThrowMoves& m, unsigned candidates) {
    std::int64_t best = INT64_MAX;
    for (int k = 0; k < kChipsPerColour; ++k) {
        std::int64_t key = (std::int64_t{m.position[k]} << 2) | k;
        if ((candidates >> k) & 1u && key < best) best = key;
    }
    return static_cast<int>(best & 3);
}

}  // namespace

ComputerChoice chooseComputerMove(const ThrowMoves& m, int playerTurn, int value, int AIDifficulty) {
    ComputerChoice choice;
    if (!isColour(playerTurn) || m.movable == 0) return choice;
    int level = (AIDifficulty == kMedium || AIDifficulty == kHard) ? AIDifficulty : kEasy;
    unsigned movable = m.movable;
    unsigned inYard = m.inYard;
    unsigned leaveYard = value == 6 ? movable & inYard : 0u;
    unsigned onStart = movable & m.onStart;
    // Easy looks for a capture only while a movable chip stands on its start.
    unsigned capture = level != kEasy || onStart ? movable & m.captures : 0u;
    unsigned leaveStart = level != kHard ? onStart : 0u;

    // The advance: a yard chip moves only with a six, which the first step
    // took, so the advance finds a chip whenever a move is possible, and the
    // second try of the yard step can never choose one.
    unsigned candidates = level == kEasy ? movable : movable & ~inYard;
    if (!leaveYard && !capture && !leaveStart && !candidates) return choice;
    int advance = !candidates ? 0 : level == kEasy ? leastAdvancedK(m, candidates) : mostAdvancedK(m, candidates);
    // Every step is worked out; the first that chose wins (selects rather
    // than branches: which step wins depends on the throw).
    int k = advance;
    ComputerStep step = ComputerStep::Advance;
    if (leaveStart) k = lowestK(leaveStart), step = ComputerStep::LeaveStart;
    if (capture) k = highestK(capture), step = ComputerStep::Capture;
    if (leaveYard) k = lowestK(leaveYard), step = ComputerStep::LeaveYard;
    choice.step = step;
    choice.brikkeSelected = chipIndex(playerTurn, k);
    choice.takeChip = m.victim(k);
    return choice;
}

ComputerChoice chooseComputerMove(const Positions& brikkePos, const CanMove& canMove, int playerTurn, int value,
                                  int AIDifficulty) {
    if (!isColour(playerTurn)) return {};
    BoardIndex index(brikkePos);
    ThrowMoves m = throwMoves(brikkePos, index, playerTurn, value);
    // The caller's `canMove` says what may move, as it says for the game.
    m.movable = 0;
    for (int k = 0; k < kChipsPerColour; ++k) m.movable |= static_cast<unsigned>(canMove[k] != kCannotMove) << k;
    return chooseComputerMove(m, playerTurn, value, AIDifficulty);
}

}  // namespace ludo

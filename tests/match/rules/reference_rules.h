/*
 * Works out, from a board, a colour and a throw, which chips may move, what a touched chip's move
 * would do and which chip the computer plays, without changing the board. chooseComputerMove
 * relies on the CanMove array it is given, in the form movableChips fills it: the pickers in
 * detail see board and array through a Seat and answer with a chip or kNoChip, and chipToCapture
 * then looks up the chip sent home. checkTouchedChip makes the legality tests again by itself,
 * because it has to name the reason for a refusal.
 */
#pragma once
// The rules as they were first written: plain scans over the 16 chips, one
// question at a time. The rules library answers the same questions from its
// occupancy tables; the cross-check test holds the two against each other, so
// this copy stays as simple as it was and is never optimised.
#include <cstdint>

#include "match/rules/computer.h"
#include "match/rules/rules.h"

namespace ludo::reference {

inline bool ownChipAt(const Positions& brikkePos, int colour, int position) {
    for (int k = 0; k < kChipsPerColour; ++k)
        if (brikkePos[chipIndex(colour, k)] == position) return true;
    return false;
}

// A colour's own position turned into the numbering the colours share, so that chips of two
// colours can be compared; 0 stands for a place off the track.
inline int squareOf(const Positions& brikkePos, int chip) { return globalSquare(colourOf(chip), brikkePos[chip]); }

inline CanMove movableChips(const Positions& brikkePos, int playerTurn, int value) {
    CanMove canMove{kCannotMove, kCannotMove, kCannotMove, kCannotMove};
    if (!isColour(playerTurn) || !isThrow(value)) return canMove;
    std::uint64_t guarded = 0;
    // One bit for each shared square where a chip stands on its own colour's start square; no chip
    // may move there, so the target's bit decides the refusal below.
    for (int j = 0; j < kChips; ++j)
        if (brikkePos[j] == kStartSquare) guarded |= std::uint64_t{1} << squareOf(brikkePos, j);
    for (int k = 0; k < kChipsPerColour; ++k) {
        int chip = chipIndex(playerTurn, k);
        int position = brikkePos[chip];
        if (!isPosition(position)) continue;
        if (position == kYard && value != 6) continue;
        if (position != kYard && position + value > kGoal) continue;
        int target = moveTarget(position, value);
        // The goal is exempt because a colour gathers its four chips there; on other targets two
        // chips of one colour may not meet.
        if (target != kGoal && ownChipAt(brikkePos, playerTurn, target)) continue;
        if (onTrack(target) && (guarded >> globalSquare(playerTurn, target)) & 1u) continue;
        canMove[k] = chip;
    }
    return canMove;
}

inline int chipToCapture(const Positions& brikkePos, int chip, int value) {
    if (!isChipIndex(chip)) return kNoChip;
    int colour = colourOf(chip);
    int square = globalSquare(colour, moveTarget(brikkePos[chip], value));
    // Without this return a move into the home column or the goal would match an opponent in the
    // yard, as both give 0.
    if (square == 0) return kNoChip;
    for (int j = 0; j < kChips; ++j)
        if (colourOf(j) != colour && squareOf(brikkePos, j) == square) return j;
    return kNoChip;
}

inline ChipCheck checkTouchedChip(const Positions& brikkePos, int playerTurn, int chip, int value) {
    auto refused = [](Refusal why) {
        ChipCheck r;
        r.verdict = ChipCheck::Verdict::Refused;
        r.refusal = why;
        return r;
    };
    ChipCheck result;
    if (!isChipIndex(chip) || colourOf(chip) != playerTurn || !isThrow(value)) return result;
    int position = brikkePos[chip];
    if (!isPosition(position)) return result;
    // Tested first so that a chip in the goal gets its own answer: 45 + 1 is over 45 and gives
    // AlreadyHome, while 43 + 3 = 46 gives ExactMoves.
    if (position + value > kGoal) return refused(position == kGoal ? Refusal::AlreadyHome : Refusal::ExactMoves);
    if (position == kYard && value != 6) return refused(Refusal::MustHave6);
    int target = moveTarget(position, value);
    if (onTrack(target)) {
        int square = globalSquare(playerTurn, target);
        for (int j = 0; j < kChips; ++j) {
            if (squareOf(brikkePos, j) != square) continue;
            if (colourOf(j) == playerTurn) return refused(Refusal::ChipAlready);
            if (brikkePos[j] == kStartSquare) return refused(Refusal::SafePos);
            if (result.takeChip == kNoChip) result.takeChip = j;
        }
    } else if (inHomeColumn(target) && ownChipAt(brikkePos, playerTurn, target)) {
        return refused(Refusal::ChipAlready);
    }
    result.verdict = ChipCheck::Verdict::Allowed;
    result.target = target;
    return result;
}

namespace detail {

// Holds references to the caller's board and movable chips, so it must not outlive them.
struct Seat {
    const Positions& pos;
    const CanMove& canMove;
    int colour;
    int value;
    int chip(int k) const { return chipIndex(colour, k); }
    bool movable(int k) const { return canMove[k] != kCannotMove; }
    int position(int k) const { return pos[chip(k)]; }
};

inline int firstMovableAt(const Seat& s, int position) {
    for (int k = 0; k < kChipsPerColour; ++k)
        if (s.movable(k) && s.position(k) == position) return s.chip(k);
    return kNoChip;
}

inline int leaveYard(const Seat& s) { return s.value == 6 ? firstMovableAt(s, kYard) : kNoChip; }

inline int capture(const Seat& s) {
    std::uint64_t others = 0;
    for (int j = 0; j < kChips; ++j)
        if (colourOf(j) != s.colour) others |= std::uint64_t{1} << globalSquare(colourOf(j), s.pos[j]);
    others &= ~std::uint64_t{1};
    int chosen = kNoChip;
    for (int k = 0; k < kChipsPerColour; ++k) {
        if (!s.movable(k)) continue;
        int target = moveTarget(s.position(k), s.value);
        // There is no break here, so the last chip able to capture wins: if k = 0 and k = 2 both
        // can, k = 2 is chosen, the opposite of firstMovableAt.
        if (onTrack(target) && (others >> globalSquare(s.colour, target)) & 1u) chosen = s.chip(k);
    }
    return chosen;
}

inline int mostAdvanced(const Seat& s) {
    int chosen = kNoChip;
    int best = kYard;
    for (int k = 0; k < kChipsPerColour; ++k) {
        if (!s.movable(k) || s.position(k) == kYard) continue;
        if (chosen == kNoChip || s.position(k) > best) {
            chosen = s.chip(k);
            best = s.position(k);
        }
    }
    return chosen;
}

inline int leastAdvanced(const Seat& s) {
    int chosen = kNoChip;
    int best = 0;
    for (int k = 0; k < kChipsPerColour; ++k) {
        if (!s.movable(k)) continue;
        if (chosen == kNoChip || s.position(k) < best) {
            chosen = s.chip(k);
            best = s.position(k);
        }
    }
    return chosen;
}

}  // namespace detail

inline ComputerChoice chooseComputerMove(const Positions& brikkePos, const CanMove& canMove, int playerTurn, int value,
                                         int AIDifficulty) {
    using namespace detail;
    ComputerChoice choice;
    if (!isColour(playerTurn)) return choice;
    Seat s{brikkePos, canMove, playerTurn, value};
    int level = (AIDifficulty == kMedium || AIDifficulty == kHard) ? AIDifficulty : kEasy;
    // The first step to offer a chip wins and later offers are ignored, so the order of the calls
    // below is the order of priority.
    auto pick = [&](int chip, ComputerStep step) {
        if (chip == kNoChip || choice.hasMove()) return;
        choice.brikkeSelected = chip;
        choice.step = step;
    };
    pick(leaveYard(s), ComputerStep::LeaveYard);
    // The easy level captures only while it has a movable chip on its start square, though the
    // capturing chip may be another one.
    bool mayCapture = level != kEasy || firstMovableAt(s, kStartSquare) != kNoChip;
    if (mayCapture) pick(capture(s), ComputerStep::Capture);
    if (level != kHard) pick(firstMovableAt(s, kStartSquare), ComputerStep::LeaveStart);
    pick(level == kEasy ? leastAdvanced(s) : mostAdvanced(s), ComputerStep::Advance);
    pick(leaveYard(s), ComputerStep::LeaveYard);
    if (choice.hasMove()) choice.takeChip = chipToCapture(brikkePos, choice.brikkeSelected, value);
    return choice;
}

}  // namespace ludo::reference

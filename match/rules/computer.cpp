/*
 * Chooses the computer's chip for one throw by asking a series of small searches in order of
 * priority and keeping the first answer. Each search looks only at chips that canMove allows and
 * returns kNoChip when it finds none. Legality is not tested again, so canMove has to belong to
 * the same positions, colour and value.
 */
#include "match/rules/computer.h"

#include <cstdint>

#include "match/rules/rules.h"

namespace ludo {
namespace {

// Holds references to the caller's arrays, so it may live only as long as the call. canMove is
// indexed by k, pos by chip index.
struct Seat {
    const Positions& pos;
    const CanMove& canMove;
    int colour;
    int value;

    int chip(int k) const { return chipIndex(colour, k); }
    bool movable(int k) const { return canMove[k] != kCannotMove; }
    int position(int k) const { return pos[chip(k)]; }
};

int firstMovableAt(const Seat& s, int position) {
    for (int k = 0; k < kChipsPerColour; ++k)
        if (s.movable(k) && s.position(k) == position) return s.chip(k);
    return kNoChip;
}

int leaveYard(const Seat& s) { return s.value == 6 ? firstMovableAt(s, kYard) : kNoChip; }

// Every movable chip is tried, so the last one that can capture wins.
int capture(const Seat& s) {
    // Track squares (bit = global square) holding another colour's chip.
    std::uint64_t others = 0;
    // Squares run to 40, so the mask needs 64 bits. Chips off the track give square 0 and all land
    // in bit 0.
    for (int j = 0; j < kChips; ++j)
        if (colourOf(j) != s.colour) others |= std::uint64_t{1} << globalSquare(colourOf(j), s.pos[j]);
    others &= ~std::uint64_t{1};  // bit 0: off the track
    int chosen = kNoChip;
    for (int k = 0; k < kChipsPerColour; ++k) {
        if (!s.movable(k)) continue;
        // Red at 8 throwing 4 reaches square 12; a Blue chip at its position 2 also stands on 12,
        // so bit 12 is set.
        int target = moveTarget(s.position(k), s.value);
        if (onTrack(target) && (others >> globalSquare(s.colour, target)) & 1u) chosen = s.chip(k);
    }
    return chosen;
}

int mostAdvanced(const Seat& s) {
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

int leastAdvanced(const Seat& s) {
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

}  // namespace

ComputerChoice chooseComputerMove(const Positions& brikkePos, const CanMove& canMove,
                                  int playerTurn, int value, int AIDifficulty) {
    ComputerChoice choice;
    if (!isColour(playerTurn)) return choice;
    Seat s{brikkePos, canMove, playerTurn, value};
    int level = (AIDifficulty == kMedium || AIDifficulty == kHard) ? AIDifficulty : kEasy;

    // Once a chip is chosen, later proposals are dropped, so the order of the calls below is the
    // priority.
    auto pick = [&](int chip, ComputerStep step) {
        if (chip == kNoChip || choice.hasMove()) return;
        choice.brikkeSelected = chip;
        choice.step = step;
    };
    pick(leaveYard(s), ComputerStep::LeaveYard);
    bool mayCapture = level != kEasy || firstMovableAt(s, kStartSquare) != kNoChip;
    if (mayCapture) pick(capture(s), ComputerStep::Capture);
    if (level != kHard) pick(firstMovableAt(s, kStartSquare), ComputerStep::LeaveStart);
    pick(level == kEasy ? leastAdvanced(s) : mostAdvanced(s), ComputerStep::Advance);
    pick(leaveYard(s), ComputerStep::LeaveYard);

    // Looked up for every kind of step, because an Advance or LeaveStart move can also land on
    // another colour's chip.
    if (choice.hasMove()) choice.takeChip = chipToCapture(brikkePos, choice.brikkeSelected, value);
    return choice;
}

}  // namespace ludo

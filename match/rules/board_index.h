#pragma once
// The board as occupancy: which chips stand on each square. Built from
// `brikkePos` in one pass and then kept in step move by move, so that a
// throw's four moves (legality, target, capture) come from a few table
// look-ups instead of scans over the 16 chips. The move rules, the
// computer's choice and the simulation all read their answers from here.
//
// Every place a chip can stand has a slot: the 40 track squares by their
// global number, each colour's four home-column squares, its yard and its
// goal. A slot holds the mask of the chips on it (bit = chip index), so any
// `brikkePos`, reachable in play or not, is represented exactly: several
// chips on one square keep their index order.
#include <array>
#include <cstdint>

#include "match/rules/board.h"

namespace ludo {

using ChipMask = std::uint16_t;  // bit = chip index

constexpr ChipMask colourChips(int colour) { return static_cast<ChipMask>(0xFu << (kChipsPerColour * colour)); }

// Slots of the occupancy table.
namespace slot {
constexpr int kOffBoard = 0;  // a `brikkePos` value outside 0..45 (never a landing)
// 1..40: the track squares by global number.
constexpr int home(int colour, int position) { return 41 + 4 * colour + position - kFirstHome; }
constexpr int yard(int colour) { return 57 + colour; }
constexpr int goal(int colour) { return 61 + colour; }
constexpr int kPastGoal = 65;  // the landing of a move past the goal: always full
constexpr int kCount = 66;
}  // namespace slot

// The slot of a colour's chip at a position.
constexpr int slotOf(int colour, int position) {
    if (onTrack(position)) return globalSquare(colour, position);
    if (inHomeColumn(position)) return slot::home(colour, position);
    if (position == kYard) return slot::yard(colour);
    if (position == kGoal) return slot::goal(colour);
    return slot::kOffBoard;
}

// Where a colour's move to a target position lands, and what stands in its
// way there.
struct Landing {
    std::uint8_t slot = slot::kOffBoard;
    // Chips on the slot that forbid the move: the colour's own (except in the
    // goal) and, on a track square, a chip standing on its own start square.
    ChipMask blocks = 0;
    // Chips on the slot that the move captures: other colours' on the track.
    ChipMask foes = 0;
};

constexpr Landing landingAt(int colour, int target) {
    Landing l;
    ChipMask own = colourChips(colour);
    if (onTrack(target)) {
        int square = globalSquare(colour, target);
        // A start square (global 1, 11, 21, 31) protects its own colour's chip.
        ChipMask startOwner = (square - 1) % 10 == 0 ? colourChips((square - 1) / 10) : 0;
        l.slot = static_cast<std::uint8_t>(square);
        l.blocks = static_cast<ChipMask>(own | startOwner);
        l.foes = static_cast<ChipMask>(~own);
    } else if (inHomeColumn(target)) {
        l.slot = static_cast<std::uint8_t>(slot::home(colour, target));
        l.blocks = own;
    } else if (target == kGoal) {
        l.slot = static_cast<std::uint8_t>(slot::goal(colour));
    } else {
        l.slot = slot::kPastGoal;
        l.blocks = 0xFFFF;
    }
    return l;
}

// A move of a colour's chip from a position with a value: where it lands and
// what there forbids or is captured by it. `blocks` has one bit beyond the
// chips, kAlwaysBlocked, for moves that nothing on the board can allow: out of
// the yard without a six, from a position outside 0..45, with a value that
// is not a throw.
struct MoveEntry {
    std::uint8_t slot = slot::kOffBoard;
    ChipMask foes = 0;
    std::uint32_t blocks = 0;
};
constexpr std::uint32_t kAlwaysBlocked = 1u << kChips;

constexpr MoveEntry moveEntryFor(int colour, int position, int value) {
    Landing l = landingAt(colour, moveTarget(position, value));
    MoveEntry e;
    e.slot = l.slot;
    e.foes = l.foes;
    e.blocks = l.blocks;
    if (!isPosition(position) || !isThrow(value) || (position == kYard && value != 6)) e.blocks |= kAlwaysBlocked;
    return e;
}

namespace detail {
using MoveTable = std::array<std::array<std::array<MoveEntry, 6>, kGoal + 1>, kColours>;
constexpr MoveTable makeMoveTable() {
    MoveTable t{};
    for (int c = 0; c < kColours; ++c)
        for (int p = 0; p <= kGoal; ++p)
            for (int v = 1; v <= 6; ++v) t[c][p][v - 1] = moveEntryFor(c, p, v);
    return t;
}
// 4 x 46 x 6 entries of 8 bytes: 8.8 KB, one look-up per chip and throw.
inline constexpr MoveTable kMoves = makeMoveTable();
MoveEntry oddMoveEntry(int colour, int position, int value);  // outside the table
}  // namespace detail

inline MoveEntry moveEntry(int colour, int position, int value) {
    if (isPosition(position) && isThrow(value)) [[likely]]
        return detail::kMoves[colour][position][value - 1];
    return detail::oddMoveEntry(colour, position, value);
}

namespace detail {
using SlotTable = std::array<std::array<std::uint8_t, kGoal + 1>, kColours>;
constexpr SlotTable makeSlotTable() {
    SlotTable t{};
    for (int c = 0; c < kColours; ++c)
        for (int p = 0; p <= kGoal; ++p) t[c][p] = static_cast<std::uint8_t>(slotOf(c, p));
    return t;
}
inline constexpr SlotTable kSlots = makeSlotTable();
}  // namespace detail

// slotOf by table look-up (no branch on the position).
inline int positionSlot(int colour, int position) {
    if (isPosition(position)) [[likely]]
        return detail::kSlots[colour][position];
    return slot::kOffBoard;
}

class BoardIndex {
public:
    BoardIndex() = default;  // no chip anywhere: fill with assign()
    explicit BoardIndex(const Positions& brikkePos) { assign(brikkePos); }

    void assign(const Positions& brikkePos) {
        chips_.fill(0);
        chips_[slot::kPastGoal] = 0xFFFF;
        for (int chip = 0; chip < kChips; ++chip)
            chips_[positionSlot(colourOf(chip), brikkePos[chip])] |= static_cast<ChipMask>(1u << chip);
    }

    ChipMask at(int slotId) const { return chips_[slotId]; }

    // Chip `chip` goes from one position to another (a move, or a capture
    // to the yard).
    void move(int chip, int from, int to) {
        int colour = colourOf(chip);
        auto bit = static_cast<ChipMask>(1u << chip);
        chips_[positionSlot(colour, from)] &= static_cast<ChipMask>(~bit);
        chips_[positionSlot(colour, to)] |= bit;
    }

    bool operator==(const BoardIndex&) const = default;

    bool allInGoal(int colour) const { return chips_[slot::goal(colour)] == colourChips(colour); }
    bool allInYardOrGoal(int colour) const {
        return (chips_[slot::yard(colour)] | chips_[slot::goal(colour)]) == colourChips(colour);
    }

private:
    std::array<ChipMask, slot::kCount> chips_{};
};

// One throw of a colour: for each of its chips k (bit k of the masks), where
// it is, whether the throw lets it go, and whom it captures.
struct ThrowMoves {
    unsigned movable = 0;   // the move rules allow it
    unsigned captures = 0;  // its landing holds another colour's chip (legal or not)
    unsigned inYard = 0;    // at position 0
    unsigned onStart = 0;   // at position 1
    std::array<int, kChipsPerColour> position{};
    std::array<ChipMask, kChipsPerColour> foes{};  // other colours' chips on its landing

    // The chip a move of chip k captures: the first in index order, or kNoChip.
    int victim(int k) const { return foes[k] ? __builtin_ctz(foes[k]) : kNoChip; }
};

namespace detail {
// Chip k's share of ThrowMoves, from its table entry.
inline void addMove(ThrowMoves& m, const BoardIndex& index, int k, int position, const MoveEntry& e) {
    std::uint32_t there = index.at(e.slot) | kAlwaysBlocked;
    auto foes = static_cast<ChipMask>(there & e.foes);
    m.position[k] = position;
    m.foes[k] = foes;
    m.movable |= static_cast<unsigned>((there & e.blocks) == 0) << k;
    m.captures |= static_cast<unsigned>(foes != 0) << k;
}
}  // namespace detail

// The four moves of `colour` (0..3) with `value`. A value that is not a throw
// allows nothing; a position outside 0..45 never moves.
inline ThrowMoves throwMoves(const Positions& brikkePos, const BoardIndex& index, int colour, int value) {
    ThrowMoves m;
    const int* own = &brikkePos[chipIndex(colour, 0)];
    int shift = kChipsPerColour * colour;
    m.inYard = (index.at(slot::yard(colour)) >> shift) & 0xFu;
    m.onStart = (index.at(globalSquare(colour, kStartSquare)) >> shift) & 0xFu;
    bool onBoard = isThrow(value);
    for (int k = 0; k < kChipsPerColour; ++k) onBoard &= isPosition(own[k]);
    if (onBoard) [[likely]] {
        // Every move of a match played by the rules: one table row per throw.
        const MoveEntry* row = &detail::kMoves[colour][0][value - 1];
        for (int k = 0; k < kChipsPerColour; ++k) detail::addMove(m, index, k, own[k], row[own[k] * 6]);
    } else {
        for (int k = 0; k < kChipsPerColour; ++k)
            detail::addMove(m, index, k, own[k], moveEntry(colour, own[k], value));
    }
    return m;
}

}  // namespace ludo

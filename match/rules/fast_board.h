#pragma once
// The board packed for whole matches played by the rules alone: the
// simulation's own kernel. The board is a few bit masks over positions, so
// a throw's moves, the computer's choice and the applied move are bit
// operations on whole colours: no pass over the four chips.
//
// Valid only for boards that play reaches from the yards (at most one chip
// on a track square, every position 0..45): the simulation starts there and
// keeps the board in step move by move. The game's own questions, on any
// `brikkePos`, go to rules.h and computer.h; the cross-check test holds this
// kernel against the reference rules on reachable positions.
//
// Masks:
//   own[c]   bit p set (1..44): a chip of colour c at its own position p;
//            no two of its chips share such a position, so the masks of
//            the moves (bit p: the chip at p) stand for the chips; bit
//            56 + k set: its chip k is in the yard (bits no move reads)
//   track    bit g-1 set: a chip stands on global track square g (1..40)
//   onStart  bit c set: a chip of colour c on its own start square (guarded)
//   chipAt   k of a colour's chip at each own position (read where own says)
//   square   the chip on each global square (read where track says)
// A colour sees the track in its own positions by a rotation of the 40 bits.
#include <array>
#include <cstdint>

#include "match/rules/board.h"
#include "match/rules/computer.h"

namespace ludo::fast {

// The kernel's steps are inlined into the match loop whatever the link-time
// optimisation level: a call per step costs more than the step.
#if defined(__GNUC__)
#define LUDO_FAST_INLINE inline __attribute__((always_inline))
#else
#define LUDO_FAST_INLINE inline
#endif

constexpr std::uint64_t kTrackBits = (std::uint64_t{1} << kTrackSquares) - 1;
constexpr std::uint64_t kOwnBits = ((std::uint64_t{1} << kGoal) - 1) & ~std::uint64_t{1};  // 1..44
constexpr std::uint64_t kPastGoal = ~((std::uint64_t{1} << (kGoal + 1)) - 1);              // 46..63
constexpr std::uint64_t kStartBit = std::uint64_t{1} << kStartSquare;
constexpr int kYardShift = 56;  // own[c] bit 56 + k: chip k in the yard
constexpr std::uint64_t kAllInYard = std::uint64_t{0xF} << kYardShift;

namespace detail {
// Rows of 64 (positions 0..45 used): a colour's row is a shift away, not a
// multiplication by 46.
using ByPosition64 = std::array<std::array<std::uint64_t, 64>, kColours>;
using ByPosition8 = std::array<std::array<std::uint8_t, 64>, kColours>;

// Global bit (g - 1) of a colour's track position, 0 off the track.
constexpr ByPosition64 makeTrackBits() {
    ByPosition64 t{};
    for (int c = 0; c < kColours; ++c)
        for (int p = 0; p <= kGoal; ++p) t[c][p] = onTrack(p) ? std::uint64_t{1} << (globalSquare(c, p) - 1) : 0;
    return t;
}
inline constexpr ByPosition64 kTrackBit = makeTrackBits();

// Index into Board::square of a colour's position; off the track the spare
// slot kTrackSquares.
constexpr ByPosition8 makeSquareSlots() {
    ByPosition8 t{};
    for (int c = 0; c < kColours; ++c)
        for (int p = 0; p <= kGoal; ++p)
            t[c][p] = static_cast<std::uint8_t>(onTrack(p) ? globalSquare(c, p) - 1 : kTrackSquares);
    return t;
}
inline constexpr ByPosition8 kSquareSlot = makeSquareSlots();

// For colour c and the onStart bits: the guarded squares in c's positions.
constexpr std::array<std::array<std::uint64_t, 16>, kColours> makeGuarded() {
    std::array<std::array<std::uint64_t, 16>, kColours> t{};
    for (int c = 0; c < kColours; ++c)
        for (unsigned flags = 0; flags < 16; ++flags)
            for (int o = 0; o < kColours; ++o)
                if ((flags >> o) & 1u) {
                    int square = globalSquare(o, kStartSquare);
                    for (int p = kStartSquare; p <= kLastTrack; ++p)
                        if (globalSquare(c, p) == square) t[c][flags] |= std::uint64_t{1} << p;
                }
    return t;
}
inline constexpr auto kGuarded = makeGuarded();

// k of the lowest bit of a 4-bit mask (0 for none).
constexpr std::array<std::uint8_t, 16> kLowestK = {0, 0, 1, 0, 2, 0, 1, 0, 3, 0, 1, 0, 2, 0, 1, 0};
}  // namespace detail

// The 40 track bits as colour `colour` counts them: bit p for its position p
// (1..40).
LUDO_FAST_INLINE std::uint64_t inOwnPositions(std::uint64_t global, int colour) {
    unsigned s = 10u * static_cast<unsigned>(colour);
    return (((global >> s) | (global << (kTrackSquares - s))) & kTrackBits) << 1;
}

struct Board {
    // 16-bit entries, not bytes: a byte store may alias anything, and would
    // make the loop reload every mask after each move.
    using Entry = std::uint16_t;
    std::array<Entry, kChips> pos{};  // `brikkePos`, chip order
    std::uint64_t track = 0;
    std::array<std::uint64_t, kColours> own{kAllInYard, kAllInYard, kAllInYard, kAllInYard};
    unsigned onStart = 0;
    std::array<std::array<Entry, 64>, kColours> chipAt{};  // rows of 64: any shift count
    std::array<Entry, kTrackSquares + 1> square{};

    // From positions play reaches (see the top of this file).
    static Board from(const Positions& brikkePos) {
        Board b;
        b.own = {0, 0, 0, 0};
        for (int chip = 0; chip < kChips; ++chip) {
            int c = colourOf(chip), k = chipK(chip), p = brikkePos[chip];
            b.pos[chip] = static_cast<Entry>(p);
            b.own[c] |= (std::uint64_t{1} << p) & kOwnBits;
            b.track |= detail::kTrackBit[c][p];
            if (p == kYard) b.own[c] |= std::uint64_t{1} << (kYardShift + k);
            if (p == kStartSquare) b.onStart |= 1u << c;
            b.chipAt[c][p] = static_cast<Entry>(k);
            if (onTrack(p)) b.square[detail::kSquareSlot[c][p]] = static_cast<Entry>(chip);
        }
        return b;
    }

    bool allInGoal(int colour) const { return own[colour] == 0; }
    bool allInYardOrGoal(int colour) const { return (own[colour] & kOwnBits) == 0; }
    unsigned yard(int colour) const { return static_cast<unsigned>(own[colour] >> kYardShift); }

    // The same board: every mask, and the tables where the masks say a chip
    // stands.
    bool sameBoard(const Board& o) const {
        if (pos != o.pos || own != o.own || track != o.track || onStart != o.onStart) return false;
        for (int i = 0; i < kTrackSquares; ++i)
            if ((track >> i) & 1u && square[i] != o.square[i]) return false;
        for (int c = 0; c < kColours; ++c)
            for (int p = kStartSquare; p < kGoal; ++p)
                if ((own[c] >> p) & 1u && chipAt[c][p] != o.chipAt[c][p]) return false;
        return true;
    }
};

// One throw of a colour as masks over its positions. `value` must be a
// throw (1..6) and `colour` 0..3.
struct Reach {
    std::uint64_t movable = 0;   // bit p: the chip at p may move (p in 1..44)
    std::uint64_t captures = 0;  // bit p: the chip at p lands on another colour
    bool leavesYard = false;     // a six and a free start square: a yard chip may go
    bool yardCaptures = false;   // that move lands on another colour's chip
};

// `track` and `onStart` as the board has them; the match loop passes its
// own copies, which stay in registers where the board's would not.
LUDO_FAST_INLINE Reach reachOf(const Board& b, std::uint64_t track, unsigned onStart, int colour, int value) {
    Reach r;
    std::uint64_t own = b.own[colour];
    std::uint64_t blocked = own | detail::kGuarded[colour][onStart] | kPastGoal;
    std::uint64_t foes = inOwnPositions(track, colour) & ~own;
    // The yard bits lie above every target, so they never move this way.
    r.movable = (~blocked >> value) & own;
    r.captures = (foes >> value) & own;
    // (yard bits + 15) >> 4: 1 when a chip is in the yard.
    std::uint64_t yardAny = ((own >> kYardShift) + 15) >> 4;
    r.leavesYard = ((~blocked >> kStartSquare) & yardAny & (value == 6)) != 0;
    r.yardCaptures = (foes & kStartBit) != 0;
    return r;
}

LUDO_FAST_INLINE Reach reachOf(const Board& b, int colour, int value) {
    return reachOf(b, b.track, b.onStart, colour, value);
}

// Per chip k (bit k), as ThrowMoves has it: for the cross-check and the
// random policy.
struct ChipMoves {
    unsigned movable = 0;
    unsigned captures = 0;  // movable chips only
    std::array<int, kChipsPerColour> target{};
};

inline ChipMoves chipMovesOf(const Board& b, const Reach& r, int colour, int value) {
    ChipMoves m;
    for (int k = 0; k < kChipsPerColour; ++k) {
        int p = b.pos[static_cast<std::size_t>(chipIndex(colour, k))];
        bool can = p == kYard ? r.leavesYard : ((r.movable >> p) & 1u) != 0;
        bool takes = p == kYard ? r.yardCaptures : ((r.captures >> p) & 1u) != 0;
        m.target[k] = moveTarget(p, value);
        m.movable |= static_cast<unsigned>(can) << k;
        m.captures |= static_cast<unsigned>(can && takes) << k;
    }
    return m;
}

// The chip on a colour's target square (a track square another colour holds).
inline int victimAt(const Board& b, int colour, int target) { return b.square[detail::kSquareSlot[colour][target]]; }

// A computer level as the choice reads it, worked out once per seat.
struct Level {
    bool captureAlways = true;  // medium, hard; easy only from its start square
    bool leaveStart = true;     // easy, medium
    bool mostAdvanced = true;   // medium, hard; easy moves the least advanced
    static constexpr Level of(int AIDifficulty) {
        Level l;
        int level = (AIDifficulty == kMedium || AIDifficulty == kHard) ? AIDifficulty : kEasy;
        l.captureAlways = level != kEasy;
        l.leaveStart = level != kHard;
        l.mostAdvanced = level != kEasy;
        return l;
    }
};

// A chosen move: chip k of the colour from one position to another.
struct Decision {
    int k = -1;  // -1: nothing may move
    int from = 0;
    int to = 0;
    bool captures = false;
    ComputerStep step = ComputerStep::None;
};

// The highest k among the chips at the positions of `mask` (not empty).
inline int highestKAt(const Board& b, int colour, std::uint64_t mask) {
    int best = 0;
    for (; mask; mask &= mask - 1) {
        int k = b.chipAt[colour][__builtin_ctzll(mask)];
        best = k > best ? k : best;
    }
    return best;
}

// The computer's choice (the priorities of computer.h). On the board the
// chips of a colour stand on distinct positions, so "most advanced, the
// lower k on a tie" is the highest movable position, and the only ties, in
// the yard, belong to the yard step.
LUDO_FAST_INLINE Decision decide(const Board& b, const Reach& r, int colour, int value, const Level& level) {
    Decision d;
    std::uint64_t movable = r.movable;
    if (!movable && !r.leavesYard) return d;
    bool startMovable = (movable & kStartBit) != 0;
    std::uint64_t capture = level.captureAlways || startMovable ? r.captures & movable : 0;
    // Advance: highest (lowest for easy) movable position; bit 0 and bit 63
    // are never movable, so they stand in for an empty mask.
    int from =
        level.mostAdvanced ? 63 - __builtin_clzll(movable | 1u) : __builtin_ctzll(movable | (std::uint64_t{1} << 63));
    ComputerStep step = ComputerStep::Advance;
    if (level.leaveStart && startMovable) from = kStartSquare, step = ComputerStep::LeaveStart;
    // Mostly one capture at most: its position; of several, the highest k.
    int captureFrom = __builtin_ctzll(capture | (std::uint64_t{1} << 63));
    if (capture & (capture - 1)) [[unlikely]]
        captureFrom = b.pos[static_cast<std::size_t>(chipIndex(colour, highestKAt(b, colour, capture)))];
    if (capture) from = captureFrom, step = ComputerStep::Capture;
    int k = b.chipAt[colour][static_cast<std::size_t>(from & 63)];
    int to = from + value;
    bool takes = ((r.captures >> from) & 1u) != 0;
    if (r.leavesYard) {
        k = detail::kLowestK[b.yard(colour)];
        from = kYard;
        to = kStartSquare;
        takes = r.yardCaptures;
        step = ComputerStep::LeaveYard;
    }
    d.k = k;
    d.from = from;
    d.to = to;
    d.captures = takes;
    d.step = step;
    return d;
}

struct Moved {
    int chip = kNoChip;
    int to = 0;
    int captured = kNoChip;
};

// Chip k of the colour moves from `from` to `to` (a move the rules allow),
// capturing the chip there when `captures`.
// With the board's `track` and `onStart` passed apart, as for reachOf.
LUDO_FAST_INLINE Moved applyOf(Board& b, std::uint64_t& track, unsigned& onStart, int colour, int k, int from, int to,
                               bool captures) {
    Moved m;
    int chip = chipIndex(colour, k);
    m.chip = chip;
    m.to = to;
    std::uint8_t slot = detail::kSquareSlot[colour][to];
    if (captures) {
        int victim = b.square[slot];
        int vc = colourOf(victim);
        b.own[vc] ^= (std::uint64_t{1} << b.pos[static_cast<std::size_t>(victim)]) |
                     std::uint64_t{1} << (kYardShift + chipK(victim));
        b.pos[static_cast<std::size_t>(victim)] = kYard;
        m.captured = victim;  // its square stays taken: by the mover now
    }
    b.pos[static_cast<std::size_t>(chip)] = static_cast<Board::Entry>(to);
    // Its bit at `from` (its yard bit from the yard) goes, its bit at `to`
    // (none in the goal) comes.
    int fromBit = from == kYard ? kYardShift + k : from;
    b.own[colour] ^= (std::uint64_t{1} << fromBit) | ((std::uint64_t{1} << to) & kOwnBits);
    b.chipAt[colour][static_cast<std::size_t>(to)] = static_cast<Board::Entry>(k);
    track = (track & ~detail::kTrackBit[colour][from]) | detail::kTrackBit[colour][to];
    // Only a move from the yard reaches the start square, and only the next
    // move of that chip leaves it: the flag turns on a move from 0 or 1.
    // A branch, not a flag computed from `from`: the next throw's guarded
    // squares read the flags, and computed they chained every throw to the
    // choice of the one before (about 2% of the loop's speed); the branch
    // is predicted and the next throw starts at once.
    if (__builtin_expect(from <= kStartSquare, 0)) onStart ^= 1u << colour;
    b.square[slot] = static_cast<Board::Entry>(chip);
    return m;
}

LUDO_FAST_INLINE Moved applyOf(Board& b, int colour, int k, int from, int to, bool captures) {
    return applyOf(b, b.track, b.onStart, colour, k, from, to, captures);
}

}  // namespace ludo::fast

#undef LUDO_FAST_INLINE

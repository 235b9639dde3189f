#include <gtest/gtest.h>

#include <set>

#include "match/rules/computer.h"
#include "match/rules/random.h"
#include "match/rules/rules.h"
#include "match/rules/simulate.h"

namespace ludo {
namespace {

// Every combination of players, seat anchor and level, over a run of seeds.
template <typename Fn>
void forEachMatch(int seeds, Fn&& fn) {
    for (int players = 2; players <= 4; ++players)
        for (int anchor = 0; anchor < kColours; ++anchor)
            for (int level = kEasy; level <= kHard; ++level)
                for (int seed = 1; seed <= seeds; ++seed) {
                    SimulationConfig c;
                    c.players = players;
                    c.anchorColour = anchor;
                    c.AIDifficulty = {level, level, level, level};
                    c.seed = static_cast<std::uint64_t>(seed * 1000 + players * 10 + anchor);
                    fn(c);
                }
}

// Matches nobody watches run on the packed board; watched ones (an observer)
// on the game's own rule functions. Both must give the stored values.
enum class Path { Packed, GameRules };

std::uint64_t combinedHash(int seeds, SimulationConfig::Hash kind = SimulationConfig::Hash::Positions,
                           Path path = Path::Packed) {
    std::uint64_t h = kFnvOffset;
    const ThrowObserver watch = [](const MatchState&, int) {};
    forEachMatch(seeds, [&](SimulationConfig c) {
        c.hash = kind;
        std::uint64_t m = simulateMatch(c, path == Path::GameRules ? watch : nullptr).hash;
        for (int i = 0; i < 8; ++i) h = fnv1a(h, static_cast<std::uint8_t>(m >> (8 * i)));
    });
    return h;
}

// Any change to the rules, the computer's priorities, the random source or
// the simulation loop changes this value; update it only for an intended
// change of behaviour.
constexpr std::uint64_t kStoredHash = 0xa42d938076dcad55ULL;

TEST(Simulation, MatchesRepeatExactlyForTheirSeeds) {
    std::uint64_t first = combinedHash(10);
    EXPECT_EQ(combinedHash(10), first);
    EXPECT_EQ(first, kStoredHash) << "combined hash now 0x" << std::hex << first;
    std::uint64_t game = combinedHash(10, SimulationConfig::Hash::Positions, Path::GameRules);
    EXPECT_EQ(game, kStoredHash) << "through the game's rules: 0x" << std::hex << game;

    SimulationConfig a;
    a.seed = 1;
    SimulationConfig b = a;
    b.seed = 2;
    EXPECT_NE(simulateMatch(a).hash, simulateMatch(b).hash);
}

// The cheap trace (one word per move) the benchmarks use: stored as well, so
// that it too changes with any change of behaviour.
constexpr std::uint64_t kStoredMovesHash = 0x1b2cb6f11db9e617ULL;

TEST(Simulation, TheMoveTraceHashIsStoredToo) {
    std::uint64_t moves = combinedHash(10, SimulationConfig::Hash::Moves);
    EXPECT_EQ(moves, kStoredMovesHash) << "combined move hash now 0x" << std::hex << moves;
    EXPECT_EQ(combinedHash(10, SimulationConfig::Hash::Moves, Path::GameRules), kStoredMovesHash);
    EXPECT_NE(moves, combinedHash(10));
}

TEST(Simulation, EveryMatchEndsWithAFullRanking) {
    forEachMatch(5, [](const SimulationConfig& c) {
        SimulationResult r = simulateMatch(c);
        SCOPED_TRACE(::testing::Message() << c.players << " players, anchor " << c.anchorColour << ", level "
                                          << c.AIDifficulty[0] << ", seed " << c.seed);
        ASSERT_TRUE(r.finished);
        ASSERT_LT(r.throws, c.maxThrows);
        std::array<int, 4> seats = seatsAgainstComputer(c.players, c.anchorColour);
        ASSERT_EQ(static_cast<int>(r.ranking.size()), c.players);
        std::set<int> seen(r.ranking.begin(), r.ranking.end());
        EXPECT_EQ(seen.size(), r.ranking.size());
        for (int colour : r.ranking) EXPECT_EQ(seats[colour], kPlaying);
        // From the yard to the goal takes a chip at least 1 + 8 moves.
        EXPECT_GE(r.moves, 36 * (c.players - 1));
        EXPECT_GT(r.turns, 0);
    });
}

// At every throw of real matches: chips stay on the board, a track square
// holds at most one chip, the movable chips match the touch check, and the
// computer picks a legal move with the capture the rules find.
TEST(Simulation, RulesHoldAtEveryThrow) {
    int throwsSeen = 0, captures = 0;
    forEachMatch(3, [&](const SimulationConfig& c) {
        simulateMatch(c, [&](const MatchState& s, int value) {
            ++throwsSeen;
            std::array<int, 41> onSquare{};
            for (int chip = 0; chip < kChips; ++chip) {
                int p = s.brikkePos[chip];
                ASSERT_TRUE(isPosition(p));
                int square = globalSquare(colourOf(chip), p);
                if (square) {
                    ASSERT_EQ(++onSquare[square], 1) << "square " << square;
                }
                if (s.GCPlayerStatus[colourOf(chip)] == kNotInMatch) {
                    ASSERT_EQ(p, kYard);
                }
            }
            ASSERT_EQ(s.GCPlayerStatus[s.playerTurn], kPlaying);
            ASSERT_GE(s.playerThrows, 0);
            ASSERT_LE(s.playerThrows, 2);
            for (int k = 0; k < kChipsPerColour; ++k) {
                int chip = chipIndex(s.playerTurn, k);
                ChipCheck check = checkTouchedChip(s.brikkePos, s.playerTurn, chip, value);
                ASSERT_EQ(check.allowed(), s.canMove[k] == chip);
            }
            ComputerChoice choice =
                chooseComputerMove(s.brikkePos, s.canMove, s.playerTurn, value, c.AIDifficulty[s.playerTurn]);
            ASSERT_EQ(choice.hasMove(), anyMovable(s.canMove));
            if (choice.hasMove()) {
                MoveValidation v =
                    validateMove(s.brikkePos, s.playerTurn, choice.brikkeSelected, value, choice.takeChip);
                ASSERT_TRUE(v.ok());
                if (choice.takeChip != kNoChip) ++captures;
            }
        });
    });
    EXPECT_GT(throwsSeen, 10000);
    EXPECT_GT(captures, 100);
}

// The levels differ in strength: over the same seeds, on either seat, the
// hard and medium players beat the easy one clearly.
TEST(Simulation, StrongerLevelsWinMoreOften) {
    struct Case {
        int strong, weak;
    };
    for (Case lv : {Case{kHard, kEasy}, Case{kMedium, kEasy}}) {
        int strongWins = 0, matches = 0;
        for (int seat = 0; seat < 2; ++seat)
            for (int seed = 1; seed <= 150; ++seed) {
                SimulationConfig c;
                c.players = 2;  // red and blue
                c.seed = static_cast<std::uint64_t>(seed);
                int strongColour = seat == 0 ? kRed : kBlue;
                c.AIDifficulty = {lv.weak, lv.weak, lv.weak, lv.weak};
                c.AIDifficulty[strongColour] = lv.strong;
                SimulationResult r = simulateMatch(c);
                ASSERT_TRUE(r.finished) << "seed " << seed;
                ++matches;
                if (r.ranking.front() == strongColour) ++strongWins;
            }
        EXPECT_GT(strongWins * 100, matches * 75)
            << "level " << lv.strong << " won " << strongWins << " of " << matches;
    }
}

TEST(RandomSource, RepeatsForASeedAndStaysInRange) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        std::uint32_t x = a.next();
        EXPECT_EQ(x, b.next());
        if (x != c.next()) differs = true;
    }
    EXPECT_TRUE(differs);

    std::array<int, 6> faces{};
    Random r(5);
    for (int i = 0; i < 60000; ++i) {
        int v = r.die();
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 6);
        ++faces[v - 1];
    }
    for (int f : faces) EXPECT_NEAR(f, 10000, 400);
    for (int n : {1, 3, 4, 40}) {
        for (int i = 0; i < 200; ++i) {
            int v = r.below(n);
            ASSERT_GE(v, 0);
            ASSERT_LT(v, n);
        }
    }
    EXPECT_EQ(r.below(0), 0);
}

// The random policy's draw among one to four movable chips: the same answer
// and the same draws used as below(n), for every count, over many draws
// (a draw of 0 is refused for three, as below refuses it).
TEST(RandomSource, TheChipCountDrawIsBelowWithoutItsDivisions) {
    for (std::uint64_t seed = 1; seed <= 50; ++seed) {
        Random general(seed), chips(seed);
        for (int i = 0; i < 4000; ++i) {
            const int n = 1 + static_cast<int>((seed + static_cast<std::uint64_t>(i)) % 4);
            ASSERT_EQ(chips.belowFour(n), general.below(n)) << "seed " << seed << ", draw " << i << ", n " << n;
        }
        ASSERT_EQ(chips.next(), general.next()) << "the two used different numbers of draws";
    }
}

}  // namespace
}  // namespace ludo

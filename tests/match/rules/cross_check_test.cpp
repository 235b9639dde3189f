// The rules library against the first, scan-based rules (reference_rules.h):
// on positions that real matches reach, every question the turn cycle, the
// touch check and the computer ask gets the same answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "match/rules/computer.h"
#include "match/rules/fast_board.h"
#include "match/rules/fast_match.h"
#include "match/rules/random.h"
#include "match/rules/rules.h"
#include "match/rules/simulate.h"
#include "reference_rules.h"

namespace ludo {
namespace {

struct Seen {
    Positions pos;
    int turn;
};

// Positions met at the throws of whole matches: every level and the random
// policy, two to four colours.
std::vector<Seen> reachablePositions(int wanted) {
    std::vector<Seen> seen;
    seen.reserve(static_cast<std::size_t>(wanted));
    for (std::uint64_t seed = 1; static_cast<int>(seen.size()) < wanted; ++seed) {
        SimulationConfig c;
        c.players = 2 + static_cast<int>(seed % 3);
        c.anchorColour = static_cast<int>(seed / 3 % 4);
        int level = static_cast<int>(seed % 4);  // 0: the random policy
        c.randomPolicy = level == 0;
        c.AIDifficulty = {level, level, level, level};
        c.seed = seed;
        simulateMatch(c, [&](const MatchState& s, int) {
            if (static_cast<int>(seen.size()) < wanted) seen.push_back({s.brikkePos, s.playerTurn});
        });
    }
    return seen;
}

// The Debug build (sanitizers in CI) checks a tenth as many.
#ifdef NDEBUG
constexpr int kPositions = 300000;
#else
constexpr int kPositions = 30000;
#endif

void expectSameAnswers(const Positions& pos, int turn, int value, bool& failed) {
    CanMove canMove = movableChips(pos, turn, value);
    CanMove expected = reference::movableChips(pos, turn, value);
    if (canMove != expected) {
        ADD_FAILURE() << "movableChips differ, turn " << turn << " value " << value;
        failed = true;
        return;
    }
    for (int k = 0; k < kChipsPerColour; ++k) {
        int chip = chipIndex(turn, k);
        ChipCheck a = checkTouchedChip(pos, turn, chip, value);
        ChipCheck b = reference::checkTouchedChip(pos, turn, chip, value);
        int capture = chipToCapture(pos, chip, value);
        if (a.verdict != b.verdict || a.refusal != b.refusal || a.target != b.target || a.takeChip != b.takeChip ||
            capture != reference::chipToCapture(pos, chip, value)) {
            ADD_FAILURE() << "chip " << chip << " differs, turn " << turn << " value " << value;
            failed = true;
        }
    }
    for (int level : {kEasy, kMedium, kHard}) {
        ComputerChoice a = chooseComputerMove(pos, canMove, turn, value, level);
        ComputerChoice b = reference::chooseComputerMove(pos, canMove, turn, value, level);
        if (a.brikkeSelected != b.brikkeSelected || a.takeChip != b.takeChip || a.step != b.step) {
            ADD_FAILURE() << "level " << level << " chooses " << a.brikkeSelected << " not " << b.brikkeSelected
                          << ", turn " << turn << " value " << value;
            failed = true;
        }
    }
}

void printBoard(const Positions& pos) {
    std::string text;
    for (int p : pos) text += std::to_string(p) + " ";
    ADD_FAILURE() << "on the board " << text;
}

TEST(CrossCheck, ReachablePositionsGetTheReferenceAnswers) {
    std::vector<Seen> seen = reachablePositions(kPositions);
    ASSERT_EQ(static_cast<int>(seen.size()), kPositions);
    int failures = 0;
    for (const Seen& s : seen) {
        bool failed = false;
        for (int value = 1; value <= 6; ++value) expectSameAnswers(s.pos, s.turn, value, failed);
        if (failed) {
            printBoard(s.pos);
            ASSERT_LT(++failures, 5);
        }
    }
}

// Boards play never makes (two chips on a square, odd values) and a
// `canMove` that is not the rules' own: answered as the scans answer them.
TEST(CrossCheck, AnyBoardGetsTheReferenceAnswers) {
    Random rng(11);
    for (int round = 0; round < 20000; ++round) {
        Positions pos;
        for (int& p : pos) {
            int draw = rng.below(8);
            p = draw == 0 ? rng.below(60) - 5 : draw < 4 ? rng.below(46) : (draw < 6 ? 0 : 45);
        }
        int turn = rng.below(4);
        int value = rng.below(9) - 1;
        bool failed = false;
        expectSameAnswers(pos, turn, value, failed);
        CanMove anyMove;
        for (int k = 0; k < kChipsPerColour; ++k) anyMove[k] = rng.below(2) ? chipIndex(turn, k) : kCannotMove;
        for (int level : {kEasy, kMedium, kHard, 0}) {
            ComputerChoice a = chooseComputerMove(pos, anyMove, turn, value, level);
            ComputerChoice b = reference::chooseComputerMove(pos, anyMove, turn, value, level);
            if (a.brikkeSelected != b.brikkeSelected || a.takeChip != b.takeChip || a.step != b.step) {
                ADD_FAILURE() << "level " << level << " with a given canMove, turn " << turn << " value " << value;
                failed = true;
            }
        }
        if (failed) {
            printBoard(pos);
            return;
        }
    }
}

// The occupancy that applyMove keeps in step equals one built afresh, move
// after move, captures included.
TEST(CrossCheck, KeptOccupancyEqualsARebuiltOne) {
    Random rng(5);
    for (int match = 0; match < 200; ++match) {
        MatchState s;
        s.GCPlayerStatus = {kPlaying, kPlaying, kPlaying, kPlaying};
        s.players = 4;
        BoardIndex index(s.brikkePos);
        for (int t = 0; t < 400 && !s.gameOver; ++t) {
            int value = rng.die();
            if (canMoveChips(s, index, value)) {
                std::vector<int> movable;
                for (int entry : s.canMove)
                    if (entry != kCannotMove) movable.push_back(entry);
                s.brikkeSelected = movable[static_cast<std::size_t>(rng.below(static_cast<int>(movable.size())))];
                s.takeChip = chipToCapture(s.brikkePos, s.brikkeSelected, value);
                applyMove(s, index, value);
                ASSERT_EQ(index, BoardIndex(s.brikkePos)) << "match " << match << " throw " << t;
            }
            nextPlayer(s, index, value);
        }
    }
}

// The packed kernel of the simulation (fast_board.h) on the same reachable
// positions: movable chips, targets, victims and the choice at every level
// (0 and 4 play as easy), as the reference rules give them.
TEST(CrossCheck, PackedKernelGetsTheReferenceAnswers) {
    std::vector<Seen> seen = reachablePositions(kPositions);
    int failures = 0;
    std::array<fast::Level, 5> levels;
    for (int level = 0; level < 5; ++level) levels[level] = fast::Level::of(level);
    for (const Seen& s : seen) {
        fast::Board b = fast::Board::from(s.pos);
        bool failed = false;
        for (int value = 1; value <= 6 && !failed; ++value) {
            fast::Reach reach = fast::reachOf(b, s.turn, value);
            fast::ChipMoves chips = fast::chipMovesOf(b, reach, s.turn, value);
            CanMove canMove = reference::movableChips(s.pos, s.turn, value);
            for (int k = 0; k < kChipsPerColour; ++k) {
                int chip = chipIndex(s.turn, k);
                bool movable = (chips.movable >> k) & 1u;
                if (movable != (canMove[k] == chip)) {
                    ADD_FAILURE() << "chip " << chip << " movable " << movable << ", value " << value;
                    failed = true;
                    continue;
                }
                if (!movable) continue;
                ChipCheck check = reference::checkTouchedChip(s.pos, s.turn, chip, value);
                int victim = (chips.captures >> k) & 1u ? fast::victimAt(b, s.turn, chips.target[k]) : kNoChip;
                if (chips.target[k] != check.target || victim != check.takeChip ||
                    victim != reference::chipToCapture(s.pos, chip, value)) {
                    ADD_FAILURE() << "chip " << chip << " goes to " << chips.target[k] << " taking " << victim
                                  << ", value " << value;
                    failed = true;
                }
            }
            for (int level = 0; level < 5; ++level) {
                fast::Decision d = fast::decide(b, reach, s.turn, value, levels[level]);
                ComputerChoice want = reference::chooseComputerMove(s.pos, canMove, s.turn, value, level);
                int chip = d.k < 0 ? kNoChip : chipIndex(s.turn, d.k);
                int take = d.k >= 0 && d.captures ? fast::victimAt(b, s.turn, d.to) : kNoChip;
                bool sameMove = d.k < 0 || (d.from == s.pos[chip] && d.to == moveTarget(d.from, value));
                if (chip != want.brikkeSelected || take != want.takeChip || d.step != want.step || !sameMove) {
                    ADD_FAILURE() << "level " << level << " chooses " << chip << " not " << want.brikkeSelected
                                  << ", value " << value;
                    failed = true;
                }
            }
        }
        if (failed) {
            printBoard(s.pos);
            ASSERT_LT(++failures, 5);
        }
    }
}

// Matches played by the rules' functions, with the packed board kept in step
// by its own moves beside them: the same move at every throw, and a board
// equal to one packed afresh from the positions after each move.
TEST(CrossCheck, PackedBoardFollowsTheRulesMoveByMove) {
    Random rng(7);
    for (int match = 0; match < 300; ++match) {
        int level = kEasy + match % 3;
        fast::Level packedLevel = fast::Level::of(level);
        MatchState s;
        s.GCPlayerStatus = {kPlaying, kPlaying, kPlaying, kPlaying};
        s.players = 4;
        s.playerTurn = match % 4;
        BoardIndex index(s.brikkePos);
        fast::Board b = fast::Board::from(s.brikkePos);
        for (int t = 0; t < 3000 && !s.gameOver; ++t) {
            int value = rng.die();
            int c = s.playerTurn;
            fast::Decision d = fast::decide(b, fast::reachOf(b, c, value), c, value, packedLevel);
            if (canMoveChips(s, index, value)) {
                ComputerChoice choice = chooseComputerMove(s.brikkePos, s.canMove, c, value, level);
                ASSERT_EQ(chipIndex(c, d.k), choice.brikkeSelected) << "match " << match << " throw " << t;
                s.brikkeSelected = choice.brikkeSelected;
                s.takeChip = choice.takeChip;
                AppliedMove move = applyMove(s, index, value);
                fast::Moved m = fast::applyOf(b, c, d.k, d.from, d.to, d.captures);
                ASSERT_EQ(m.to, move.to);
                ASSERT_EQ(m.captured, move.captured);
                ASSERT_TRUE(b.sameBoard(fast::Board::from(s.brikkePos))) << "match " << match << " throw " << t;
            } else {
                ASSERT_EQ(d.k, -1);
            }
            nextPlayer(s, index, value);
        }
        ASSERT_TRUE(s.gameOver) << "match " << match;
    }
}

// Whole matches: the packed kernel and the turn-cycle loop (which runs when
// the throws are observed) give the same result for every seat set, level,
// policy and hash, including settings play never uses (no colour, five
// colours, an unknown level, a throw limit that cuts the match short).
TEST(CrossCheck, PackedMatchesEqualTheTurnCycleLoop) {
    auto observed = [](const MatchState&, int) {};
    int compared = 0;
    for (int players = 0; players <= 5; ++players)
        for (int anchor = -1; anchor <= 4; ++anchor)
            for (int level = 0; level <= 4; ++level)
                for (int seed = 1; seed <= 12; ++seed) {
                    SimulationConfig c;
                    c.players = players;
                    c.anchorColour = anchor;
                    c.randomPolicy = seed % 4 == 0;
                    c.AIDifficulty = {level, (level + seed) % 5, level, (level + 2 * seed) % 5};
                    c.hash = seed % 2 ? SimulationConfig::Hash::Moves : SimulationConfig::Hash::Positions;
                    c.maxThrows = seed % 5 == 0 ? 150 : 4000;
                    c.seed = static_cast<std::uint64_t>(seed * 7919 + players * 31 + anchor + 1);
                    SimulationResult a = simulatePackedMatch(c);
                    SimulationResult w = simulateMatch(c, observed);
                    ++compared;
                    ASSERT_EQ(a.hash, w.hash)
                        << players << " players, anchor " << anchor << ", level " << level << ", seed " << seed;
                    ASSERT_EQ(a.throws, w.throws);
                    ASSERT_EQ(a.turns, w.turns);
                    ASSERT_EQ(a.moves, w.moves);
                    ASSERT_EQ(a.captures, w.captures);
                    ASSERT_EQ(a.finished, w.finished);
                    ASSERT_TRUE(std::equal(a.ranking.begin(), a.ranking.end(), w.ranking.begin(), w.ranking.end()));
                }
    EXPECT_EQ(compared, 6 * 6 * 5 * 12);
}

}  // namespace
}  // namespace ludo

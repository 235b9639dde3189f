// The rules library against the first, scan-based rules (reference_rules.h):
// on positions that real matches reach, every question the turn cycle, the
// touch check and the computer ask gets the same answer.
#include <gtest/gtest.h>

#include <vector>

#include "match/rules/computer.h"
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
        if (a.verdict != b.verdict || a.refusal != b.refusal || a.target != b.target ||
            a.takeChip != b.takeChip || capture != reference::chipToCapture(pos, chip, value)) {
            ADD_FAILURE() << "chip " << chip << " differs, turn " << turn << " value " << value;
            failed = true;
        }
    }
    for (int level : {kEasy, kMedium, kHard}) {
        ComputerChoice a = chooseComputerMove(pos, canMove, turn, value, level);
        ComputerChoice b = reference::chooseComputerMove(pos, canMove, turn, value, level);
        if (a.brikkeSelected != b.brikkeSelected || a.takeChip != b.takeChip || a.step != b.step) {
            ADD_FAILURE() << "level " << level << " chooses " << a.brikkeSelected << " not "
                          << b.brikkeSelected << ", turn " << turn << " value " << value;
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
        for (int k = 0; k < kChipsPerColour; ++k)
            anyMove[k] = rng.below(2) ? chipIndex(turn, k) : kCannotMove;
        for (int level : {kEasy, kMedium, kHard, 0}) {
            ComputerChoice a = chooseComputerMove(pos, anyMove, turn, value, level);
            ComputerChoice b = reference::chooseComputerMove(pos, anyMove, turn, value, level);
            if (a.brikkeSelected != b.brikkeSelected || a.takeChip != b.takeChip ||
                a.step != b.step) {
                ADD_FAILURE() << "level " << level << " with a given canMove, turn " << turn
                              << " value " << value;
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

}  // namespace
}  // namespace ludo

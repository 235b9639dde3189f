/*
 * Pins down which moves the rules allow, refuse or ignore, and which chip each move captures.
 * Hand-made boards with known answers go through the touch check, the movable-chips scan and the
 * capture lookup, and random boards then test that these three still agree where no answer was
 * worked out by hand. The last test hands complete moves, claimed capture included, to the
 * validator. A position is counted from the chip's own colour: 0 is the yard, 1 the start square,
 * 41 to 44 the home column and 45 the goal. Each colour's track begins ten squares after the
 * previous one's.
 */
#include <gtest/gtest.h>

#include "match/rules/random.h"
#include "match/rules/rules.h"
#include "positions.h"

namespace ludo {
namespace {

using test::At;
using test::board;
using Verdict = ChipCheck::Verdict;

struct TouchCase {
    const char* name;
    Positions pos;
    int turn;
    int chip;
    int value;
    Verdict verdict;
    Refusal refusal;
    // For a refused or ignored touch the table's 0 here is a filler that the test never compares.
    int target;    // when allowed
    int takeChip;  // when allowed
};

class TouchedChip : public ::testing::TestWithParam<TouchCase> {};

// The touch check and the movable-chips scan must agree on every case: the
// computer and the pulse use one, the human's touch the other.
TEST_P(TouchedChip, CheckAndMovableChipsAgree) {
    const TouchCase& c = GetParam();
    ChipCheck check = checkTouchedChip(c.pos, c.turn, c.chip, c.value);
    EXPECT_EQ(check.verdict, c.verdict);
    EXPECT_EQ(check.refusal, c.refusal);
    if (c.verdict == Verdict::Allowed) {
        EXPECT_EQ(check.target, c.target);
        EXPECT_EQ(check.takeChip, c.takeChip);
        // chipToCapture is given neither the turn nor a verdict, so its answer is compared only
        // where the touch check allows the move.
        EXPECT_EQ(chipToCapture(c.pos, c.chip, c.value), c.takeChip);
    } else {
        // Refused and ignored touches must both come back without a victim, even when another
        // colour's chip stands on the square, as in ChipOnItsStartIsSafe.
        EXPECT_EQ(check.takeChip, kNoChip);
    }
    CanMove canMove = movableChips(c.pos, c.turn, c.value);
    // Ignored counts as not movable too: with red in turn the scan lists no blue chip, whatever
    // that chip could do.
    EXPECT_EQ(isMovable(canMove, c.chip), c.verdict == Verdict::Allowed);
}

// Chips are numbered four to a colour: red 0 to 3, blue 4 to 7, yellow 8 to 11, green 12 to 15. A
// takeChip of 0 is therefore a real victim, red's first chip, and not "none". Home entry at 35 + 6
// = 41 must not wrap round to square 1, where the own chip stands. NoThrowIgnored uses a chip in
// the goal to show that a missing throw is noticed before AlreadyHome is considered.
const TouchCase kTouchCases[] = {
    {"ExactCountIntoGoal", board({{kRed, 0, 40}}), kRed, 0, 5, Verdict::Allowed, Refusal::None, 45, kNoChip},
    {"PastTheGoal", board({{kRed, 0, 40}}), kRed, 0, 6, Verdict::Refused, Refusal::ExactMoves, 0, kNoChip},
    {"LastHomeSquareNeedsOne", board({{kRed, 0, 44}}), kRed, 0, 1, Verdict::Allowed, Refusal::None, 45, kNoChip},
    {"LastHomeSquareWithTwo", board({{kRed, 0, 44}}), kRed, 0, 2, Verdict::Refused, Refusal::ExactMoves, 0, kNoChip},
    {"AlreadyInGoal", board({{kRed, 0, 45}}), kRed, 0, 1, Verdict::Refused, Refusal::AlreadyHome, 0, kNoChip},
    {"GoalHoldsManyChips", board({{kRed, 0, 45}, {kRed, 1, 45}, {kRed, 2, 42}}), kRed, 2, 3, Verdict::Allowed,
     Refusal::None, 45, kNoChip},
    {"OwnChipBlocksHomeSquare", board({{kRed, 0, 41}, {kRed, 1, 43}}), kRed, 0, 2, Verdict::Refused,
     Refusal::ChipAlready, 0, kNoChip},
    {"OwnChipDoesNotBlockPastIt", board({{kRed, 0, 41}, {kRed, 1, 43}}), kRed, 0, 3, Verdict::Allowed, Refusal::None,
     44, kNoChip},
    {"OwnChipBlocksTrackSquare", board({{kRed, 0, 10}, {kRed, 1, 14}}), kRed, 0, 4, Verdict::Refused,
     Refusal::ChipAlready, 0, kNoChip},
    {"YardNeedsSix", board({}), kRed, 0, 5, Verdict::Refused, Refusal::MustHave6, 0, kNoChip},
    {"YardWithSixLandsOnStart", board({}), kBlue, 5, 6, Verdict::Allowed, Refusal::None, 1, kNoChip},
    {"YardBlockedByOwnChipOnStart", board({{kRed, 1, 1}}), kRed, 0, 6, Verdict::Refused, Refusal::ChipAlready, 0,
     kNoChip},
    {"OwnChipOnStartDoesNotBlockHomeEntry", board({{kRed, 0, 1}, {kRed, 1, 35}}), kRed, 1, 6, Verdict::Allowed,
     Refusal::None, 41, kNoChip},
    // Blue at its local 1 stands on global 11, red's local 11.
    {"ChipOnItsStartIsSafe", board({{kBlue, 0, 1}, {kRed, 0, 8}}), kRed, 0, 3, Verdict::Refused, Refusal::SafePos, 0,
     kNoChip},
    // Red at local 1 is global 1 = blue's local 31.
    {"SafeAcrossTheTrackWrap", board({{kRed, 2, 1}, {kBlue, 1, 30}}), kBlue, 5, 1, Verdict::Refused, Refusal::SafePos,
     0, kNoChip},
    // A red chip on blue's start square is not protected there.
    {"CaptureOnAnotherColoursStart", board({{kRed, 0, 11}}), kBlue, 4, 6, Verdict::Allowed, Refusal::None, 1, 0},
    // Yellow local 31 = global 11 (blue's start), red 9 + 2 = global 11.
    {"CaptureOfVisitorOnThirdColoursStart", board({{kYellow, 0, 31}, {kRed, 0, 9}}), kRed, 0, 2, Verdict::Allowed,
     Refusal::None, 11, 8},
    // Green local 20 = global 10.
    {"CaptureOnTrack", board({{kGreen, 0, 20}, {kRed, 0, 7}}), kRed, 0, 3, Verdict::Allowed, Refusal::None, 10, 12},
    // Home columns never clash with other colours.
    {"HomeColumnsAreSeparate", board({{kBlue, 0, 41}, {kRed, 0, 38}}), kRed, 0, 3, Verdict::Allowed, Refusal::None, 41,
     kNoChip},
    {"OtherColourChipIgnored", board({{kBlue, 0, 5}}), kRed, 4, 3, Verdict::Ignored, Refusal::None, 0, kNoChip},
    {"NoThrowIgnored", board({{kRed, 0, 45}}), kRed, 0, 0, Verdict::Ignored, Refusal::None, 0, kNoChip},
    {"NotAChipIgnored", board({}), kRed, kNoChip, 6, Verdict::Ignored, Refusal::None, 0, kNoChip},
};

// The case name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rules, TouchedChip, ::testing::ValuesIn(kTouchCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RefusalKeys, MatchThePopupKeys) {
    EXPECT_EQ(refusalKey(Refusal::AlreadyHome), "ALREADYHOME");
    EXPECT_EQ(refusalKey(Refusal::ExactMoves), "EXACTMOVES");
    EXPECT_EQ(refusalKey(Refusal::MustHave6), "MUSTHAVE6");
    EXPECT_EQ(refusalKey(Refusal::ChipAlready), "CHIPALREADY");
    EXPECT_EQ(refusalKey(Refusal::SafePos), "SAFEPOS");
    EXPECT_EQ(refusalKey(Refusal::None), "");
    EXPECT_EQ(kMatchSheet, "LUDO");
    ChipCheck c = checkTouchedChip(board({}), kRed, 0, 4);
    EXPECT_EQ(c.messageKey(), "MUSTHAVE6");
}

TEST(MovableChips, FillsIndicesOfTheColourInTurn) {
    // Blue: yard chip blocked by the chip on the start square, chip on start
    // free, chip at 35 into the home column, chip in the goal.
    Positions pos = board({{kBlue, 1, 1}, {kBlue, 2, 35}, {kBlue, 3, 45}});
    // Slot k holds the chip's own index, or 100 when it cannot move. Chip 4 would land on chip 5
    // at square 1, while chip 5 goes to 7 and chip 6 to 41.
    EXPECT_EQ(movableChips(pos, kBlue, 6), (CanMove{100, 5, 6, 100}));
    // The same answer for another reason: chip 4 now lacks its six, and chip 6 stops at 40, the
    // last track square.
    EXPECT_EQ(movableChips(pos, kBlue, 5), (CanMove{100, 5, 6, 100}));
    EXPECT_EQ(movableChips(pos, kBlue, 0), (CanMove{100, 100, 100, 100}));
    EXPECT_EQ(movableChips(pos, kRed, 5), (CanMove{100, 100, 100, 100}));

    MatchState s;
    s.brikkePos = pos;
    s.playerTurn = kBlue;
    // Reads the board and the colour in turn from the state, and leaves the scan's result in
    // s.canMove.
    EXPECT_TRUE(canMoveChips(s, 6));
    EXPECT_EQ(s.canMove, (CanMove{100, 5, 6, 100}));
    s.brikkePos = board({{kBlue, 0, 44}});
    // 44 + 3 overshoots the goal and the other three need a six. The entries 5 and 6 from the call
    // before must be overwritten, which the next check proves.
    EXPECT_FALSE(canMoveChips(s, 3));
    EXPECT_FALSE(anyMovable(s.canMove));
}

// On any board, reachable or not, both scans give the same answer and the
// capture found by the check is the one chipToCapture reports.
TEST(MovableChips, AgreesWithTouchCheckOnRandomBoards) {
    // A fixed seed repeats the same boards on every run, so a reported round can be replayed.
    Random rng(7);
    for (int round = 0; round < 5000; ++round) {
        Positions pos;
        // About a third of the chips fall anywhere from 0 to 45; the rest split evenly between
        // yard and goal, which keeps start squares and finished chips in frequent play. Chips may
        // share a square.
        for (int& p : pos) p = rng.below(3) == 0 ? rng.below(46) : (rng.below(2) ? 0 : 45);
        int turn = rng.below(4);
        int value = rng.die();
        CanMove canMove = movableChips(pos, turn, value);
        for (int k = 0; k < 4; ++k) {
            int chip = chipIndex(turn, k);
            ChipCheck check = checkTouchedChip(pos, turn, chip, value);
            // Comparing with the chip's index, not just with "movable", also catches an entry in
            // the wrong slot.
            ASSERT_EQ(check.allowed(), canMove[k] == chip) << "round " << round << " chip " << chip;
            if (check.allowed()) {
                ASSERT_EQ(check.takeChip, chipToCapture(pos, chip, value));
            }
        }
    }
}

TEST(ValidateMove, AcceptsOnlyTheRulesOwnMove) {
    // Red 7 + 3 lands on green's chip at global 10; red 1 + 6 onto its own chip at 7.
    Positions pos = board({{kGreen, 0, 20}, {kRed, 0, 7}, {kRed, 1, 1}});
    // Names here are only printed on failure, so unlike the parameterized cases they may contain
    // spaces.
    struct Case {
        const char* name;
        int turn, chip, value, takeChip;
        MoveFault fault;
    };
    // Each faulty row breaks one thing. "other colour" repeats the legal capture with only the
    // turn changed, and the WrongCapture rows are legal moves whose claimed victim differs from
    // the one the rules find, be it missing, extra or an own chip.
    const Case cases[] = {
        {"legal capture", kRed, 0, 3, 12, MoveFault::None},
        {"legal plain move", kRed, 1, 2, kNoChip, MoveFault::None},
        {"capture left out", kRed, 0, 3, kNoChip, MoveFault::WrongCapture},
        {"capture invented", kRed, 1, 2, 12, MoveFault::WrongCapture},
        {"own chip claimed", kRed, 0, 3, 1, MoveFault::WrongCapture},
        {"value 0", kRed, 0, 0, kNoChip, MoveFault::NotAThrow},
        {"value 7", kRed, 0, 7, kNoChip, MoveFault::NotAThrow},
        {"chip 16", kRed, 16, 3, kNoChip, MoveFault::NoSuchChip},
        {"chip -1", kRed, -1, 3, kNoChip, MoveFault::NoSuchChip},
        {"no chip", kRed, kNoChip, 3, kNoChip, MoveFault::NoSuchChip},
        {"other colour", kBlue, 0, 3, 12, MoveFault::NotInTurn},
        {"yard without six", kRed, 2, 3, kNoChip, MoveFault::Refused},
        {"onto own chip", kRed, 1, 6, kNoChip, MoveFault::Refused},
    };
    for (const Case& c : cases) {
        MoveValidation v = validateMove(pos, c.turn, c.chip, c.value, c.takeChip);
        EXPECT_EQ(v.fault, c.fault) << c.name;
        EXPECT_EQ(v.ok(), c.fault == MoveFault::None) << c.name;
    }
    // The result also carries the touch check, so the landing square is at hand: 7 + 3 = 10.
    EXPECT_EQ(validateMove(pos, kRed, 0, 3, 12).check.target, 10);
}

}  // namespace
}  // namespace ludo

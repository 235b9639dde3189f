#include <gtest/gtest.h>

#include "match/rules/computer.h"
#include "match/rules/rules.h"
#include "positions.h"

namespace ludo {
namespace {

using test::board;

struct ChoiceCase {
    const char* name;
    Positions pos;
    int turn;
    int value;
    int level;
    int chip;
    int takeChip;
    ComputerStep step;
};

class ComputerChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ComputerChoiceTest, PicksByTheLevelsPriorities) {
    const ChoiceCase& c = GetParam();
    CanMove canMove = movableChips(c.pos, c.turn, c.value);
    ComputerChoice choice = chooseComputerMove(c.pos, canMove, c.turn, c.value, c.level);
    EXPECT_EQ(choice.brikkeSelected, c.chip);
    EXPECT_EQ(choice.takeChip, c.takeChip);
    EXPECT_EQ(choice.step, c.step);
    if (choice.hasMove()) {
        // Whatever step chose it, the move is one a human could make too.
        ChipCheck check = checkTouchedChip(c.pos, c.turn, choice.brikkeSelected, c.value);
        EXPECT_TRUE(check.allowed());
        EXPECT_EQ(check.takeChip, choice.takeChip);
    }
}

constexpr int B0 = 4, Y0 = 8;  // first blue and yellow chips

// Boards used by several levels.
// Red at 10 (k0) can capture blue at global 13 with a 3; red at 30 (k1) cannot.
const Positions kOneCapture = board({{kRed, 0, 10}, {kRed, 1, 30}, {kBlue, 0, 3}});
// Red k0 at 10 -> blue at 13; red k2 at 20 -> yellow at 23 (yellow local 3).
const Positions kTwoCaptures = board({{kRed, 0, 10}, {kRed, 2, 20}, {kBlue, 0, 3}, {kYellow, 0, 3}});
// Red k0 on its start square, k1 at 10 can capture blue at 13.
const Positions kStartAndCapture = board({{kRed, 0, 1}, {kRed, 1, 10}, {kBlue, 0, 3}});
// Red k0 on its start but blocked (k1 at 4 with a 3); k2 at 10 could capture.
const Positions kStartBlocked = board({{kRed, 0, 1}, {kRed, 1, 4}, {kRed, 2, 10}, {kBlue, 0, 3}});
// Red k0 on its start, k1 at 30, no capture anywhere.
const Positions kStartAndAhead = board({{kRed, 0, 1}, {kRed, 1, 30}});
// Red k0 on its start, k1 at 38 (a 3 takes it into the home column).
const Positions kStartAndNearHome = board({{kRed, 0, 1}, {kRed, 1, 38}});
// Blue leaves its yard onto global 11 where a red chip stands (red local 11).
const Positions kVisitorOnBlueStart = board({{kRed, 0, 11}, {kBlue, 1, 20}});

const ChoiceCase kCases[] = {
    {"EasyLeavesYardWithCapture", kVisitorOnBlueStart, kBlue, 6, kEasy, B0, 0, ComputerStep::LeaveYard},
    {"MediumLeavesYardWithCapture", kVisitorOnBlueStart, kBlue, 6, kMedium, B0, 0, ComputerStep::LeaveYard},
    {"HardLeavesYardWithCapture", kVisitorOnBlueStart, kBlue, 6, kHard, B0, 0, ComputerStep::LeaveYard},
    // Leaving the yard comes before a capture (blue 20 + 6 would land on green 6, global 36).
    {"HardYardBeforeOtherMoves", board({{kBlue, 1, 20}, {kGreen, 0, 6}}), kBlue, 6, kHard, B0, kNoChip,
     ComputerStep::LeaveYard},
    // Yard chip blocked by the own chip on the start square: the next step decides.
    {"MediumYardBlockedLeavesStart", board({{kRed, 1, 1}}), kRed, 6, kMedium, 1, kNoChip, ComputerStep::LeaveStart},

    {"MediumPrefersCapture", kOneCapture, kRed, 3, kMedium, 0, B0, ComputerStep::Capture},
    {"HardPrefersCapture", kOneCapture, kRed, 3, kHard, 0, B0, ComputerStep::Capture},
    {"MediumHighestKCaptures", kTwoCaptures, kRed, 3, kMedium, 2, Y0, ComputerStep::Capture},
    {"HardHighestKCaptures", kTwoCaptures, kRed, 3, kHard, 2, Y0, ComputerStep::Capture},
    {"MediumCaptureBeforeStart", kStartAndCapture, kRed, 3, kMedium, 1, B0, ComputerStep::Capture},

    // Easy without a movable chip on its start square ignores captures.
    {"EasyNoStartNoCaptureSearch", kOneCapture, kRed, 3, kEasy, 0, B0, ComputerStep::Advance},
    {"EasyLeastAdvancedWithoutCapture", board({{kRed, 0, 10}, {kRed, 1, 5}, {kBlue, 0, 3}}), kRed, 3, kEasy, 1, kNoChip,
     ComputerStep::Advance},
    // ... and captures when its least advanced move happens to land on a chip (blue 38 = global 8).
    {"EasyCapturesByChance", board({{kRed, 0, 5}, {kRed, 1, 20}, {kBlue, 0, 38}}), kRed, 3, kEasy, 0, B0,
     ComputerStep::Advance},
    {"EasyBlockedStartNoCaptureSearch", kStartBlocked, kRed, 3, kEasy, 1, kNoChip, ComputerStep::Advance},
    // Easy with a movable chip on its start square looks for a capture first ...
    {"EasyStartEnablesCapture", kStartAndCapture, kRed, 3, kEasy, 1, B0, ComputerStep::Capture},
    // ... and otherwise moves the chip off its start square.
    {"EasyLeavesStart", kStartAndAhead, kRed, 3, kEasy, 0, kNoChip, ComputerStep::LeaveStart},

    {"MediumLeavesStartBeforeAdvancing", kStartAndAhead, kRed, 3, kMedium, 0, kNoChip, ComputerStep::LeaveStart},
    {"HardMovesMostAdvanced", kStartAndNearHome, kRed, 3, kHard, 1, kNoChip, ComputerStep::Advance},
    {"MediumMostAdvanced", board({{kGreen, 0, 12}, {kGreen, 1, 30}, {kGreen, 2, 42}}), kGreen, 2, kMedium, 14, kNoChip,
     ComputerStep::Advance},
    {"HardSkipsBlockedMostAdvanced", board({{kGreen, 0, 12}, {kGreen, 1, 30}, {kGreen, 2, 43}}), kGreen, 3, kHard, 13,
     kNoChip, ComputerStep::Advance},
    {"NothingMovable", board({{kRed, 0, 44}}), kRed, 3, kHard, kNoChip, kNoChip, ComputerStep::None},
    {"UnknownLevelPlaysEasy", kStartBlocked, kRed, 3, 7, 1, kNoChip, ComputerStep::Advance},
    {"MediumOnBlockedStartCaptures", kStartBlocked, kRed, 3, kMedium, 2, B0, ComputerStep::Capture},
};

INSTANTIATE_TEST_SUITE_P(Levels, ComputerChoiceTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A chip left as movable in canMove but blocked on the board is the
// caller's fault; the choice follows canMove (the state 95 contract).
TEST(ComputerChoice, FollowsCanMove) {
    Positions pos = kStartAndAhead;
    CanMove onlySecond{kCannotMove, 1, kCannotMove, kCannotMove};
    ComputerChoice c = chooseComputerMove(pos, onlySecond, kRed, 3, kMedium);
    EXPECT_EQ(c.brikkeSelected, 1);
    EXPECT_EQ(c.step, ComputerStep::Advance);
}

}  // namespace
}  // namespace ludo

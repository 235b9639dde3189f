/*
 * Plays single throws on hand-built boards and checks what a move does to the board, who throws
 * next and how finishers are ranked. match seats the colours and board places the chips; play then
 * takes one MatchState through canMoveChips, checkTouchedChip, applyMove and nextPlayer in that
 * order, and finish uses play to bring a colour home. Where one step is under test it is called
 * directly, with fields such as brikkeSelected, takeChip or playerThrows set by hand first. The
 * state carries over between the throws of a test, so their order matters.
 */
#include <gtest/gtest.h>

#include <vector>

#include "match/rules/rules.h"
#include "positions.h"

namespace ludo {
namespace {

using test::board;

// A match of the given colours, `players` set to match.
MatchState match(std::array<int, 4> status, int turn, Positions pos = {}) {
    MatchState s;
    s.GCPlayerStatus = status;
    // Statuses are 0 not in the match, 1 playing and 2 finished. Finished colours are not counted,
    // so {1, 0, 2, 1} gives two players.
    for (int st : status)
        if (st == kPlaying) ++s.players;
    s.playerTurn = turn;
    s.brikkePos = pos;
    return s;
}

// One throw of the turn cycle with a chosen chip (or none): the steps the
// game component runs between states 95 and 101.
TurnPass play(MatchState& s, int value, int chip = kNoChip) {
    if (canMoveChips(s, value) && chip != kNoChip) {
        ChipCheck check = checkTouchedChip(s.brikkePos, s.playerTurn, chip, value);
        EXPECT_TRUE(check.allowed()) << "chip " << chip << " value " << value;
        s.brikkeSelected = chip;
        // applyMove captures the chip named in takeChip, so the result of the check must be
        // carried over before it runs.
        s.takeChip = check.takeChip;
        applyMove(s, value);
    }
    return nextPlayer(s, value);
}

TEST(ApplyMove, MovesCapturesAndClearsSentinels) {
    // Chip 6 is blue's k = 2, since each colour has four chips in a row: 1 * 4 + 2. Red moves 7 +
    // 3 = 10 onto its square.
    MatchState s = match({1, 1, 0, 0}, kRed, board({{kRed, 0, 7}, {kBlue, 2, 40}}));
    s.brikkeSelected = 0;
    s.takeChip = 6;  // blue 40 = global 10
    AppliedMove m = applyMove(s, 3);
    EXPECT_TRUE(m.applied);
    EXPECT_EQ(m.from, 7);
    EXPECT_EQ(m.to, 10);
    EXPECT_EQ(m.captured, 6);
    EXPECT_EQ(s.brikkePos[0], 10);
    EXPECT_EQ(s.brikkePos[6], 0);
    EXPECT_EQ(s.brikkeSelected, kNoChip);
    EXPECT_EQ(s.takeChip, kNoChip);
    EXPECT_EQ(s.playerThrows, 0);

    s.brikkeSelected = 1;  // from the yard to the start square whatever the value
    EXPECT_EQ(applyMove(s, 6).to, 1);
    EXPECT_EQ(s.brikkePos[1], 1);
}

TEST(ApplyMove, ReachingTheGoalUsesUpTheTries) {
    MatchState s = match({1, 1, 0, 0}, kRed, board({{kRed, 0, 42}}));
    // One try is used. Reaching the goal at 42 + 3 = 45 raises this to 2, so nextPlayer does not
    // hand a further try to a colour whose chips are now all in yard and goal.
    s.playerThrows = 1;
    s.brikkeSelected = 0;
    AppliedMove m = applyMove(s, 3);
    EXPECT_TRUE(m.reachedGoal);
    EXPECT_EQ(s.brikkePos[0], 45);
    EXPECT_EQ(s.playerThrows, 2);
}

TEST(ApplyMove, RejectsWhatCannotBeAMove) {
    struct Case {
        const char* name;
        int chip, takeChip, value;
    };
    const Case cases[] = {
        {"no selection", kNoChip, 3, 4},
        {"selection out of range", 16, kNoChip, 4},
        {"past the goal", 0, kNoChip, 6},
        {"no throw", 0, kNoChip, 0},
    };
    // A rejected move leaves the board alone but still clears both selections, so a stale chip
    // cannot carry over into the next throw. From 42 a 6 would reach 48, past the goal at 45.
    for (const Case& c : cases) {
        MatchState s = match({1, 1, 0, 0}, kRed, board({{kRed, 0, 42}, {kBlue, 3, 9}}));
        Positions before = s.brikkePos;
        s.brikkeSelected = c.chip;
        s.takeChip = c.takeChip;
        EXPECT_FALSE(applyMove(s, c.value).applied) << c.name;
        EXPECT_EQ(s.brikkePos, before) << c.name;
        EXPECT_EQ(s.brikkeSelected, kNoChip) << c.name;
        EXPECT_EQ(s.takeChip, kNoChip) << c.name;
    }
}

TEST(NextPlayer, ThreeTriesWhileNoChipIsOut) {
    MatchState s = match({1, 1, 0, 0}, kRed);
    // playerThrows counts the tries already used: at 0 and 1 another try follows, and at 2 the
    // turn passes and the count goes back to 0.
    EXPECT_EQ(play(s, 3).outcome, TurnOutcome::TryAgain);
    EXPECT_EQ(s.playerThrows, 1);
    EXPECT_EQ(play(s, 5).outcome, TurnOutcome::TryAgain);
    EXPECT_EQ(s.playerThrows, 2);
    EXPECT_EQ(play(s, 1).outcome, TurnOutcome::Passed);
    EXPECT_EQ(s.playerTurn, kBlue);
    EXPECT_EQ(s.playerThrows, 0);
}

TEST(NextPlayer, SixOnATryBringsAChipOutAndThrowsAgain) {
    MatchState s = match({1, 1, 0, 0}, kRed);
    play(s, 2);
    play(s, 4);  // third try next
    TurnPass p = play(s, 6, 2);
    EXPECT_EQ(s.brikkePos[2], 1);
    EXPECT_EQ(p.outcome, TurnOutcome::SixAgain);
    EXPECT_EQ(s.playerTurn, kRed);
    EXPECT_EQ(s.playerThrows, 0);
    // With a chip out, a non-six passes at once.
    EXPECT_EQ(play(s, 3, 2).outcome, TurnOutcome::Passed);
    EXPECT_EQ(s.brikkePos[2], 4);
    EXPECT_EQ(s.playerTurn, kBlue);
}

TEST(NextPlayer, YardAndGoalOnlyGivesTriesButNotAfterEnteringTheGoal) {
    // Three home, one in the yard: tries at the start of the turn.
    MatchState s = match({1, 1, 1, 0}, kRed, board({{kRed, 0, 45}, {kRed, 1, 45}, {kRed, 2, 45}}));
    EXPECT_EQ(play(s, 2).outcome, TurnOutcome::TryAgain);

    // A chip that has just entered the goal leaves only yard and goal chips,
    // yet earns no tries: the turn passes ...
    s = match({1, 1, 1, 0}, kRed, board({{kRed, 0, 45}, {kRed, 1, 43}}));
    // 43 + 2 = 45 leaves two chips home and two in the yard, the same kind of board that gave a
    // try above; the difference is that a move into the goal uses up the tries.
    EXPECT_EQ(play(s, 2, 1).outcome, TurnOutcome::Passed);
    EXPECT_EQ(s.playerTurn, kBlue);
    EXPECT_EQ(s.playerThrows, 0);
    // ... unless the value was a six.
    s = match({1, 1, 1, 0}, kRed, board({{kRed, 0, 45}, {kRed, 1, 39}}));
    EXPECT_EQ(play(s, 6, 1).outcome, TurnOutcome::SixAgain);
    EXPECT_EQ(s.playerTurn, kRed);
}

TEST(NextPlayer, SixWithoutAMovableChipStillThrowsAgain) {
    MatchState s = match({1, 1, 0, 0}, kRed, board({{kRed, 0, 43}, {kRed, 1, 45}, {kRed, 2, 45}, {kRed, 3, 45}}));
    EXPECT_FALSE(canMoveChips(s, 6));
    EXPECT_EQ(nextPlayer(s, 6).outcome, TurnOutcome::SixAgain);
    EXPECT_EQ(s.playerTurn, kRed);
}

TEST(NextPlayer, SkipsColoursNotPlaying) {
    struct Case {
        std::array<int, 4> status;
        int from, to;
    };
    const Case cases[] = {
        {{1, 1, 1, 1}, 3, 0}, {{1, 0, 2, 1}, 0, 3}, {{1, 0, 2, 1}, 3, 0}, {{0, 1, 0, 1}, 1, 3},
        {{0, 1, 0, 1}, 3, 1}, {{2, 1, 1, 0}, 2, 1}, {{1, 0, 0, 0}, 0, 0},  // a lone colour keeps the turn
    };
    for (const Case& c : cases) {
        // The chip on 10 rules out tries, so a 3 passes the turn at once. The search goes upwards
        // and wraps after 3: in {2, 1, 1, 0} from 2 it skips 3 and 0 and stops at 1.
        MatchState s = match(c.status, c.from, board({{c.from, 0, 10}}));
        EXPECT_EQ(nextPlayer(s, 3).outcome, TurnOutcome::Passed);
        EXPECT_EQ(s.playerTurn, c.to) << "from " << c.from;
        EXPECT_EQ(nextPlayingColour(c.status, c.from), c.to);
    }
}

TEST(NextPlayer, ValueZeroPassesWithoutTries) {
    // A move applied from another device passes the turn with value 0.
    MatchState s = match({0, 1, 0, 1}, kBlue);
    EXPECT_EQ(nextPlayer(s, 0).outcome, TurnOutcome::Passed);
    EXPECT_EQ(s.playerTurn, kGreen);
}

TEST(NextPlayer, RoomPlayLeavesThePassToTheChannel) {
    MatchState s = match({0, 1, 0, 1}, kBlue, board({{kBlue, 0, 5}}));
    s.playerThrows = 1;
    // The outcome and the cleared tries are as in local play, but the turn stays with blue until
    // something else moves it.
    TurnPass p = nextPlayer(s, 4, /*passTurnLocally=*/false);
    EXPECT_EQ(p.outcome, TurnOutcome::Passed);
    EXPECT_EQ(s.playerTurn, kBlue);
    EXPECT_EQ(s.playerThrows, 0);
}

// Moves one chip of the colour in turn into the goal, its other three
// already there.
TurnPass finish(MatchState& s) {
    // Overwrites the four chips of the colour in turn and leaves the others as they are; the last
    // move is 42 + 3 = 45, so no six is involved.
    int c = s.playerTurn;
    for (int k = 0; k < 3; ++k) s.brikkePos[chipIndex(c, k)] = 45;
    s.brikkePos[chipIndex(c, 3)] = 42;
    return play(s, 3, chipIndex(c, 3));
}

TEST(Finishers, TwoPlayersEndAtTheFirstFinisher) {
    MatchState s = match({0, 1, 0, 1}, kGreen);
    TurnPass p = finish(s);
    EXPECT_EQ(p.outcome, TurnOutcome::Stopped);
    EXPECT_EQ(p.finisher.colour, kGreen);
    EXPECT_EQ(p.finisher.place, 1);
    EXPECT_TRUE(p.finisher.endsMatch);
    EXPECT_TRUE(s.gameOver);
    EXPECT_EQ(s.GCPlayerStatus[kGreen], kFinished);
    EXPECT_EQ(s.playerTurn, kGreen);

    // After the end nothing passes any more.
    MatchState before = s;
    EXPECT_EQ(nextPlayer(s, 6).outcome, TurnOutcome::Stopped);
    EXPECT_EQ(s.playerTurn, before.playerTurn);
    EXPECT_EQ(s.playersCompleted, 1);
}

TEST(Finishers, ThreePlayersRankUntilOneIsLeft) {
    MatchState s = match({1, 1, 1, 0}, kBlue);
    // finish writes to blue's chips alone, so this board has to be laid first. With a chip out,
    // yellow's later 2 passes the turn instead of giving another try.
    s.brikkePos = board({{kRed, 0, 5}, {kYellow, 0, 5}});
    TurnPass first = finish(s);
    EXPECT_EQ(first.finisher.place, 1);
    EXPECT_FALSE(first.finisher.endsMatch);
    EXPECT_FALSE(s.gameOver);
    EXPECT_EQ(first.outcome, TurnOutcome::Passed);
    EXPECT_EQ(s.playerTurn, kYellow);

    EXPECT_EQ(play(s, 2, chipIndex(kYellow, 0)).outcome, TurnOutcome::Passed);
    EXPECT_EQ(s.playerTurn, kRed);  // blue is skipped from now on
    TurnPass second = finish(s);
    EXPECT_EQ(second.finisher.colour, kRed);
    EXPECT_EQ(second.finisher.place, 2);
    EXPECT_TRUE(second.finisher.endsMatch);
    EXPECT_TRUE(s.gameOver);
    EXPECT_EQ(s.GCPlayerStatus, (std::array<int, 4>{2, 2, 1, 0}));
}

TEST(Finishers, AFinisherWithASixDoesNotThrowAgain) {
    MatchState s =
        match({1, 1, 1, 0}, kRed, board({{kRed, 0, 45}, {kRed, 1, 45}, {kRed, 2, 45}, {kRed, 3, 39}, {kBlue, 0, 3}}));
    // 39 + 6 = 45 brings red's last chip home, so there is nothing left to throw for; with blue
    // and yellow still playing the match goes on.
    TurnPass p = play(s, 6, 3);
    EXPECT_TRUE(p.finisher.finished());
    EXPECT_EQ(p.outcome, TurnOutcome::Passed);
    EXPECT_EQ(s.playerTurn, kBlue);
}

TEST(Finishers, ALoneColourEndsItsMatchWhenHome) {
    MatchState s = match({0, 0, 1, 0}, kYellow);
    TurnPass p = finish(s);
    EXPECT_TRUE(p.finisher.endsMatch);
    EXPECT_TRUE(s.gameOver);
    EXPECT_EQ(s.playerTurn, kYellow);
}

TEST(Finishers, CountedOnceAndOnlyWhilePlaying) {
    MatchState s = match({1, 1, 1, 0}, kRed, board({{kRed, 0, 45}, {kRed, 1, 45}, {kRed, 2, 45}, {kRed, 3, 45}}));
    EXPECT_EQ(checkWinner(s).place, 1);
    EXPECT_FALSE(checkWinner(s).finished());
    EXPECT_EQ(s.playersCompleted, 1);

    // Outside a running match the finisher is ranked but nothing ends.
    MatchState t = match({1, 1, 0, 0}, kRed, s.brikkePos);
    // In a two-player match this first finisher would set gameOver; the false argument holds that
    // back.
    Finisher f = checkWinner(t, /*gameIsPlaying=*/false);
    EXPECT_TRUE(f.finished());
    EXPECT_FALSE(t.gameOver);
}

TEST(TurnHelpers, OnlineTurnOverWhenNothingMoves) {
    struct Case {
        Positions pos;
        int playerThrows, value;
        bool endsTurn;
    };
    const Case cases[] = {
        {board({}), 0, 3, false},  // still has tries
        {board({}), 1, 3, false},
        {board({}), 2, 3, true},   // tries used up
        {board({}), 2, 6, false},  // a six throws again
        {board({{kRed, 0, 43}}), 0, 4, true},
        {board({{kRed, 0, 43}}), 0, 6, false},
        // Three chips home and one in the yard: three tries, as offline.
        {board({{kRed, 0, 45}, {kRed, 1, 45}, {kRed, 2, 45}}), 0, 3, false},
        {board({{kRed, 0, 45}, {kRed, 1, 45}, {kRed, 2, 45}}), 1, 3, false},
        {board({{kRed, 0, 45}, {kRed, 1, 45}, {kRed, 2, 45}}), 2, 3, true},
        {board({{kRed, 0, 45}, {kRed, 1, 43}}), 0, 3, true},  // a chip out: one try
    };
    for (const Case& c : cases) {
        // playerThrows holds the tries used before this throw, so 2 means the third. From 43 a 4
        // would reach 47, and a chip that is out gives no tries, so that turn ends at once.
        MatchState s = match({1, 1, 0, 0}, kRed, c.pos);
        s.playerThrows = c.playerThrows;
        EXPECT_EQ(noMoveEndsOnlineTurn(s, c.value), c.endsTurn) << "throws " << c.playerThrows << " value " << c.value;
    }
}

TEST(TurnHelpers, ChipsHomeCount) {
    MatchState s = match({1, 1, 1, 1}, kRed, board({{kRed, 0, 45}, {kRed, 1, 44}, {kGreen, 0, 45}, {kGreen, 3, 45}}));
    countChipsHome(s);
    EXPECT_EQ(s.chipsHome, (std::array<int, 4>{1, 0, 0, 2}));
    EXPECT_EQ(chipsInYardOrGoal(s.brikkePos, kRed), 3);
}

TEST(SetUp, SeatsAgainstTheComputer) {
    struct Case {
        int players, human;
        std::array<int, 4> status;
    };
    const Case cases[] = {
        {1, kYellow, {0, 0, 1, 0}}, {2, kRed, {1, 1, 0, 0}}, {2, kBlue, {1, 1, 0, 0}},   {2, kYellow, {0, 1, 1, 0}},
        {2, kGreen, {0, 0, 1, 1}},  {3, kRed, {1, 1, 1, 0}}, {3, kYellow, {1, 1, 1, 0}}, {3, kGreen, {0, 1, 1, 1}},
        {4, kBlue, {1, 1, 1, 1}},   {0, kRed, {0, 0, 0, 0}},
    };
    // The seats are neighbours ending at the human's colour, or starting at red when too few
    // colours come before it: yellow with two players gives blue and yellow, with three it gives
    // red, blue and yellow.
    for (const Case& c : cases)
        EXPECT_EQ(seatsAgainstComputer(c.players, c.human), c.status) << c.players << " players, human " << c.human;
}

TEST(SetUp, FirstPlayingColourFromTheDraw) {
    std::array<int, 4> status{0, 0, 1, 1};
    // A drawn colour that is not playing gives way to the next one that is, going round past green
    // to red; with nobody playing the drawn colour itself comes back.
    EXPECT_EQ(firstPlayingColour(status, kRed), kYellow);
    EXPECT_EQ(firstPlayingColour(status, kGreen), kGreen);
    EXPECT_EQ(firstPlayingColour({1, 0, 0, 0}, kBlue), kRed);
    EXPECT_EQ(firstPlayingColour({0, 0, 0, 0}, kBlue), kBlue);
}

}  // namespace
}  // namespace ludo

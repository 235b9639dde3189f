// When a match is decided, where online seats sit, and the walkover win.
#include <gtest/gtest.h>

#include "match/rules/rules.h"
#include "positions.h"

namespace ludo {
namespace {

TEST(MatchDecided, AtMostOneColourLeftUnfinished) {
    struct Case {
        int players, completed;
        bool decided;
    };
    const Case cases[] = {
        {1, 0, false}, {1, 1, true},                // a lone colour ends once it is home
        {2, 0, false}, {2, 1, true},                //
        {3, 1, false}, {3, 2, true},                //
        {4, 2, false}, {4, 3, true}, {4, 4, true},  //
    };
    // At most one colour left settles it: 4 - 3 = 1 is decided and 4 - 2 = 2 is not. The lone
    // colour is the exception, since 1 - 0 = 1 does not end its match.
    for (const Case& c : cases)
        EXPECT_EQ(matchDecided(c.players, c.completed), c.decided)
            << c.players << " players, " << c.completed << " home";
}

TEST(MatchDecided, IsWhatEndsTheMatchInCheckWinner) {
    // Three colours: the first to finish does not decide the match, the
    // second does.
    MatchState s;
    s.GCPlayerStatus = {kPlaying, kPlaying, kPlaying, kNotInMatch};
    s.players = 3;
    s.brikkePos = test::board({{kRed, 0, kGoal},
                               {kRed, 1, kGoal},
                               {kRed, 2, kGoal},
                               {kRed, 3, kGoal},
                               {kBlue, 0, kGoal},
                               {kBlue, 1, kGoal},
                               {kBlue, 2, kGoal},
                               {kBlue, 3, kGoal}});
    // checkWinner judges the colour in turn, so red is put in turn and counted before blue: 3 - 1
    // = 2 colours are left after red, 3 - 2 = 1 after blue.
    s.playerTurn = kRed;
    EXPECT_FALSE(checkWinner(s).endsMatch);
    EXPECT_FALSE(s.gameOver);
    s.playerTurn = kBlue;
    EXPECT_TRUE(checkWinner(s).endsMatch);
    EXPECT_TRUE(s.gameOver);
}

TEST(OnlineSeats, TwoPlayersPlayBlueAndGreenOthersTheirSeat) {
    EXPECT_EQ(onlineColourOfSeat(2, 0), kBlue);
    EXPECT_EQ(onlineColourOfSeat(2, 1), kGreen);
    for (int players : {0, 1, 3, 4})
        for (int seat = 0; seat < kColours; ++seat) EXPECT_EQ(onlineColourOfSeat(players, seat), seat) << players;
    // The arrays are indexed by colour in the order red, blue, yellow, green, so two players fill
    // entries 1 and 3.
    EXPECT_EQ(onlineSeats(2), (std::array<int, 4>{kNotInMatch, kPlaying, kNotInMatch, kPlaying}));
    EXPECT_EQ(onlineSeats(3), (std::array<int, 4>{kPlaying, kPlaying, kPlaying, kNotInMatch}));
}

TEST(WinByWalkover, TheLeftColourWinsFirstAndTheMatchEnds) {
    MatchState s;
    s.GCPlayerStatus = onlineSeats(2);
    s.players = 2;
    s.brikkePos = test::board({{kBlue, 0, 12}, {kGreen, 1, 30}});
    // Green is in turn so that handing the turn to blue shows; checkWinner needs that, as it ranks
    // the colour in turn.
    s.playerTurn = kGreen;
    winByWalkover(s, kBlue);
    EXPECT_EQ(s.playerTurn, kBlue);
    EXPECT_EQ(chipsInGoal(s.brikkePos, kBlue), kChipsPerColour);
    EXPECT_EQ(s.brikkePos[chipIndex(kGreen, 1)], 30) << "the opponent's chips stay";
    // The place and the end of the match are read from this call, made after the walkover has
    // brought blue's chips home.
    Finisher f = checkWinner(s);
    EXPECT_EQ(f.colour, kBlue);
    EXPECT_EQ(f.place, 1);
    EXPECT_TRUE(f.endsMatch);
    EXPECT_EQ(s.GCPlayerStatus[kBlue], kFinished);

    // The copy is taken after the win, so the bad colour is tried on a finished match.
    MatchState before = s;
    winByWalkover(s, 7);  // no such colour: nothing changes
    EXPECT_EQ(s.brikkePos, before.brikkePos);
    EXPECT_EQ(s.playerTurn, before.playerTurn);
}

}  // namespace
}  // namespace ludo

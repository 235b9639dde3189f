// The results screen after matches played to their end through the driver:
// the standings (place, name, the player's own marked, throws, sixes,
// captures, chips lost, the length) against the moves the test played, and
// "Play again" starting the same match at once.
#include "tests/qa/match_play.h"

namespace qa {
namespace {

// Looks the colour up by the driver's lowercase word, in the index order the tests share: 0 red, 1
// blue, 2 yellow, 3 green. The entry comes back as a copy, so it stays valid after the caller
// replaces its state.
json colourResult(const json& s, int c) { return s["results"][kWords[c]]; }

// What one colour's entry must show; the brace initialisers below depend on this field order.
struct Expected {
    int place, throws, sixes, captures, lost;
};

// Repeats the scripted match for each size in a fresh process. Blue's 6 takes its chip from 34 to
// 40, onto red's, and its 5 brings it home at 45: two throws, one six, one capture. Yellow and
// green need one 5 each, and red never throws, so red's place equals the number of players.
TEST(ResultsScreen, LocalStandingsOfTwoThreeAndFourColoursFollowTheMovesPlayed) {
    for (int players : {2, 3, 4}) {
        SCOPED_TRACE(players);
        Player g;
        startLocal(g, players);
        setUpCaptureAndFinish(g, players);
        json before = g.state();
        EXPECT_EQ(before["results"]["open"], false);
        playUntilResults(g);
        json s = g.state();
        // A FAIL inside playUntilResults ends only that helper, so this check is what stops the
        // test before it reads standings that never came.
        ASSERT_EQ(s["results"]["open"], true);
        const Expected red{players, 0, 0, 0, 1}, blue{1, 2, 1, 1, 0};
        // Indexed by colour, not by place. Entries for colours outside a smaller match are never
        // compared.
        std::vector<Expected> want{red, blue, {2, 1, 0, 0, 0}, {3, 1, 0, 0, 0}};
        for (int c = 0; c < 4; ++c) {
            json r = colourResult(s, c);
            if (c >= players) {
                EXPECT_EQ(r["inMatch"], false) << c;
                continue;
            }
            EXPECT_EQ(r["inMatch"], true) << c;
            EXPECT_EQ(r["place"], want[c].place) << c;
            EXPECT_EQ(r["throws"], want[c].throws) << c;
            EXPECT_EQ(r["sixes"], want[c].sixes) << c;
            EXPECT_EQ(r["captures"], want[c].captures) << c;
            EXPECT_EQ(r["chipsLost"], want[c].lost) << c;
            // Names sit one slot after the colour index, since slot 0 belongs to no colour.
            EXPECT_EQ(r["name"], s["playerName"][c + 1]) << "local players are not marked";
            EXPECT_EQ(r["own"], false);
        }
        // The length: the simulated time from the start to the deciding move.
        double seconds = s["results"]["seconds"];
        EXPECT_GT(seconds, 0.5);
        // The snapshot was taken after the match had begun, so the length may slightly exceed the
        // difference; one second covers that.
        EXPECT_LT(seconds, s["time"].get<double>() - before["time"].get<double>() + 1.0);
        EXPECT_TRUE(hasLabel(s, "RESULTS"));
        EXPECT_TRUE(hasLabel(s, "MATCH_LENGTH " + s["results"]["length"].get<std::string>()));
        EXPECT_TRUE(hasButton(s, "PLAY_AGAIN"));
        EXPECT_TRUE(hasButton(s, "MAIN_MENU"));
        EXPECT_FALSE(hasButton(s, "ROLLDICE"));
    }
}

TEST(ResultsScreen, AgainstTheComputerTheOwnColourIsMarkedAndPlayAgainRepeatsTheSetUp) {
    Player g;
    g.startAgainstComputer(2, "MEDIUM", "Blue");  // red (computer) and blue
    // The computer may throw first: the set-up waits for the human's turn,
    // and red's throws until then stay in its count.
    json s;
    // Waits for state 101 as well as the turn, so that the scripted 6 goes to blue's throw and not
    // to one of red's.
    for (int i = 0; i < 100; ++i) {
        s = g.state();
        if (s["playerTurn"] == 1 && s["gameStatus"] == 101) break;
        g.p.ok("frames 5");
    }
    ASSERT_EQ(s["playerTurn"], 1);
    // A baseline rather than zero: red may already have thrown, but must not throw again after the
    // set-up.
    const int redThrows = s["results"]["red"]["throws"];
    EXPECT_EQ(s["results"]["blue"]["own"], true);
    EXPECT_EQ(s["results"]["blue"]["name"], "YOU_MARK") << "the own name is marked on the plate too";
    setUpCaptureAndFinish(g, 2);
    playUntilResults(g);
    s = g.state();
    EXPECT_EQ(s["results"]["blue"]["place"], 1);
    EXPECT_EQ(s["results"]["blue"]["own"], true);
    EXPECT_EQ(s["results"]["blue"]["name"], "YOU_MARK");
    EXPECT_EQ(s["results"]["red"]["name"], "RED_PLAYER");
    EXPECT_EQ(s["results"]["red"]["own"], false);
    EXPECT_EQ(s["results"]["red"]["chipsLost"], 1);
    EXPECT_EQ(s["results"]["red"]["throws"], redThrows);
    EXPECT_EQ(s["results"]["blue"]["throws"], 2);
    EXPECT_TRUE(hasLabel(s, "1. YOU_MARK"));
    EXPECT_TRUE(hasLabel(s, "2. RED_PLAYER"));

    g.press("PLAY_AGAIN");
    g.p.ok("frames 2");
    json again = g.state();
    // Menu states are low numbers such as 1 and 2, while play runs at 95 and above, so this holds
    // whoever throws first.
    EXPECT_GT(again["gameStatus"], 10) << "running (the computer may be throwing first)";
    EXPECT_EQ(again["playMode"], 1);
    EXPECT_EQ(again["myColorId"], 1);
    EXPECT_EQ(again["AIDifficulty"], 2);
    EXPECT_EQ(again["GCPlayerStatus"], json::array({1, 1, 0, 0}));
    EXPECT_EQ(again["playerName"], s["playerName"]);
    EXPECT_EQ(again["gameOver"], false);
    EXPECT_EQ(again["results"]["open"], false);
    // Only blue's count is certain to be zero here, because the computer may already have thrown
    // for red.
    EXPECT_EQ(again["results"]["blue"]["throws"], 0) << "a fresh record";
    EXPECT_EQ(again["popup"]["open"], false) << "nothing to store or ask";
    EXPECT_EQ(again["showMainMenu"], false);
    for (int p : again["brikkePos"]) EXPECT_EQ(p, 0);
}

TEST(ResultsScreen, PlayAgainInLocalPlayKeepsTheColoursAndNamesAndMainMenuLeaves) {
    Player g;
    g.press("PLAY");
    ASSERT_TRUE(g.until("gameStatus == 2"));
    g.press("PLAYLOCAL");
    g.press("Players3");
    const char* names[] = {"Ann", "Bob", "Cy"};
    for (int i = 0; i < 3; ++i) g.typeName(i + 1, names[i]);
    g.press("OK");
    // Ann green, Bob red, Cy blue: yellow sits out.
    for (const char* c : {"Green", "Red", "Blue"}) {
        g.p.ok("frames 2");
        g.p.ok("touch " + std::string(c));
    }
    ASSERT_TRUE(g.until("gameStatus == 101", 3));
    json first = g.state();
    ASSERT_EQ(first["GCPlayerStatus"], json::array({1, 1, 0, 1}));
    // Colours are placed one by one because setUpCaptureAndFinish fills consecutive indices and
    // would place yellow, 2, instead of green, 3.
    place(g, 0, 40);
    place(g, 1, 40);
    place(g, 3, 40);
    // From 40 a single 5 reaches 45, so whoever starts, two throws leave one colour and decide the
    // match.
    g.p.ok("die 5 5 5 5");
    playUntilResults(g);
    json s = g.state();
    EXPECT_EQ(s["results"]["yellow"]["inMatch"], false);
    EXPECT_EQ(s["results"]["green"]["name"], "Ann");
    g.press("PLAY_AGAIN");
    g.p.ok("frames 2");
    json again = g.state();
    // Exactly 101 can be expected here, since in local play nobody throws until the die is
    // touched.
    EXPECT_EQ(again["gameStatus"], 101);
    EXPECT_EQ(again["playMode"], 2);
    EXPECT_EQ(again["GCPlayerStatus"], json::array({1, 1, 0, 1}));
    EXPECT_EQ(again["playerName"], first["playerName"]);
    EXPECT_EQ(again["players"], 3);

    // The second match decided too: the main menu button leaves.
    place(g, 0, 40);
    place(g, 1, 40);
    place(g, 3, 40);
    g.p.ok("die 5 5 5 5");
    playUntilResults(g);
    g.press("MAIN_MENU");
    g.p.ok("frames 30");
    s = g.state();
    // No popup is answered on the way, so reaching the menu also shows that leaving a decided
    // match asks nothing.
    EXPECT_EQ(s["gameStatus"], 1);
    EXPECT_EQ(s["playMode"], 0);
    EXPECT_EQ(s["results"]["open"], false);
    EXPECT_TRUE(hasButton(s, "PLAY"));
}

}  // namespace
}  // namespace qa

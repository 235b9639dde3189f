// Matches played to their end through the screens: finishers announced and
// ranked, the match over when one colour is left, and back to the main menu.
#include "tests/qa/player.h"

namespace qa {
namespace {

// Plays on until the match is over: throws for the humans (the roll button
// against the computer, the die in local play), moves their only movable
// chip, and answers every popup. Returns the popup texts in order.
std::vector<std::string> playToTheEnd(Player& g, const std::string& chip = "") {
    std::vector<std::string> popups;
    for (int i = 0; i < 400; ++i) {
        json s = g.state();
        if (s["popup"]["open"] == true) {
            popups.push_back(s["popup"]["text"]);
            g.p.ok("wait 0.5");
            g.press("Ok");
            g.until("popup.open == false", 3);
            continue;
        }
        if (s["gameOver"] == true) break;
        bool human = s["playMode"] == 2 || s["playerTurn"] == s["myColorId"];
        static const char* kColours[] = {"Red", "Blue", "Yellow", "Green"};
        std::string mine = std::string(kColours[s["playerTurn"].get<int>()]) + (chip.empty() ? "4" : chip);
        if (human && s["gameStatus"] == 101) {
            if (s["playMode"] == 2) g.p.ok("touch d6-0");
            else g.press("ROLLDICE");
        } else if (human && s["gameStatus"] == 95) {
            g.p.ok("touch " + mine);
            g.p.ok("frames 1");
            g.p.ok("touch " + mine);
        }
        g.p.ok("frames 10");
    }
    return popups;
}

// Puts each colour's chips at 45, 45, 45 and `last`.
void nearlyHome(Player& g, int colour, int last) {
    for (int k = 0; k < 3; ++k) g.p.ok("set brikkePos." + std::to_string(colour * 4 + k) + " 45");
    g.p.ok("set brikkePos." + std::to_string(colour * 4 + 3) + " " + std::to_string(last));
}

TEST(MatchEndScenario, AgainstTheComputerTheFinishersAreRankedUntilOneColourIsLeft) {
    Player g;
    g.startAgainstComputer(3, "HARD", "Blue");  // red, blue and yellow play
    json s = g.state();
    ASSERT_EQ(s["GCPlayerStatus"], json::array({1, 1, 1, 0}));
    EXPECT_EQ(s["playerName"][2], "YOU");
    EXPECT_EQ(s["playerName"][1], "RED_PLAYER");
    // Every colour is one throw of five from home; each finishes on its
    // first turn, so the finishing order is the order of play.
    for (int c = 0; c < 3; ++c) nearlyHome(g, c, 40);
    g.p.ok("die 5 5 5 5 5 5 5 5 5 5");
    int first = s["playerTurn"];
    std::vector<std::string> popups = playToTheEnd(g);
    s = g.state();
    ASSERT_EQ(s["gameOver"], true);
    EXPECT_EQ(s["playersCompleted"], 2);
    const char* names[] = {"RED_PLAYER", "YOU", "YELLOW_PLAYER"};
    int second = (first + 1) % 3;
    ASSERT_EQ(popups.size(), 2u) << json(popups).dump();
    EXPECT_EQ(popups[0], first == 1 ? std::string("CONGRATYOUWON") : std::string(names[first]) + " WINS");
    EXPECT_EQ(popups[1], std::string(names[second]) + ", POSITION2");
    // The board stays, without a roll button, until the player leaves.
    EXPECT_FALSE(hasButton(s, "ROLLDICE"));
    EXPECT_TRUE(hasButton(s, "AlertRed"));
    int asked = g.state()["ads"]["interstitialRequests"];
    g.p.ok("wait 3.5");
    EXPECT_EQ(g.state()["ads"]["interstitialRequests"], asked + 1) << "the interstitial 3 s after the end";
    g.press("AlertRed");
    g.press("MAIN_MENU");
    g.p.ok("frames 30");
    s = g.state();
    EXPECT_EQ(s["popup"]["open"], false) << "one colour on the board: nothing to save";
    EXPECT_EQ(s["gameStatus"], 1);
    EXPECT_EQ(s["playMode"], 0);
    EXPECT_TRUE(hasButton(s, "PLAY"));
}

TEST(MatchEndScenario, LocalMatchOfFourWithTypedNamesEndsWithTheThirdFinisher) {
    Player g;
    g.press("PLAY");
    ASSERT_TRUE(g.until("gameStatus == 2"));
    g.press("PLAYLOCAL");
    g.press("Players4");
    const char* names[] = {"Ann", "Bob", "Cy", "Dee"};
    for (int i = 0; i < 4; ++i) g.typeName(i + 1, names[i]);
    g.press("OK");
    // Each player touches a colour in turn: Ann green, Bob red, Cy yellow, Dee blue.
    const char* picks[] = {"Green", "Red", "Yellow", "Blue"};
    for (int i = 0; i < 4; ++i) {
        g.p.ok("frames 1");
        ASSERT_TRUE(hasLabel(g.state(), std::string(names[i]) + "CHOOSECOLOR2")) << names[i];
        g.p.ok("touch " + std::string(picks[i]));
    }
    ASSERT_TRUE(g.until("gameStatus == 101", 2));
    json s = g.state();
    EXPECT_EQ(s["playerName"], json::array({"", "Bob", "Dee", "Cy", "Ann"}));
    EXPECT_FALSE(hasButton(s, "ROLLDICE")) << "local players touch the die";
    for (int c = 0; c < 4; ++c) nearlyHome(g, c, 40);
    g.p.ok("die 5 5 5 5 5 5 5 5 5 5");
    int first = s["playerTurn"];
    std::vector<std::string> popups = playToTheEnd(g);
    s = g.state();
    ASSERT_EQ(s["gameOver"], true);
    EXPECT_EQ(s["playersCompleted"], 3);
    auto seat = [&](int c) { return s["playerName"][c + 1].get<std::string>(); };
    ASSERT_EQ(popups.size(), 3u) << json(popups).dump();
    EXPECT_EQ(popups[0], "CONGRAT" + seat(first) + " WINS");
    EXPECT_EQ(popups[1], seat((first + 1) % 4) + ", POSITION2");
    EXPECT_EQ(popups[2], seat((first + 2) % 4) + ", POSITION3");
    EXPECT_EQ(s["GCPlayerStatus"][(first + 3) % 4], 1) << "the last colour is left playing";
}

}  // namespace
}  // namespace qa

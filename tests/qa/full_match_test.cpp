// Whole matches from the first throw to the last chip, through the screens
// and the automation driver, as a player plays them: against the computer at
// each level, and a local match of four. The humans' seats throw with the
// roll button or the die and move the first chip the rules allow, by two
// touches; every popup is answered.
#include "tests/qa/player.h"

namespace qa {
namespace {

const char* kColours[] = {"Red", "Blue", "Yellow", "Green"};

struct Outcome {
    bool over = false;
    int throws = 0;
    std::vector<std::string> popups;
};

Outcome playWholeMatch(Player& g, int maxSteps = 6000) {
    Outcome out;
    for (int i = 0; i < maxSteps; ++i) {
        json s = g.state();
        if (s["popup"]["open"] == true) {
            out.popups.push_back(s["popup"]["text"]);
            g.p.ok("wait 0.5");
            json r = g.p.send("press Ok");
            if (r["ok"] != true) {
                ADD_FAILURE() << "popup without Ok: " << s["popup"].dump() << " buttons "
                              << g.state()["buttons"].dump();
                return out;
            }
            g.until("popup.open == false", 3);  // it slides out first
            continue;
        }
        if (s["gameOver"] == true) {
            out.over = true;
            return out;
        }
        bool human = s["playMode"] == 2 || s["playerTurn"] == s["myColorId"];
        int status = s["gameStatus"];
        if (human && status == 101) {
            ++out.throws;
            if (s["playMode"] == 2) g.p.ok("touch d6-0");
            else g.press("ROLLDICE");
        } else if (human && status == 95) {
            for (int k : s["canMove"]) {
                if (k == 100) continue;
                std::string chip = std::string(kColours[k / 4]) + std::to_string(k % 4 + 1);
                g.p.ok("touch " + chip);  // shows the path
                g.p.ok("touch " + chip);  // confirms
                break;
            }
        }
        g.p.ok("frames 6");
    }
    return out;
}

// The positions only ever hold what a match can hold, and the finished
// colours are exactly those with four chips home.
void expectConsistentEnd(const json& s, int players) {
    int finished = 0;
    for (int c = 0; c < 4; ++c) {
        int home = 0;
        for (int k = 0; k < 4; ++k) {
            int p = s["brikkePos"][c * 4 + k];
            EXPECT_GE(p, 0);
            EXPECT_LE(p, 45);
            home += p == 45;
        }
        if (s["GCPlayerStatus"][c] == 2) {
            ++finished;
            EXPECT_EQ(home, 4) << kColours[c];
        }
    }
    EXPECT_EQ(finished, players - 1);
    EXPECT_EQ(s["playersCompleted"], players - 1);
}

class FullMatchByDriver : public ::testing::TestWithParam<const char*> {};

TEST_P(FullMatchByDriver, AgainstTheComputerToTheEnd) {
    Player g;
    g.startAgainstComputer(2, GetParam(), "Red");
    ASSERT_TRUE(g.until("gameStatus != 10", 2));
    Outcome o = playWholeMatch(g);
    ASSERT_TRUE(o.over) << "after " << o.throws << " throws of the human";
    json s = g.state();
    expectConsistentEnd(s, 2);
    ASSERT_FALSE(o.popups.empty());
    // The last popup announces the winner.
    const std::string& last = o.popups.back();
    EXPECT_TRUE(last == "CONGRATYOUWON" || last == "BLUE_PLAYER WINS") << last;
    int asked = g.state()["ads"]["interstitialRequests"];
    g.p.ok("wait 3.5");
    EXPECT_EQ(g.state()["ads"]["interstitialRequests"], asked + 1) << "the interstitial 3 s after the end";
}

INSTANTIATE_TEST_SUITE_P(Levels, FullMatchByDriver, ::testing::Values("EASY", "MEDIUM", "HARD"));

TEST(FullMatchByDriverLocal, FourPlayersToTheEnd) {
    Player g;
    g.press("PLAY");
    ASSERT_TRUE(g.until("gameStatus == 2"));
    g.press("PLAYLOCAL");
    g.press("Players4");
    g.press("OK");  // the names step keeps the default names
    for (const char* c : kColours) {
        g.p.ok("frames 2");
        g.p.ok("touch " + std::string(c));
    }
    ASSERT_TRUE(g.until("gameStatus == 101", 3));
    Outcome o = playWholeMatch(g, 20000);
    ASSERT_TRUE(o.over) << "after " << o.throws << " throws";
    expectConsistentEnd(g.state(), 4);
}

}  // namespace
}  // namespace qa

// An opponent leaving an unfinished online match: the remaining player is
// declared the winner, then the match ends and the main menu returns.
#include <gtest/gtest.h>

#include <ostream>

#include "tests/online_e2e/online_rig.h"
#include "tests/support/relay_process.h"

using namespace ludotest;
using nlohmann::json;

namespace {

struct Leaving {
    const char* name;
    int leaver;     // 0 made the room (its master), 1 joined it
    bool quitsApp;  // the application quits, or the player leaves through the pause menu
};

void PrintTo(const Leaving& c, std::ostream* os) { *os << c.name; }

class OpponentLeaves : public ::testing::TestWithParam<Leaving> {};

}  // namespace

TEST_P(OpponentLeaves, TheRemainingPlayerWinsAndReturnsToTheMainMenu) {
    const Leaving& c = GetParam();
    RelayProcess relay;
    ASSERT_TRUE(relay.running());
    OnlineRig pair(relay.address(), 40 + static_cast<unsigned>(c.leaver) * 2 + c.quitsApp);
    ASSERT_TRUE(pair.startMatch(0));
    for (int turn = 0; turn < 12; ++turn) ASSERT_TRUE(pair.playTurn()) << "turn " << turn;
    ASSERT_TRUE(pair.agree());
    json before = pair.last(0);
    ASSERT_EQ(before["gameOver"], false);

    int stays = 1 - c.leaver;
    json mine = pair.last(stays);
    std::string myId = std::to_string(mine["room"]["myID"].get<int>());
    int seat = mine["GCPlayerIds"][3] == myId ? 3 : 1;
    int theirSeat = 4 - seat;
    std::string myName = mine["GCPlayerAlias"][seat];

    if (c.quitsApp) {
        pair.quit(c.leaver);
    } else {
        ASSERT_TRUE(pair.leaveThroughMenu(c.leaver));
        ASSERT_TRUE(pair.backInMainMenu(c.leaver));
        EXPECT_NE(pair.last(c.leaver)["popup"]["text"].get<std::string>().rfind("Player disconnected", 0), 0u)
            << "the player who left does not win";
    }

    // The remaining device ends the match on its own ...
    ASSERT_TRUE(
        pair.stepUntil([stays](const json& a, const json& b) { return (stays == 0 ? a : b)["gameStatus"] == 1; }, 10));
    json s = pair.last(stays);
    // ... declaring its player the winner: all four chips home, ranked first,
    // with the popup of a win by disconnection.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(s["brikkePos"][seat * 4 + k], 45) << "chip " << k;
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(s["brikkePos"][theirSeat * 4 + k], before["brikkePos"][theirSeat * 4 + k]) << "opponent's chip " << k;
    EXPECT_EQ(s["GCPlayerStatus"][seat], 2);
    EXPECT_EQ(s["gameOver"], true);
    EXPECT_EQ(s["popup"]["open"], true);
    EXPECT_EQ(s["popup"]["text"], "Player disconnected, CONGRAT" + myName + " WINS");
    // ... and the match is over: no play mode, the room left, the main menu asked for.
    EXPECT_EQ(s["playMode"], 0);
    EXPECT_EQ(s["gameIsPlaying"], false);
    EXPECT_EQ(s["showMainMenu"], true);
    EXPECT_EQ(s["room"]["gameStarted"], false);
    EXPECT_EQ(s["room"]["players"], 0);
    ASSERT_TRUE(pair.backInMainMenu(stays));
}

INSTANTIATE_TEST_SUITE_P(Online, OpponentLeaves,
                         ::testing::Values(Leaving{"JoinerQuitsTheApp", 1, true}, Leaving{"MasterQuitsTheApp", 0, true},
                                           Leaving{"JoinerLeavesThroughTheMenu", 1, false},
                                           Leaving{"MasterLeavesThroughTheMenu", 0, false}),
                         [](const ::testing::TestParamInfo<Leaving>& info) { return std::string(info.param.name); });

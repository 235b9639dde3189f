// Several online matches in one run of both games: each starts afresh on both
// devices, whichever of them was the room's master before.
#include <gtest/gtest.h>

#include "tests/online_e2e/online_rig.h"
#include "tests/support/relay_process.h"

using namespace ludotest;
using nlohmann::json;

namespace {

// Both devices at the first throw of a new match: an empty board, blue and
// green seated with the new room's ids, the master in turn as blue.
::testing::AssertionResult freshMatch(OnlineRig& pair, int master) {
    ::testing::AssertionResult same = pair.agree();
    if (!same) return same;
    const json &m = pair.last(master), &o = pair.last(1 - master);
    for (const json& s : {m, o}) {
        if (s["brikkePos"] != json(std::vector<int>(16, 0)))
            return ::testing::AssertionFailure() << "board " << s["brikkePos"];
        if (s["gameOver"] != false || s["playersCompleted"] != 0)
            return ::testing::AssertionFailure() << "the last match's result is left over";
        if (s["GCPlayerStatus"] != json({0, 1, 0, 1}))
            return ::testing::AssertionFailure() << "seats " << s["GCPlayerStatus"];
    }
    if (m["GCPlayerIds"][1] != std::to_string(m["room"]["myID"].get<int>()) ||
        m["GCPlayerIds"][3] != std::to_string(o["room"]["myID"].get<int>()))
        return ::testing::AssertionFailure() << "seat ids " << m["GCPlayerIds"] << " for master " << m["room"]["myID"];
    if (m["playerTurn"] != 1 || m["channel"]["myTurn"] != true || o["channel"]["myTurn"] != false)
        return ::testing::AssertionFailure() << "the master should begin as blue";
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(OnlineRematch, ThreeMatchesInARowWithTheMasterChanging) {
    RelayProcess relay;
    ASSERT_TRUE(relay.running());
    OnlineRig pair(relay.address(), 61);

    // 1: device 0 makes the room; played to the end. The winner still holds
    // the turn; the loser leaves through the menu, and the winner follows
    // as the room empties.
    ASSERT_TRUE(pair.startMatch(0));
    ASSERT_TRUE(freshMatch(pair, 0));
    ASSERT_TRUE(pair.playToTheEnd());
    int winner = pair.last(0)["popup"]["text"].get<std::string>().rfind("CONGRAT", 0) == 0 ? 0 : 1;
    EXPECT_EQ(pair.last(winner)["channel"]["myTurn"], true);
    EXPECT_EQ(winner, 0) << "with this seed the master wins, so the master changes for match 2";
    ASSERT_TRUE(pair.leaveThroughMenu(1 - winner));
    ASSERT_TRUE(pair.backInMainMenu(1 - winner));
    ASSERT_TRUE(pair.backInMainMenu(winner));

    // 2: the loser makes the room, and the winner joins it with the turn it
    // held (startMatch checks frame by frame that it cannot throw). The
    // creator leaves mid-match, so the joiner wins by disconnection.
    int master = 1 - winner;
    ASSERT_TRUE(pair.startMatch(master));
    ASSERT_TRUE(freshMatch(pair, master));
    for (int turn = 0; turn < 10; ++turn) ASSERT_TRUE(pair.playTurn()) << "turn " << turn;
    ASSERT_TRUE(pair.leaveThroughMenu(master));
    ASSERT_TRUE(pair.backInMainMenu(master));
    ASSERT_TRUE(pair.backInMainMenu(winner));
    EXPECT_EQ(pair.device(winner).state()["popup"]["text"].get<std::string>().rfind("Player disconnected, CONGRAT", 0),
              0u);

    // 3: the other device is the master this time; played to the end.
    master = 1 - master;
    ASSERT_TRUE(pair.startMatch(master));
    ASSERT_TRUE(freshMatch(pair, master));
    ASSERT_TRUE(pair.playToTheEnd());
    EXPECT_TRUE(pair.agree());
}

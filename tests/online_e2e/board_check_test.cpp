// The devices check that they play the same match: a board that drifts on
// one device is put right from the master's, and the match plays on.
#include <gtest/gtest.h>

#include "tests/online_e2e/online_rig.h"
#include "tests/support/relay_process.h"

using namespace ludotest;
using nlohmann::json;

TEST(OnlineBoardCheck, ABoardThatDiffersFromTheMastersIsRepairedAndTheMatchGoesOn) {
    RelayProcess relay;
    ASSERT_TRUE(relay.running());
    OnlineRig pair(relay.address(), 61);
    ASSERT_TRUE(pair.startMatch(0));
    for (int turn = 0; turn < 6; ++turn) ASSERT_TRUE(pair.playTurn()) << "turn " << turn;
    ASSERT_TRUE(pair.agree());

    // On the joiner only, one of the master's (blue) chips in the yard is put
    // out on the track: the two boards now differ.
    json mine = pair.last(1);
    int chip = -1;
    for (int k = 4; k < 8 && chip < 0; ++k)
        if (mine["brikkePos"][k] == 0) chip = k;
    ASSERT_GE(chip, 0) << mine["brikkePos"].dump();
    pair.device(1).ok("set brikkePos." + std::to_string(chip) + " 30");

    auto repairs = [&pair] { return pair.device(1).state()["channel"]["boardRepairs"].get<int>(); };
    for (int throws = 0; throws < 30 && repairs() == 0; ++throws) {
        int d = pair.waitForThrower();
        ASSERT_GE(d, 0) << "nobody may throw";
        ::testing::AssertionResult thrown = pair.throwOnce(d);
        if (!thrown && pair.pressRefused()) continue;  // the repair came in under the press: throw again
        ASSERT_TRUE(thrown) << "throw " << throws;
    }
    EXPECT_EQ(repairs(), 1) << "the joiner took the master's state";
    ASSERT_TRUE(pair.settle());
    ASSERT_TRUE(pair.agree());
    EXPECT_EQ(pair.last(1)["brikkePos"][chip], pair.last(0)["brikkePos"][chip]);

    ASSERT_TRUE(pair.playToTheEnd());
    EXPECT_EQ(repairs(), 1) << "once repaired, the boards stay alike";
    EXPECT_EQ(pair.device(0).state()["channel"]["boardRepairs"], 0) << "the master's board is the reference";
}

// Three chips home and one in the yard: three tries, online as offline.
TEST(OnlineBoardCheck, ThreeChipsHomeAndOneInTheYardGetThreeTries) {
    RelayProcess relay;
    ASSERT_TRUE(relay.running());
    OnlineRig pair(relay.address(), 71);
    ASSERT_TRUE(pair.startMatch(0));
    int d = pair.deviceInTurn();
    ASSERT_GE(d, 0);
    int colour = pair.last(d)["playerTurn"];
    // The same board on both devices, before anybody throws.
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 4; ++k)
            pair.device(i).ok("set brikkePos." + std::to_string(colour * 4 + k) + (k < 3 ? " 45" : " 0"));
    ASSERT_TRUE(pair.settle());
    for (int attempt = 1; attempt <= 3; ++attempt) {
        ASSERT_TRUE(pair.throwOnce(d, 3)) << "try " << attempt;
        ASSERT_TRUE(pair.settle()) << "try " << attempt;
        int next = pair.deviceInTurn();
        if (attempt < 3) {
            EXPECT_EQ(next, d) << "try " << attempt << " of three: the same player throws again";
            EXPECT_EQ(pair.last(d)["playerTurn"], colour);
        } else {
            EXPECT_EQ(next, 1 - d) << "after the third try the turn passes";
        }
    }
    ASSERT_TRUE(pair.agree());
}

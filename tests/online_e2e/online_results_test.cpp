// The standings of an online match on both devices: each marks its own
// player's name ("You"), and the figures follow the moves played.
#include <gtest/gtest.h>

#include "tests/online_e2e/online_rig.h"
#include "tests/support/relay_process.h"

using namespace ludotest;
using nlohmann::json;

TEST(OnlineResults, BothDevicesShowTheStandingsWithTheirOwnNameMarked) {
    RelayProcess relay;
    ASSERT_TRUE(relay.running());
    OnlineRig pair(relay.address(), 71);
    ASSERT_TRUE(pair.startMatch(0));  // device 0 is the master and plays blue, device 1 green

    const json a = pair.last(0), b = pair.last(1);
    const std::string blueName = a["GCPlayerAlias"][1], greenName = a["GCPlayerAlias"][3];
    // The name plates before any throw: blue's turn; only device 0 marks it.
    EXPECT_EQ(a["results"]["blue"]["own"], true);
    EXPECT_EQ(a["results"]["green"]["own"], false);
    EXPECT_EQ(b["results"]["green"]["own"], true);
    EXPECT_EQ(a["results"]["blue"]["name"], blueName + " (YOU_MARK)");
    EXPECT_EQ(b["results"]["blue"]["name"], blueName);
    bool plate = false;
    for (const auto& l : a["labels"]) plate |= l["text"] == blueName + " (YOU_MARK)";
    EXPECT_TRUE(plate) << "the own name plate says it is you";

    // Both boards one throw from the end: blue and green each need a 5 for
    // their last chip. Blue throws it and wins.
    for (int d = 0; d < 2; ++d)
        for (int c : {1, 3})
            for (int k = 0; k < 4; ++k)
                pair.device(d).ok("set brikkePos." + std::to_string(c * 4 + k) + (k < 3 ? " 45" : " 40"));
    ASSERT_TRUE(pair.throwOnce(0, 5));
    ASSERT_TRUE(pair.stepUntil(
        [](const json& x, const json& y) { return x["gameOver"] == true && y["gameOver"] == true; }, 30));
    // The finishers' messages closed on both: the standings come up.
    for (int d = 0; d < 2; ++d) {
        ASSERT_TRUE(
            pair.stepUntil([d](const json& x, const json& y) { return (d ? y : x)["popup"]["open"] == true; }, 10));
        pair.device(d).ok("wait 0.5");
        pair.device(d).ok("press Ok");
    }
    ASSERT_TRUE(pair.stepUntil(
        [](const json& x, const json& y) { return x["results"]["open"] == true && y["results"]["open"] == true; }, 5));
    for (int d = 0; d < 2; ++d) {
        SCOPED_TRACE(d);
        const json& r = pair.last(d)["results"];
        EXPECT_EQ(r["blue"]["place"], 1);
        EXPECT_EQ(r["green"]["place"], 2);
        EXPECT_EQ(r["red"]["inMatch"], false);
        // One throw in the match, a 5 by blue: the master's own die, and on
        // the other device the move that it received.
        EXPECT_EQ(r["blue"]["throws"], 1);
        EXPECT_EQ(r["blue"]["sixes"], 0);
        EXPECT_EQ(r["green"]["throws"], 0);
        EXPECT_EQ(r["blue"]["captures"], 0);
        EXPECT_EQ(r["green"]["chipsLost"], 0);
        EXPECT_EQ(r["blue"]["own"], d == 0);
        EXPECT_EQ(r["green"]["own"], d == 1);
        EXPECT_EQ(r["blue"]["name"], d == 0 ? blueName + " (YOU_MARK)" : blueName);
        EXPECT_EQ(r["green"]["name"], d == 1 ? greenName + " (YOU_MARK)" : greenName);
    }
    EXPECT_EQ(pair.last(0)["statistics"]["wonOnline"], 1);
    EXPECT_EQ(pair.last(1)["statistics"]["playedOnline"], 1);
    EXPECT_EQ(pair.last(1)["statistics"]["wonOnline"], 0);
}

namespace {

// Both devices at the standings of a decided match: blue (device 0, the
// master) won with one throw of 5.
::testing::AssertionResult decidedMatch(OnlineRig& pair) {
    ::testing::AssertionResult started = pair.startMatch(0);
    if (!started) return started;
    for (int d = 0; d < 2; ++d)
        for (int c : {1, 3})
            for (int k = 0; k < 4; ++k)
                pair.device(d).ok("set brikkePos." + std::to_string(c * 4 + k) + (k < 3 ? " 45" : " 40"));
    ::testing::AssertionResult thrown = pair.throwOnce(0, 5);
    if (!thrown) return thrown;
    if (!pair.stepUntil([](const json& x, const json& y) { return x["gameOver"] == true && y["gameOver"] == true; },
                        30))
        return ::testing::AssertionFailure() << "the match was not decided on both";
    for (int d = 0; d < 2; ++d) {
        if (!pair.stepUntil([d](const json& x, const json& y) { return (d ? y : x)["popup"]["open"] == true; }, 10))
            return ::testing::AssertionFailure() << "no finisher's message on " << d;
        pair.device(d).ok("wait 0.5");
        pair.device(d).ok("press Ok");
    }
    if (!pair.stepUntil(
            [](const json& x, const json& y) { return x["results"]["open"] == true && y["results"]["open"] == true; },
            5))
        return ::testing::AssertionFailure() << "no standings";
    return ::testing::AssertionSuccess();
}

bool pressed(DriverProcess& d, const std::string& label) { return d.send("press " + label).value("ok", false); }

}  // namespace

// A rematch both players accept: the same two play a new match in the same
// room, from empty yards, the master in turn as blue.
TEST(OnlineResults, ARematchBothAcceptStartsTheSameMatchInTheRoom) {
    RelayProcess relay;
    ASSERT_TRUE(relay.running());
    OnlineRig pair(relay.address(), 73);
    ASSERT_TRUE(decidedMatch(pair));
    const json before0 = pair.last(0), before1 = pair.last(1);
    EXPECT_EQ(before1["results"]["rematch"]["possible"], true);

    ASSERT_TRUE(pressed(pair.device(1), "PLAY_AGAIN"));  // the loser offers
    ASSERT_TRUE(
        pair.stepUntil([](const json& x, const json&) { return x["results"]["rematch"]["theirs"] == true; }, 10));
    EXPECT_EQ(pair.last(1)["results"]["rematch"]["mine"], true);
    bool told = false;
    for (const auto& l : pair.last(0)["labels"]) told |= l["text"] == "REMATCH_OFFERED";
    EXPECT_TRUE(told) << "the winner is told of the offer";
    ASSERT_TRUE(pressed(pair.device(0), "PLAY_AGAIN"));  // and accepts

    ASSERT_TRUE(pair.stepUntil(
        [](const json& x, const json& y) {
            return x["gameStatus"] == 101 && y["gameStatus"] == 101 && x["gameOver"] == false && y["gameOver"] == false;
        },
        20));
    for (int d = 0; d < 2; ++d) {
        SCOPED_TRACE(d);
        const json& s = pair.last(d);
        EXPECT_EQ(s["playMode"], 4);
        EXPECT_EQ(s["brikkePos"], json(std::vector<int>(16, 0)));
        EXPECT_EQ(s["GCPlayerStatus"], json({0, 1, 0, 1}));
        EXPECT_EQ(s["playersCompleted"], 0);
        EXPECT_EQ(s["results"]["open"], false);
        EXPECT_EQ(s["room"]["myID"], (d ? before1 : before0)["room"]["myID"]) << "the same room, the same players";
        EXPECT_EQ(s["GCPlayerIds"], before0["GCPlayerIds"]);
        EXPECT_EQ(s["playerTurn"], 1);
    }
    EXPECT_EQ(pair.last(0)["channel"]["myTurn"], true);
    EXPECT_EQ(pair.last(1)["channel"]["myTurn"], false);
    // And it is played: a throw goes across as in any match.
    EXPECT_TRUE(pair.playTurn());
    EXPECT_TRUE(pair.agree());
}

// An offer the other player refuses by leaving: both end in the main menu.
TEST(OnlineResults, ARefusedRematchSendsBothBackToTheMenu) {
    RelayProcess relay;
    ASSERT_TRUE(relay.running());
    OnlineRig pair(relay.address(), 79);
    ASSERT_TRUE(decidedMatch(pair));
    ASSERT_TRUE(pressed(pair.device(0), "PLAY_AGAIN"));
    ASSERT_TRUE(
        pair.stepUntil([](const json&, const json& y) { return y["results"]["rematch"]["theirs"] == true; }, 10));
    ASSERT_TRUE(pressed(pair.device(1), "MAIN_MENU"));
    EXPECT_TRUE(pair.backInMainMenu(1));
    EXPECT_TRUE(pair.backInMainMenu(0, 60));
    EXPECT_EQ(pair.device(0).state()["playMode"], 0);
}

// An offer that the other player leaves unanswered: after a while both
// devices end the match and are back in the main menu.
TEST(OnlineResults, AnUnansweredRematchOfferEndsInTheMenu) {
    RelayProcess relay;
    ASSERT_TRUE(relay.running());
    OnlineRig pair(relay.address(), 83);
    ASSERT_TRUE(decidedMatch(pair));
    ASSERT_TRUE(pressed(pair.device(1), "PLAY_AGAIN"));
    ASSERT_TRUE(
        pair.stepUntil([](const json& x, const json&) { return x["results"]["rematch"]["theirs"] == true; }, 10));
    // Longer than the end of a decided match waits without an offer (14 s),
    // within the offer's 30 s more.
    ASSERT_TRUE(
        pair.stepUntil([](const json& x, const json& y) { return x["playMode"] == 0 && y["playMode"] == 0; }, 75));
    EXPECT_TRUE(pair.backInMainMenu(0));
    EXPECT_TRUE(pair.backInMainMenu(1));
}

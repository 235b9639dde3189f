// Matchmaker play (mode 3) in the real game, fed through Multiplayer's
// by-name messages as a matchmaker would feed them: the match it starts
// moves to blue and green, the local player throws on its seat, and the
// local seat leaves the match 2 s after it ends.
#include <gtest/gtest.h>

#include "tests/support/driver_process.h"

using namespace ludotest;
using nlohmann::json;

namespace {

bool hasButton(const json& s, const std::string& text) {
    for (const json& b : s["buttons"])
        if (b["text"] == text && b.value("enabled", false)) return true;
    return false;
}

}  // namespace

TEST(MatchmakerPlay, ATwoPlayerMatchMovesToBlueAndGreenAndTheLocalSeatLeavesAfterTheEnd) {
    DriverProcess d({"--headless", "--lang", "keys", "--seed", "3"});
    d.ok("frames 10");
    d.ok("press PLAY");
    d.ok("frames 5");
    d.ok("set playMode 3");
    // The local player has id 20 and meets player 3, who sorts first: the
    // local seat is 1 and the other device, seat 0, chose the first turn.
    d.ok("set GCMyId \"20\"");
    d.ok("set GCMyAlias \"Me\"");
    EXPECT_TRUE(d.ok("call GameFunctions matchmakerFoundMatch 1")["received"].get<bool>());
    EXPECT_EQ(d.state()["gameStatus"], 9);
    d.ok("call GameFunctions playerConnected \"G:3\"");
    d.ok("call GameFunctions getMessage \"ALIA3|Ann\"");
    d.ok("call GameFunctions getMessage \"TURN5 3,20\"");  // seat 1 begins
    ASSERT_TRUE(d.ok("until gameStatus == 101 2")["met"].get<bool>());
    d.ok("frames 2");

    json s = d.state();
    EXPECT_EQ(s["playMode"], 3);
    EXPECT_EQ(s["GCPlayerStatus"], json({0, 1, 0, 1}));
    EXPECT_EQ(s["GCPlayerIds"][1], "3");
    EXPECT_EQ(s["GCPlayerIds"][3], "20");
    EXPECT_EQ(s["GCPlayerAlias"][1], "Ann");
    EXPECT_EQ(s["GCPlayerAlias"][3], "Me");
    // Seat 1 began, now green: the local player, who may throw.
    EXPECT_EQ(s["playerTurn"], 3);
    EXPECT_EQ(s["GCcurPlayer"], 0);
    EXPECT_TRUE(hasButton(s, "ROLLDICE")) << s["buttons"].dump();
    EXPECT_TRUE(hasButton(s, "CHAT")) << s["buttons"].dump();

    // Three tries without a six (every chip in the yard): the turn passes to
    // the peer's blue, and the local player may not throw then.
    for (int tryNo = 0; tryNo < 3; ++tryNo) {
        d.ok("die 3");
        ASSERT_TRUE(d.send("press ROLLDICE").value("ok", false)) << "try " << tryNo;
        ASSERT_TRUE(d.ok("until gameStatus == 101 10")["met"].get<bool>());
        d.ok("frames 2");
    }
    s = d.state();
    EXPECT_EQ(s["playerTurn"], 1);
    EXPECT_FALSE(hasButton(s, "ROLLDICE")) << "the peer's turn";

    // The peer's messages: a six bringing blue's first chip out (it throws
    // again), then a pass, which hands the turn to green without a throw.
    d.ok(
        "call GameFunctions getMessage \"MOVE1"
        "6"
        "04"
        "99\"");
    d.ok("frames 3");
    s = d.state();
    EXPECT_EQ(s["brikkePos"][4], 1) << "the peer's move is applied";
    EXPECT_EQ(s["playerTurn"], 1) << "a six throws again";
    d.ok("call GameFunctions getMessage \"NEXT12\"");
    d.ok("frames 3");
    s = d.state();
    EXPECT_EQ(s["playerTurn"], 3);
    EXPECT_TRUE(hasButton(s, "ROLLDICE")) << s["buttons"].dump();

    // Leaving through the pause screen ends the match; the local seat stays
    // in play for 2 s, then leaves it.
    std::string pause;
    for (const json& b : s["buttons"])
        if (b.value("image", std::string()).find("PauseButton") != std::string::npos) pause = b["style"];
    ASSERT_FALSE(pause.empty()) << s["buttons"].dump();
    d.ok("press " + pause);
    d.ok("frames 2");
    ASSERT_TRUE(d.send("press MAIN_MENU").value("ok", false));
    d.ok("frames 2");
    s = d.state();
    EXPECT_EQ(s["gameStatus"], 1);
    EXPECT_EQ(s["playMode"], 0);
    EXPECT_EQ(s["GCPlayerStatus"], json({0, 1, 0, 1}));
    d.ok("wait 1.5");
    EXPECT_EQ(d.state()["GCPlayerStatus"][3], 1) << "not before 2 s";
    d.ok("wait 1");
    EXPECT_EQ(d.state()["GCPlayerStatus"], json({0, 1, 0, 0}));
}

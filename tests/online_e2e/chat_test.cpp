// Chat between the two devices of a room match: the line arrives with the
// sender's name and the bubble of the sender's seat, also when both players
// kept the same name.
#include <gtest/gtest.h>

#include "tests/online_e2e/online_rig.h"
#include "tests/support/relay_process.h"

using namespace ludotest;
using nlohmann::json;

namespace {

// Opens the chat box on device `from`, types `text` into it and sends it.
::testing::AssertionResult sendChat(OnlineRig& pair, int from, const std::string& text) {
    DriverProcess& d = pair.device(from);
    if (!d.send("press CHAT").value("ok", false)) return ::testing::AssertionFailure() << "no CHAT button";
    json s = d.state();
    if (s["showInputChat"] != true) return ::testing::AssertionFailure() << "the chat box did not open";
    // The text field lies right below the box's header (105 and 80 of its
    // 65 units of height): touch it to give it the keyboard.
    const json* header = nullptr;
    for (const json& l : s["labels"])
        if (l["text"] == "CHAT_PHEADER") header = &l;
    if (!header) return ::testing::AssertionFailure() << "no chat header: " << s["labels"].dump();
    double x = (*header)["rect"][0], y = (*header)["rect"][1], w = (*header)["rect"][2], h = (*header)["rect"][3];
    d.ok("tap " + std::to_string(static_cast<int>(x + w / 2)) + " " + std::to_string(static_cast<int>(y + 105 * h / 65)));
    d.ok("type " + text);
    if (!d.send("press SEND").value("ok", false)) return ::testing::AssertionFailure() << "no SEND button";
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(OnlineChat, ALineReachesTheOtherDeviceWithTheSendersBubble) {
    RelayProcess relay;
    ASSERT_TRUE(relay.running());
    OnlineRig pair(relay.address(), 80);
    // Both players chose the same name; only the relay ids tell them apart.
    for (int i = 0; i < 2; ++i) pair.device(i).ok("set GCMyAlias \"Sam\"");
    ASSERT_TRUE(pair.startMatch(0));
    // The relay keeps names unique in a room: the joiner's gets a suffix, so
    // the bubbles still tell the two players apart.
    ASSERT_EQ(pair.last(0)["GCPlayerAlias"][1], "Sam");
    ASSERT_NE(pair.last(0)["GCPlayerAlias"][1], pair.last(0)["GCPlayerAlias"][3]);

    struct Line {
        int from;
        const char* text;
        int bubble;  // the sender's seat: blue (1) made the room, green (3) joined
    };
    for (Line line : {Line{0, "good luck", 1}, Line{1, "you too", 3}}) {
        SCOPED_TRACE(line.text);
        int to = 1 - line.from;
        std::string name = pair.last(0)["GCPlayerAlias"][line.bubble];
        ASSERT_TRUE(sendChat(pair, line.from, line.text));
        ASSERT_TRUE(pair.stepUntil([to](const json& a, const json& b) { return (to == 0 ? a : b)["showChatMessage"] != 0; },
                                   5));
        json s = pair.last(to);
        EXPECT_EQ(s["chatMessage"], name + ": " + line.text);
        EXPECT_EQ(s["showChatMessage"], line.bubble);
        EXPECT_EQ(pair.last(line.from)["showChatMessage"], 0) << "the sender sees no bubble of its own";
        // Touching the bubble closes it.
        pair.device(to).ok("press " + name + ": " + line.text);
        pair.device(to).ok("frames 2");
        EXPECT_EQ(pair.device(to).state()["showChatMessage"], 0);
    }
    // The match goes on.
    for (int turn = 0; turn < 4; ++turn) ASSERT_TRUE(pair.playTurn()) << "turn " << turn;
}

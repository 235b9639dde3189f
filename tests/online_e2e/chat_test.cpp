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
    d.ok("tap " + std::to_string(static_cast<int>(x + w / 2)) + " " +
         std::to_string(static_cast<int>(y + 105 * h / 65)));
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
        int seat;    // blue (1) made the room, green (3) joined
        int bubble;  // the picture in the sender's colour: 3 blue, 2 green
    };
    for (Line line : {Line{0, "good luck", 1, 3}, Line{1, "you too", 3, 2}}) {
        SCOPED_TRACE(line.text);
        int to = 1 - line.from;
        std::string name = pair.last(0)["GCPlayerAlias"][line.seat];
        ASSERT_TRUE(sendChat(pair, line.from, line.text));
        ASSERT_TRUE(pair.stepUntil(
            [to](const json& a, const json& b) { return (to == 0 ? a : b)["showChatMessage"] != 0; }, 5));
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

TEST(OnlineChat, ALineReachesEveryoneInARoomOfFourInTheSendersColour) {
    RelayProcess relay;
    ASSERT_TRUE(relay.running());
    OnlineRig rig(relay.address(), 84, 4);
    ASSERT_TRUE(rig.startFriendMatch(0, 4));
    // Yellow (device 2: seat j is the j-th device here), a colour a room of
    // two never has: all three others see its line in a yellow bubble.
    const int bubbleOfSeat[4] = {1, 3, 4, 2};  // red, blue, yellow, green pictures
    for (int from : {2}) {
        ASSERT_TRUE(sendChat(rig, from, "hello"));
        bool all = rig.stepUntil(
            [from](const std::vector<json>& s) {
                for (int i = 0; i < 4; ++i)
                    if (i != from && s[i]["showChatMessage"] == 0) return false;
                return true;
            },
            5);
        ASSERT_TRUE(all);
        std::string name = rig.last(0)["GCPlayerAlias"][from];
        for (int i = 0; i < 4; ++i) {
            if (i == from) continue;
            EXPECT_EQ(rig.last(i)["showChatMessage"], bubbleOfSeat[from]) << "device " << i;
            EXPECT_EQ(rig.last(i)["chatMessage"], name + ": hello") << "device " << i;
        }
        EXPECT_EQ(rig.last(from)["showChatMessage"], 0) << "the sender sees no bubble of its own";
    }
}

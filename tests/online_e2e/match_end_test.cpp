// The end of an online match, every way it comes: what belonged to the match
// (the chat box, the last chat bubble, a popup of the turn) goes with it and
// the main menu returns; a decided match ends by itself on both devices; the
// next match starts clean.
//
// "Near the end" matches start with the debug board (DebugMode on both
// devices): blue, the room's master, needs a 1 to bring its last chip home.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <ostream>
#include <thread>

#include "tests/online_e2e/online_rig.h"
#include "tests/support/relay_process.h"

using namespace ludotest;
using nlohmann::json;

namespace {

bool ended(const json& s) { return s["gameStatus"] == 1 && s["playMode"] == 0 && s["gameIsPlaying"] == false; }

::testing::AssertionResult openChatBox(DriverProcess& d) {
    if (!d.send("press CHAT").value("ok", false)) return ::testing::AssertionFailure() << "no CHAT button";
    d.ok("frames 2");
    if (d.state()["showInputChat"] != true) return ::testing::AssertionFailure() << "the chat box did not open";
    return ::testing::AssertionSuccess();
}

// Both devices start a match with blue one throw of 1 from winning.
::testing::AssertionResult startNearTheEnd(OnlineRig& pair) {
    for (int i = 0; i < 2; ++i) pair.device(i).ok("set DebugMode true");
    ::testing::AssertionResult started = pair.startMatch(0);
    if (!started) return started;
    if (pair.last(0)["brikkePos"][7] != 44)
        return ::testing::AssertionFailure() << "no debug board: " << pair.last(0)["brikkePos"];
    return ::testing::AssertionSuccess();
}

// Steps both devices (wall clock, for what the relay decides) until device i
// has ended its match; false after `seconds`.
bool endedByWallClock(OnlineRig& pair, int i, double seconds) {
    auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::duration<double>(seconds)) {
        if (pair.stepUntil([i](const json& a, const json& b) { return ended(i == 0 ? a : b); }, 0)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

enum class Ending {
    OpponentLeavesThroughTheMenu,
    OpponentQuitsTheApp,
    OpponentsConnectionDrops,
    ChatterLoses,
    ChatterWins
};

struct EndingCase {
    const char* name;
    Ending ending;
};
void PrintTo(const EndingCase& c, std::ostream* os) { *os << c.name; }

class ChatBoxAtTheEnd : public ::testing::TestWithParam<EndingCase> {};

}  // namespace

// The player whose chat box is open when the match ends gets the main menu
// back (after the match's last message and the dialogue boxes), its PLAY
// button working; the box is closed.
TEST_P(ChatBoxAtTheEnd, ClosesAndTheMainMenuReturns) {
    const Ending ending = GetParam().ending;
    const bool decided = ending == Ending::ChatterLoses || ending == Ending::ChatterWins;
    // A dropped connection is noticed by the relay after its silence time-out.
    RelayProcess relay(ending == Ending::OpponentsConnectionDrops ? std::vector<std::string>{"--timeout", "5"}
                                                                  : std::vector<std::string>{});
    ASSERT_TRUE(relay.running());
    OnlineRig pair(relay.address(), 300 + static_cast<unsigned>(ending));
    if (decided) ASSERT_TRUE(startNearTheEnd(pair));
    else ASSERT_TRUE(pair.startMatch(0));

    // Device 0 is blue and in turn; the chatter is device 1 unless it wins.
    const int chatter = ending == Ending::ChatterWins ? 0 : 1;
    const int other = 1 - chatter;
    std::string winnerName = pair.last(0)["GCPlayerAlias"][1];
    switch (ending) {
        case Ending::OpponentLeavesThroughTheMenu:
            ASSERT_TRUE(openChatBox(pair.device(chatter)));
            ASSERT_TRUE(pair.leaveThroughMenu(other));
            break;
        case Ending::OpponentQuitsTheApp:
            ASSERT_TRUE(openChatBox(pair.device(chatter)));
            pair.quit(other);
            break;
        case Ending::OpponentsConnectionDrops:
            ASSERT_TRUE(openChatBox(pair.device(chatter)));
            pair.kill(other);
            ASSERT_TRUE(endedByWallClock(pair, chatter, 20)) << pair.last(chatter)["room"].dump();
            break;
        case Ending::ChatterLoses:
            // The box is open while the winning move arrives.
            ASSERT_TRUE(openChatBox(pair.device(chatter)));
            ASSERT_TRUE(pair.throwOnce(0, 1));
            break;
        case Ending::ChatterWins: {
            // The winner reads its message, then opens the box.
            ASSERT_TRUE(pair.throwOnce(0, 1));
            DriverProcess& d = pair.device(chatter);
            ASSERT_TRUE(d.ok("until gameOver == true 5")["met"].get<bool>());
            for (int tries = 0; tries < 20 && d.state()["popup"]["open"] == true; ++tries) {
                d.send("press Ok");  // refused while it still moves: tried again
                d.ok("frames 10");
            }
            d.ok("frames 2");  // the bar is drawn again once the popup is gone
            ASSERT_TRUE(openChatBox(d));
            break;
        }
    }

    // Nobody touches anything: the match ends for the chatter by itself.
    ASSERT_TRUE(pair.stepUntil([chatter](const json& a, const json& b) { return ended(chatter == 0 ? a : b); }, 60))
        << pair.last(chatter)["popup"].dump();
    json s = pair.last(chatter);
    EXPECT_EQ(s["showInputChat"], false);
    EXPECT_EQ(s["showMainMenu"], true);
    if (decided) {
        // The match kept its result: blue's last chip came home on both
        // boards, and nobody won by the other's leaving.
        EXPECT_EQ(s["brikkePos"][7], 45);
        EXPECT_EQ(s["popup"]["text"], (ending == Ending::ChatterWins ? "CONGRAT" : "") + winnerName + " WINS");
    }
    ASSERT_TRUE(pair.backInMainMenu(chatter));
    EXPECT_EQ(pair.device(chatter).state()["showInputChat"], false);
}

INSTANTIATE_TEST_SUITE_P(
    Online, ChatBoxAtTheEnd,
    ::testing::Values(EndingCase{"OpponentLeavesThroughTheMenu", Ending::OpponentLeavesThroughTheMenu},
                      EndingCase{"OpponentQuitsTheApp", Ending::OpponentQuitsTheApp},
                      EndingCase{"OpponentsConnectionDrops", Ending::OpponentsConnectionDrops},
                      EndingCase{"ChatterLoses", Ending::ChatterLoses}, EndingCase{"ChatterWins", Ending::ChatterWins}),
    [](const ::testing::TestParamInfo<EndingCase>& info) { return std::string(info.param.name); });

namespace {

struct DecidedCase {
    const char* name;
    bool reminderFirst;  // the winner waits for its your-turn reminder before the deciding throw
};
void PrintTo(const DecidedCase& c, std::ostream* os) { *os << c.name; }

class DecidedMatch : public ::testing::TestWithParam<DecidedCase> {};

}  // namespace

// Once the first colour is home, both devices end the match by themselves
// while the finisher's message stays open (nobody presses Ok): the winner's
// device when its reminder deadline passes, the other as its room empties.
TEST_P(DecidedMatch, EndsOnBothDevicesWithoutATouch) {
    RelayProcess relay;
    ASSERT_TRUE(relay.running());
    OnlineRig pair(relay.address(), GetParam().reminderFirst ? 320 : 322);
    ASSERT_TRUE(startNearTheEnd(pair));
    if (GetParam().reminderFirst) {
        ASSERT_TRUE(pair.stepUntil([](const json& a, const json&) { return a["popup"]["open"] == true; }, 30))
            << "no your-turn reminder";
    }
    ASSERT_TRUE(pair.throwOnce(0, 1));  // closes a reminder first
    ASSERT_TRUE(pair.stepUntil(
        [](const json& a, const json& b) { return a["gameOver"] == true && b["gameOver"] == true; }, 10));
    std::string winner = pair.last(0)["GCPlayerAlias"][1];
    for (int i = 0; i < 2; ++i) EXPECT_EQ(pair.last(i)["popup"]["open"], true) << "device " << i;

    // The reminder's 14 s and the wait for the last answers, with room to spare;
    // the room client hears of its own disconnection in the frame after.
    auto left = [](const json& s) { return ended(s) && s["room"]["players"] == 0; };
    ASSERT_TRUE(pair.stepUntil([&](const json& a, const json& b) { return left(a) && left(b); }, 40))
        << "0: " << pair.last(0)["gameStatus"] << " " << pair.last(0)["popup"].dump()
        << "\n1: " << pair.last(1)["gameStatus"] << " " << pair.last(1)["popup"].dump();
    // The finishers' messages are still up, each with the match's result.
    EXPECT_EQ(pair.last(0)["popup"]["text"], "CONGRAT" + winner + " WINS");
    EXPECT_EQ(pair.last(1)["popup"]["text"], winner + " WINS");
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(pair.last(i)["brikkePos"][7], 45) << "device " << i;
        EXPECT_EQ(pair.last(i)["room"]["players"], 0) << "device " << i;
        ASSERT_TRUE(pair.backInMainMenu(i));
    }
}

INSTANTIATE_TEST_SUITE_P(Online, DecidedMatch,
                         ::testing::Values(DecidedCase{"WonAtOnce", false}, DecidedCase{"WonAfterTheReminder", true}),
                         [](const ::testing::TestParamInfo<DecidedCase>& info) {
                             return std::string(info.param.name);
                         });

// A chat bubble left unread when a match ends is not carried into the next
// one, which starts with no bubble and the CHAT button on both devices.
TEST(OnlineMatchEnd, TheNextMatchStartsWithoutTheLastBubble) {
    RelayProcess relay;
    ASSERT_TRUE(relay.running());
    OnlineRig pair(relay.address(), 330);
    ASSERT_TRUE(pair.startMatch(0));
    DriverProcess& sender = pair.device(0);
    ASSERT_TRUE(openChatBox(sender));
    // The text field lies right below the box's header (105 and 80 of its
    // 65 units of height): a tap there gives it the keyboard.
    json box = sender.state();
    const json* header = nullptr;
    for (const json& l : box["labels"])
        if (l["text"] == "CHAT_PHEADER") header = &l;
    ASSERT_NE(header, nullptr) << box["labels"].dump();
    const json& r = (*header)["rect"];
    sender.ok("tap " + std::to_string(static_cast<int>(r[0].get<double>() + r[2].get<double>() / 2)) + " " +
              std::to_string(static_cast<int>(r[1].get<double>() + 105 * r[3].get<double>() / 65)));
    sender.ok("type good luck");
    ASSERT_TRUE(sender.send("press SEND").value("ok", false));
    ASSERT_TRUE(pair.stepUntil([](const json&, const json& b) { return b["showChatMessage"] != 0; }, 5));

    // The sender leaves; the line stays unread on the other device.
    ASSERT_TRUE(pair.leaveThroughMenu(0));
    ASSERT_TRUE(pair.backInMainMenu(0));
    ASSERT_TRUE(pair.backInMainMenu(1));

    ASSERT_TRUE(pair.startMatch(1));
    pair.step(2);
    for (int i = 0; i < 2; ++i) {
        json s = pair.device(i).state();
        EXPECT_EQ(s["showChatMessage"], 0) << "device " << i;
        EXPECT_NE(findButton(s, "CHAT"), nullptr) << "device " << i << ": " << s["buttons"].dump();
    }
}

// The relay shuts down while the player in turn has the your-turn reminder
// open: the match ends without a result, and the reminder goes with it, so
// the main menu is not hidden under a message of a match that is over.
TEST(OnlineMatchEnd, AReminderOpenWhenTheRelayShutsDownCloses) {
    auto relay = std::make_unique<RelayProcess>(std::vector<std::string>{"--timeout", "5"});
    ASSERT_TRUE(relay->running());
    OnlineRig pair(relay->address(), 340);
    ASSERT_TRUE(pair.startMatch(0));
    ASSERT_TRUE(pair.stepUntil([](const json& a, const json&) { return a["popup"]["open"] == true; }, 30))
        << "no your-turn reminder";
    ASSERT_EQ(pair.last(0)["popup"]["text"].get<std::string>().find("YOURTURN"), 0u) << pair.last(0)["popup"].dump();
    relay.reset();
    ASSERT_TRUE(endedByWallClock(pair, 0, 30)) << pair.last(0)["room"].dump();
    // Nothing pressed: it slides out as on Ok.
    DriverProcess& d = pair.device(0);
    ASSERT_TRUE(d.ok("until popup.open == false 2")["met"].get<bool>()) << d.state()["popup"].dump();
    ASSERT_TRUE(pair.backInMainMenu(0));
}

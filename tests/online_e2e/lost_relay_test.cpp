// The relay dies in the middle of a match (killed: it tells nobody), for good
// or back on the same port a few seconds later. Both devices notice on the
// real clock, whatever clock they run on and however they are stepped, and
// return to the main menu within about ten seconds.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <ostream>
#include <thread>

#include "tests/online_e2e/online_rig.h"
#include "tests/support/relay_process.h"

using namespace ludotest;
using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {

enum class Pumping {
    LongWaits,    // "wait 5" (five seconds of the game's clock, flat out), then half a second of nothing
    ShortFrames,  // "frames 6" every 20 ms, about the pace of a real device
};

struct LostCase {
    const char* name;
    bool comesBack;  // a new relay on the same port 3 s after the kill
    Pumping pumping;
};

void PrintTo(const LostCase& c, std::ostream* os) { *os << c.name; }

class LostRelay : public ::testing::TestWithParam<LostCase> {};

bool backInMenu(const json& s) {
    return s["gameStatus"] == 1 && s["playMode"] == 0 && s["gameIsPlaying"] == false &&
           s["room"]["gameStarted"] == false;
}

}  // namespace

TEST_P(LostRelay, BothDevicesLeaveTheMatchWithinAboutTenSecondsOfRealTime) {
    const LostCase& c = GetParam();
    RelayProcess relay;
    ASSERT_TRUE(relay.running());
    OnlineRig pair(relay.address(), 70);
    ASSERT_TRUE(pair.startMatch(0));
    for (int turn = 0; turn < 4; ++turn) ASSERT_TRUE(pair.playTurn()) << "turn " << turn;

    relay.kill();
    Clock::time_point killed = Clock::now();
    bool restarted = false;
    double leftAfter[2] = {-1, -1};
    json s[2];
    while (Clock::now() - killed < std::chrono::seconds(25) && (leftAfter[0] < 0 || leftAfter[1] < 0)) {
        if (c.comesBack && !restarted && Clock::now() - killed > std::chrono::seconds(3)) {
            ASSERT_TRUE(relay.restart());
            restarted = true;
        }
        for (int i = 0; i < 2; ++i) {
            if (leftAfter[i] >= 0) continue;
            DriverProcess& d = pair.device(i);
            d.ok(c.pumping == Pumping::LongWaits ? "wait 5" : "frames 6");
            s[i] = d.state();
            if (backInMenu(s[i])) leftAfter[i] = std::chrono::duration<double>(Clock::now() - killed).count();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(c.pumping == Pumping::LongWaits ? 500 : 20));
    }
    std::cout << "[ measured ] left after " << leftAfter[0] << " s and " << leftAfter[1] << " s\n";
    for (int i = 0; i < 2; ++i) {
        ASSERT_GE(leftAfter[i], 0) << "device " << i << " is still in the match: room " << s[i]["room"].dump()
                                   << ", state " << s[i]["gameStatus"];
        // Ten seconds, with room for a loaded machine; ENet left to itself
        // waits up to 30 s, and a game clock that runs slow or fast would
        // stretch or shrink it.
        EXPECT_LT(leftAfter[i], 12.0) << "device " << i;
        EXPECT_GT(leftAfter[i], 3.0) << "device " << i << " gave up on a relay that was merely quiet";
    }
    // Back in a usable main menu on both.
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(pair.backInMainMenu(i)) << "device " << i;
}

INSTANTIATE_TEST_SUITE_P(Killed, LostRelay,
                         ::testing::Values(LostCase{"GoneLongWaits", false, Pumping::LongWaits},
                                           LostCase{"GoneShortFrames", false, Pumping::ShortFrames},
                                           LostCase{"BackOnTheSamePortLongWaits", true, Pumping::LongWaits},
                                           LostCase{"BackOnTheSamePortShortFrames", true, Pumping::ShortFrames}),
                         [](const ::testing::TestParamInfo<LostCase>& info) { return std::string(info.param.name); });

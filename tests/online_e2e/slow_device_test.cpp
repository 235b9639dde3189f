// A device that gets no CPU for several seconds near the end of a match is a
// slow device, not a vanished one: nobody is dropped, the match goes on when
// it wakes, and it ends with both boards alike and the true winner.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <thread>

#include "tests/online_e2e/online_rig.h"
#include "tests/support/relay_process.h"

using namespace ludotest;
using json = nlohmann::json;

namespace {

struct Starved {
    const char* name;
    bool inTurn;  // the frozen device is the one that must throw next
    unsigned seed;
};

void PrintTo(const Starved& c, std::ostream* os) { *os << c.name; }

class SlowDevice : public ::testing::TestWithParam<Starved> {};

int chipsHome(const json& s, int colour) {
    int home = 0;
    for (int k = 0; k < 4; ++k) home += s["brikkePos"][colour * 4 + k] == 45;
    return home;
}

// Seconds without CPU: longer than a loaded phone or a mobile network's
// drop-out leaves a game without a word, well within the link time-out.
constexpr auto kFrozen = std::chrono::seconds(6);

}  // namespace

TEST_P(SlowDevice, FrozenForSecondsNearTheEndIsWaitedForAndTheMatchEndsAlike) {
    RelayProcess relay(std::vector<std::string>{});
    ASSERT_TRUE(relay.running());
    OnlineRig pair(relay.address(), GetParam().seed);
    ASSERT_TRUE(pair.startMatch(0));
    // Near the end: a colour with three chips home.
    for (int turn = 0; chipsHome(pair.last(0), 1) < 3 && chipsHome(pair.last(0), 3) < 3; ++turn) {
        ASSERT_LT(turn, 2000);
        ASSERT_TRUE(pair.playTurn()) << "turn " << turn;
    }
    ASSERT_FALSE(pair.last(0)["gameOver"].get<bool>());

    int thrower = pair.deviceInTurn();
    ASSERT_GE(thrower, 0);
    int frozen = GetParam().inTurn ? thrower : 1 - thrower;
    int awake = 1 - frozen;
    if (!GetParam().inTurn) {
        // The move goes out to a device that does not run.
        pair.device(frozen).freeze();
        ASSERT_TRUE(pair.throwOnce(thrower));
    } else {
        pair.device(frozen).freeze();
    }
    // The other device runs on, by the wall clock, as a phone would.
    auto frozenAt = std::chrono::steady_clock::now();
    DriverProcess& d = pair.device(awake);
    json s;
    while (std::chrono::steady_clock::now() - frozenAt < kFrozen) {
        d.ok("frames 6");
        s = d.state();
        ASSERT_EQ(s["room"]["players"], 2) << "the frozen device was taken for gone";
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    pair.device(frozen).thaw();

    ASSERT_TRUE(pair.settle());
    ASSERT_TRUE(pair.playToTheEnd());
    json a = pair.last(0), b = pair.last(1);
    int winner = chipsHome(a, 1) == 4 ? 1 : chipsHome(a, 3) == 4 ? 3 : -1;
    ASSERT_NE(winner, -1) << a["brikkePos"].dump();
    EXPECT_EQ(a["brikkePos"], b["brikkePos"]);
    std::string name = a["GCPlayerAlias"][winner];
    int winnerDevice = a["GCPlayerIds"][winner] == std::to_string(a["room"]["myID"].get<int>()) ? 0 : 1;
    // A real finish on both, not a walkover for a player left alone.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(pair.atTheEnd(i).is_object()) << "device " << i << " never showed its result";
        EXPECT_EQ(pair.atTheEnd(i)["popup"]["text"], (i == winnerDevice ? "CONGRAT" : "") + name + " WINS");
    }
    EXPECT_EQ(relay.counter("flooding"), 0);
}

INSTANTIATE_TEST_SUITE_P(Starved, SlowDevice,
                         ::testing::Values(Starved{"TheWaitingDevice", false, 51},
                                           Starved{"TheDeviceInTurn", true, 52}),
                         [](const ::testing::TestParamInfo<Starved>& info) { return std::string(info.param.name); });

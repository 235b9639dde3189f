// Whole online matches between two real game processes through the relay
// server: after every throw both devices show the same board.
#include <gtest/gtest.h>

#include <ostream>

#include "tests/online_e2e/online_rig.h"
#include "tests/support/relay_process.h"

using namespace ludotest;

namespace {

struct Network {
    const char* name;
    std::vector<std::string> relayFlags;
    unsigned seed;
};

void PrintTo(const Network& c, std::ostream* os) { *os << c.name; }

class FullOnlineMatch : public ::testing::TestWithParam<Network> {};

}  // namespace

TEST_P(FullOnlineMatch, IsPlayedToTheEndWithBothBoardsAlike) {
    RelayProcess relay(GetParam().relayFlags);
    ASSERT_TRUE(relay.running());
    OnlineRig pair(relay.address(), GetParam().seed);
    ASSERT_TRUE(pair.startMatch(0));

    // The room's master begins, as blue; the joiner plays green.
    auto s0 = pair.last(0), s1 = pair.last(1);
    EXPECT_EQ(s0["playMode"], 4);
    EXPECT_EQ(s0["playerTurn"], 1);
    EXPECT_EQ(s0["GCPlayerIds"][1], std::to_string(s0["room"]["myID"].get<int>()));
    EXPECT_EQ(s0["GCPlayerIds"][3], std::to_string(s1["room"]["myID"].get<int>()));
    EXPECT_EQ(s0["GCPlayerStatus"], (nlohmann::json{0, 1, 0, 1}));
    EXPECT_TRUE(pair.agree());

    ASSERT_TRUE(pair.playToTheEnd());
    EXPECT_GT(pair.moves(), 20);

    // One colour has all four chips home, the same on both devices; each
    // device names the winner, and the winner's own device congratulates.
    auto a = pair.last(0), b = pair.last(1);
    int winner = -1;
    for (int c : {1, 3}) {
        int home = 0;
        for (int k = 0; k < 4; ++k) home += a["brikkePos"][c * 4 + k] == 45;
        if (home == 4) winner = c;
    }
    ASSERT_NE(winner, -1) << a["brikkePos"].dump();
    EXPECT_EQ(a["GCPlayerStatus"][winner], 2);
    int winnerDevice = a["GCPlayerIds"][winner] == std::to_string(a["room"]["myID"].get<int>()) ? 0 : 1;
    std::string name = a["GCPlayerAlias"][winner];
    for (int i = 0; i < 2; ++i) {
        const auto& end = pair.atTheEnd(i);
        ASSERT_TRUE(end.is_object()) << "device " << i << " never showed its result";
        EXPECT_EQ(end["playersCompleted"], 1) << "device " << i;
        EXPECT_EQ(end["brikkePos"], a["brikkePos"]) << "device " << i;
        EXPECT_EQ(end["popup"]["text"], (i == winnerDevice ? "CONGRAT" : "") + name + " WINS") << "device " << i;
    }
    if (GetParam().relayFlags.empty()) EXPECT_EQ(relay.counter("dropped"), 0);
    else EXPECT_GT(relay.counter("dropped"), 0) << "the relay should have thrown calls away";
}

INSTANTIATE_TEST_SUITE_P(
    Relay, FullOnlineMatch,
    ::testing::Values(Network{"Reliable", {}, 11},
                      Network{"Dropping10Percent", {"--drop-rate", "0.1", "--seed", "5"}, 21},
                      Network{"Dropping10PercentOtherSeed", {"--drop-rate", "0.1", "--seed", "8"}, 31}),
    [](const ::testing::TestParamInfo<Network>& info) { return std::string(info.param.name); });

// Friend rooms of three and four players between real game processes
// through the relay server: filled by code, seated in the master's list
// order, played to the end with every board alike; a random match stays a
// room of two.
#include <gtest/gtest.h>

#include <ostream>

#include "tests/online_e2e/online_rig.h"
#include "tests/support/relay_process.h"

using namespace ludotest;
using nlohmann::json;

namespace {

struct Room {
    const char* name;
    int size;
    std::vector<std::string> relayFlags;
    unsigned seed;
};

void PrintTo(const Room& c, std::ostream* os) { *os << c.name; }

class FriendRoom : public ::testing::TestWithParam<Room> {};

int home(const json& s, int colour) {
    int n = 0;
    for (int k = 0; k < 4; ++k) n += s["brikkePos"][colour * 4 + k] == 45;
    return n;
}

}  // namespace

TEST_P(FriendRoom, FillsByCodeAndIsPlayedToTheEndWithEveryBoardAlike) {
    const Room& room = GetParam();
    RelayProcess relay(room.relayFlags);
    ASSERT_TRUE(relay.running());
    OnlineRig rig(relay.address(), room.seed, room.size);
    ASSERT_TRUE(rig.startFriendMatch(0, room.size));

    // Seat j is the j-th player of the master's list: the creator first, then
    // the friends in the order they joined; the creator begins, as red.
    const json& master = rig.last(0);
    EXPECT_EQ(master["playerTurn"], 0);
    for (int j = 0; j < room.size; ++j) {
        const json& s = rig.last(j);
        EXPECT_EQ(s["room"]["maxPlayers"], room.size);
        EXPECT_EQ(s["room"]["players"], room.size);
        EXPECT_EQ(master["GCPlayerIds"][j], std::to_string(s["room"]["myID"].get<int>())) << "seat " << j;
        EXPECT_EQ(s["room"]["seats"][j], "player");
    }
    json status = room.size == 3 ? json{1, 1, 1, 0} : json{1, 1, 1, 1};
    EXPECT_EQ(master["GCPlayerStatus"], status);
    EXPECT_TRUE(rig.agree());

    ASSERT_TRUE(rig.playToTheEnd(4000));
    EXPECT_GT(rig.moves(), 40);
    // Every colour but one is home, ranked alike on every device (as each
    // device saw the match decided: it leaves by itself soon after).
    for (int d = 0; d < room.size; ++d) {
        ASSERT_TRUE(rig.whenDecided(d).is_object()) << "device " << d << " never saw the match decided";
        const json& s = rig.whenDecided(d);
        EXPECT_EQ(s["playersCompleted"], room.size - 1) << "device " << d;
        int finished = 0;
        for (int c = 0; c < room.size; ++c) finished += home(s, c) == 4;
        EXPECT_EQ(finished, room.size - 1) << s["brikkePos"].dump();
    }
    if (room.relayFlags.empty()) EXPECT_EQ(relay.counter("dropped"), 0);
    else EXPECT_GT(relay.counter("dropped"), 0) << "the relay should have thrown calls away";
}

INSTANTIATE_TEST_SUITE_P(
    Relay, FriendRoom,
    ::testing::Values(Room{"ThreePlayers", 3, {}, 410}, Room{"FourPlayers", 4, {}, 420},
                      Room{"ThreePlayersDropping20Percent", 3, {"--drop-rate", "0.2", "--seed", "6"}, 430},
                      Room{"FourPlayersDropping20Percent", 4, {"--drop-rate", "0.2", "--seed", "7"}, 440}),
    [](const ::testing::TestParamInfo<Room>& info) { return std::string(info.param.name); });

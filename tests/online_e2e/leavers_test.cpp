// Rooms of three and four play on when players leave: a leaver's colour is
// played by the computer on the master's device (the new master's when the
// master left) and its moves reach every board; an idle player's turn is
// played for them after the deadline, and a third idle turn in a row makes
// them a leaver.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>

#include "tests/online_e2e/online_rig.h"
#include "tests/support/relay_process.h"

using namespace ludotest;
using nlohmann::json;

namespace {

struct Leaving {
    const char* name;
    int size;
    int leaver;     // device index; 0 is the room's master
    bool vanishes;  // killed (the relay notices) rather than quitting
    unsigned seed;
};

void PrintTo(const Leaving& c, std::ostream* os) { *os << c.name; }

class PlayerLeaves : public ::testing::TestWithParam<Leaving> {};

// How far the colour's chips have come (the goal counts most).
int progress(const json& s, int colour) {
    int sum = 0;
    for (int k = 0; k < 4; ++k) sum += s["brikkePos"][colour * 4 + k].get<int>();
    return sum;
}

int seatOf(const json& s) {
    std::string mine = std::to_string(s["room"]["myID"].get<int>());
    for (int c = 0; c < 4; ++c)
        if (s["GCPlayerIds"][c] == mine) return c;
    return -1;
}

}  // namespace

TEST_P(PlayerLeaves, TheOthersFinishWithTheLeaversColourPlayedByTheComputer) {
    const Leaving& c = GetParam();
    RelayProcess relay;
    ASSERT_TRUE(relay.running());
    OnlineRig rig(relay.address(), c.seed, c.size);
    ASSERT_TRUE(rig.startFriendMatch(0, c.size));
    for (int turn = 0; turn < 12; ++turn) ASSERT_TRUE(rig.playTurn()) << "turn " << turn;
    int seat = seatOf(rig.last(c.leaver));
    ASSERT_GE(seat, 0);
    int before = progress(rig.last(c.leaver), seat);
    if (c.vanishes) rig.kill(c.leaver);
    else rig.quit(c.leaver);

    // Everybody left hears who left; the colour is the computer's now, and a
    // new master is chosen when the master left.
    bool told = rig.stepUntil(
        [&](const std::vector<json>& all) {
            for (const json& s : all)
                if (s.is_object() && s["room"]["seats"][seat] != "computer") return false;
            return true;
        },
        30);
    ASSERT_TRUE(told) << rig.last(c.leaver == 0 ? 1 : 0).dump().substr(0, 400);
    int masters = 0;
    for (int i = 0; i < c.size; ++i) {
        if (!rig.alive(i)) continue;
        const json& s = rig.last(i);
        masters += s["room"]["isMaster"] == true;
        EXPECT_EQ(s["room"]["players"], c.size - 1);
        EXPECT_NE(s["dialogs"]["QuickMessage"]["text"].get<std::string>().find("ONLINE_PLAYER_LEFT"), std::string::npos)
            << "device " << i << ": " << s["dialogs"]["QuickMessage"].dump();
    }
    EXPECT_EQ(masters, 1);

    ASSERT_TRUE(rig.playToTheEnd(4000));
    ASSERT_TRUE(rig.agree());
    int survivor = c.leaver == 0 ? 1 : 0;
    EXPECT_GT(progress(rig.last(survivor), seat), before + 20) << "the leaver's colour was played on, on every board";
    for (int i = 0; i < c.size; ++i)
        if (rig.alive(i)) {
            EXPECT_EQ(rig.last(i)["playersCompleted"], c.size - 1) << "the leaver's place counts too";
        }
}

INSTANTIATE_TEST_SUITE_P(Rooms, PlayerLeaves,
                         ::testing::Values(Leaving{"MasterQuitsARoomOfThree", 3, 0, false, 510},
                                           Leaving{"PlayerVanishesFromARoomOfFour", 4, 2, true, 520},
                                           Leaving{"MasterVanishesFromARoomOfFour", 4, 0, true, 530}),
                         [](const ::testing::TestParamInfo<Leaving>& info) { return std::string(info.param.name); });

TEST(IdlePlayer, TurnsArePlayedForThemAndTheThirdMakesThemALeaver) {
    RelayProcess relay;
    ASSERT_TRUE(relay.running());
    OnlineRig rig(relay.address(), 540, 3);
    ASSERT_TRUE(rig.startFriendMatch(0, 3));
    const int idle = 1;  // blue, not the master
    int idleTurns = 0;
    for (int turn = 0; turn < 200 && idleTurns < 3; ++turn) {
        ASSERT_TRUE(rig.settle()) << "turn " << turn;
        int d = rig.deviceInTurn();
        ASSERT_GE(d, 0);
        if (d != idle) {
            ASSERT_TRUE(rig.throwOnce(d)) << "turn " << turn;
            continue;
        }
        // Nobody touches device 1: the reminder comes, and 30 s later the
        // turn is played for its player.
        // The deadline holds on the game's clock and on the wall clock.
        double remindedAt = -1, playedAt = -1;
        std::chrono::steady_clock::time_point remindedWall, playedWall;
        auto idleTurn = [&](const std::vector<json>& all) {
            const json& s = all[idle];
            if (remindedAt < 0 && s["popup"]["open"] == true && s["popup"]["text"] == "YOURTURN") {
                remindedAt = s["time"];
                remindedWall = std::chrono::steady_clock::now();
            }
            // (The last idle turn's message may still be up when this one begins.)
            if (remindedAt >= 0 && playedAt < 0 && s["dialogs"]["QuickMessage"]["text"] == "ONLINE_PLAYED_FOR_YOU" &&
                s["dialogs"]["QuickMessage"]["open"] == true) {
                playedAt = s["time"];
                playedWall = std::chrono::steady_clock::now();
            }
            return playedAt >= 0 && s["channel"]["myTurn"] == false;
        };
        // The game's clock runs far ahead meanwhile: the wait is bounded on the wall clock.
        bool played = false;
        for (auto start = std::chrono::steady_clock::now();
             !played && std::chrono::steady_clock::now() - start < std::chrono::seconds(60);)
            played = rig.stepUntil(idleTurn, 3600);
        ASSERT_TRUE(played) << "idle turn " << idleTurns << ": " << rig.last(idle).dump().substr(0, 600);
        ++idleTurns;
        ASSERT_GE(remindedAt, 0);
        EXPECT_GE(playedAt - remindedAt, 29.9) << "not before the deadline on the game's clock";
        double wall = std::chrono::duration<double>(playedWall - remindedWall).count();
        EXPECT_GE(wall, 29.5) << "nor on the wall clock";
        EXPECT_LE(wall, 32.0);
        if (idleTurns < 3) {
            EXPECT_NE(rig.last(idle)["gameStatus"], 1) << "still in the match after " << idleTurns;
        }
    }
    ASSERT_EQ(idleTurns, 3);
    // After the third the device has left the match and says why; the
    // others play its colour on.
    bool left = rig.stepUntil(
        [&](const std::vector<json>& all) { return all[idle]["gameStatus"] == 1 && all[idle]["playMode"] == 0; }, 30);
    ASSERT_TRUE(left) << rig.last(idle).dump().substr(0, 600);
    EXPECT_EQ(rig.last(idle)["popup"]["text"], "ONLINE_IDLE_LEFT");
    int before = progress(rig.last(0), 1);
    rig.quit(idle);
    bool computer = rig.stepUntil(
        [&](const std::vector<json>& all) {
            return all[0]["room"]["seats"][1] == "computer" && all[2]["room"]["seats"][1] == "computer";
        },
        30);
    ASSERT_TRUE(computer);
    ASSERT_TRUE(rig.playToTheEnd(4000));
    EXPECT_TRUE(rig.agree());
    EXPECT_GT(progress(rig.last(0), 1), before + 20) << "blue was played on";
}

TEST(RandomMatch, IsStillARoomOfTwo) {
    RelayProcess relay;
    ASSERT_TRUE(relay.running());
    OnlineRig rig(relay.address(), 550, 3);
    // Three players ask for a random match one after another: the first two
    // play each other, the third waits in a room of its own.
    for (int i = 0; i < 3; ++i) {
        DriverProcess& d = rig.device(i);
        ASSERT_TRUE(d.send("press PLAY").value("ok", false));
        d.ok("frames 5");
        ASSERT_TRUE(d.send("press PLAYONLINE").value("ok", false));
        ASSERT_TRUE(rig.stepUntil([i](const std::vector<json>& all) { return all[i]["room"]["players"] >= 1; }, 10));
    }
    bool met = rig.stepUntil(
        [](const std::vector<json>& all) {
            return all[0]["gameStatus"] == 101 && all[1]["gameStatus"] == 101 && all[2]["gameStatus"] == 8;
        },
        20);
    ASSERT_TRUE(met);
    rig.step(60);
    for (int i = 0; i < 3; ++i) rig.stepUntil([](const std::vector<json>&) { return true; }, 1);
    for (int i : {0, 1}) {
        const json& s = rig.last(i);
        EXPECT_EQ(s["room"]["maxPlayers"], 2);
        EXPECT_EQ(s["room"]["players"], 2);
        EXPECT_EQ(s["GCPlayerStatus"], (json{0, 1, 0, 1})) << "blue and green";
    }
    const json& third = rig.last(2);
    EXPECT_EQ(third["gameStatus"], 8) << "waits for an opponent";
    EXPECT_EQ(third["room"]["players"], 1);
    EXPECT_EQ(third["room"]["maxPlayers"], 2);
}

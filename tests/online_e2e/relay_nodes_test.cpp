// Game processes on three `ludo-relay` nodes that share one lobby through a
// real `redis-server`: a node that dies, and a friend's code typed on
// another node. Deadlines are the wall clock's (the relays and Redis do not
// run on the games' simulated clocks); the devices are stepped in turns.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/driver_process.h"
#include "tests/support/redis_process.h"
#include "tests/support/relay_process.h"

using namespace ludotest;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {

struct Nodes {
    RedisProcess redis;
    std::vector<std::unique_ptr<RelayProcess>> relays;
    Nodes() {
        if (!redis.ready()) return;
        for (int i = 0; i < 3; ++i)
            relays.push_back(std::make_unique<RelayProcess>(std::vector<std::string>{"--redis", redis.address()}));
    }
    bool running() const {
        if (relays.size() != 3) return false;
        for (const auto& r : relays)
            if (!r->running()) return false;
        return true;
    }
};

// A game on one node (or several, the first asked first), headless, texts
// as their keys.
std::unique_ptr<DriverProcess> device(const std::string& relays, unsigned seed) {
    auto d = std::make_unique<DriverProcess>(
        std::vector<std::string>{"--headless", "--lang", "keys", "--seed", std::to_string(seed), "--relay", relays});
    d->ok("frames 10");
    d->ok("set onOffSwitch2 true");
    return d;
}

bool hasLabel(const json& s, const std::string& text) {
    for (const json& l : s["labels"])
        if (l["text"] == text) return true;
    return false;
}

bool playing(const json& s) { return s["gameStatus"] == 101 && s["room"]["gameStarted"] == true; }

double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// Steps every device by a few frames in turn, reading their states, until
// done(states) holds or `seconds` pass by the wall clock.
bool stepUntil(const std::vector<DriverProcess*>& devices, std::vector<json>& states,
               const std::function<bool(const std::vector<json>&)>& done, double seconds) {
    auto start = Clock::now();
    states.assign(devices.size(), json());
    for (;;) {
        for (std::size_t i = 0; i < devices.size(); ++i) states[i] = devices[i]->state();
        if (done(states)) return true;
        if (since(start) > seconds) return false;
        for (DriverProcess* d : devices) d->ok("frames 5");
    }
}

void pressPlayThen(DriverProcess& d, const std::string& mode) {
    d.ok("press PLAY");
    d.ok("frames 5");
    d.ok("press " + mode);
    if (mode == "PLAYFRIEND") {  // a room of two
        d.ok("frames 2");
        d.ok("press FRIEND_SIZE_2");
    }
}

}  // namespace

TEST(RelayNodesOnline, PlayersPressingRightAfterANodeDiedMeetAndItsOwnPlayerIsToldAndLeaves) {
    Nodes n;
    ASSERT_TRUE(n.redis.ready()) << "redis-server did not start (is it installed?)";
    ASSERT_TRUE(n.running());
    auto stranded = device(n.relays[0]->address(), 310);
    auto second = device(n.relays[1]->address(), 311);
    auto third = device(n.relays[2]->address(), 312);

    // Waiting alone on the first node: its room is offered to the others.
    pressPlayThen(*stranded, "PLAYONLINE");
    ASSERT_TRUE(stranded->untilNetwork("room.players == 1", 30));
    n.relays[0]->kill();  // its lobby entries live on in Redis for a while
    for (DriverProcess* d : {second.get(), third.get()}) {
        d->ok("press PLAY");
        d->ok("frames 5");
    }
    // Both press at once, one on each living node.
    second->ok("press PLAYONLINE");
    third->ok("press PLAYONLINE");
    auto pressed = Clock::now();

    std::vector<json> s;
    double met = -1, told = -1;
    bool ended = stepUntil(
        {stranded.get(), second.get(), third.get()}, s,
        [&](const std::vector<json>& x) {
            if (met < 0 && playing(x[1]) && playing(x[2])) met = since(pressed);
            bool inMenu = x[0]["gameStatus"] == 1 && x[0]["showMainMenu"] == true && x[0]["gameIsPlaying"] == false;
            if (told < 0 && inMenu && x[0]["popup"]["open"] == true && x[0]["popup"]["text"] == "ONLINE_LOST")
                told = since(pressed);
            return met >= 0 && told >= 0;
        },
        40);
    EXPECT_TRUE(ended) << "second: state " << s[1]["gameStatus"] << " room " << s[1]["room"].dump() << "; third: state "
                       << s[2]["gameStatus"] << " room " << s[2]["room"].dump() << "; stranded: state "
                       << s[0]["gameStatus"] << " popup " << s[0]["popup"].dump();
    EXPECT_GE(met, 0) << "the two never met";
    EXPECT_LT(met, 10.0) << "seconds from the press until both played";
    EXPECT_GE(told, 0) << "the player of the dead node was not told";
    if (met >= 0) {
        EXPECT_EQ(s[1]["GCPlayerAlias"], s[2]["GCPlayerAlias"]) << "one match";
    }
    std::cout << "met after " << met << " s (goal: under 10 s); the dead node's player told after " << told << " s\n";
}

TEST(RelayNodesOnline, APlayerWhoseNodeIsDownPlaysThroughTheNextNodeItKnows) {
    Nodes n;
    ASSERT_TRUE(n.redis.ready()) << "redis-server did not start (is it installed?)";
    ASSERT_TRUE(n.running());
    std::string downFirst = n.relays[0]->address() + "," + n.relays[1]->address();
    n.relays[0]->kill();
    auto moved = device(downFirst, 330);
    auto other = device(n.relays[2]->address(), 331);
    for (DriverProcess* d : {moved.get(), other.get()}) {
        d->ok("press PLAY");
        d->ok("frames 5");
    }
    moved->ok("press PLAYONLINE");
    other->ok("press PLAYONLINE");
    auto pressed = Clock::now();
    std::vector<json> s;
    bool met = stepUntil(
        {moved.get(), other.get()}, s, [](const std::vector<json>& x) { return playing(x[0]) && playing(x[1]); }, 10);
    EXPECT_TRUE(met) << "moved: state " << s[0]["gameStatus"] << " room " << s[0]["room"].dump() << " popup "
                     << s[0]["popup"].dump() << "; other: state " << s[1]["gameStatus"] << " room "
                     << s[1]["room"].dump();
    std::cout << "met " << since(pressed) << " s after the press (goal: under 10 s)\n";
}

TEST(RelayNodesOnline, AFriendsCodeIsJoinableFromAnotherNodeAsSoonAsItIsShown) {
    Nodes n;
    ASSERT_TRUE(n.redis.ready()) << "redis-server did not start (is it installed?)";
    ASSERT_TRUE(n.running());
    auto host = device(n.relays[0]->address(), 320);
    auto guest = device(n.relays[2]->address(), 321);

    // The friend waits in a room of its own, ready to type a code.
    pressPlayThen(*guest, "PLAYFRIEND");
    ASSERT_TRUE(guest->untilNetwork("room.players == 1", 30));
    // Every node's Redis connection breaks (Redis restarted behind a proxy,
    // a network blip): the next call of each node finds its socket closed.
    ASSERT_EQ(n.redis.command("CLIENT KILL TYPE normal").rfind(':', 0), 0u);

    pressPlayThen(*host, "PLAYFRIEND");
    std::vector<json> s;
    std::string code;
    ASSERT_TRUE(stepUntil(
        {host.get()}, s,
        [&](const std::vector<json>& x) {
            code = x[0]["room"]["friendCode"];
            return !code.empty() && hasLabel(x[0], code);
        },
        10))
        << s[0]["room"].dump();
    // Typed the moment it shows.
    guest->ok("set room.codeTyped \"" + code + "\"");
    guest->ok("frames 2");
    guest->ok("press FRIEND_JOIN");
    auto typed = Clock::now();
    bool met = stepUntil(
        {host.get(), guest.get()}, s,
        [](const std::vector<json>& x) {
            return (playing(x[0]) && playing(x[1])) || x[1]["room"]["wrongCode"] == true;
        },
        10);
    EXPECT_TRUE(met) << "host " << s[0]["room"].dump() << " guest " << s[1]["room"].dump();
    EXPECT_EQ(s[1]["room"]["wrongCode"], false) << "the code shown was not found from the other node";
    EXPECT_TRUE(playing(s[0]) && playing(s[1]));
    std::cout << "joined " << since(typed) << " s after the code was typed\n";
}

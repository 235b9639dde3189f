// Three relay nodes sharing one lobby through a Redis server that the test
// starts on loopback (a free port, its own temporary folder).
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/relay/relay_harness.h"
#include "tests/support/redis_process.h"

using eng::RelayEventType;
using ludotest::RedisProcess;
using relay::test::Recorder;

namespace {

// Three nodes in-process, clients stepped with them.
class Nodes {
public:
    explicit Nodes(const std::string& redis) {
        relay::setLogLevel(relay::LogLevel::Warning);
        eng::Log::setEchoToStderr(false);
        for (int i = 0; i < 3; ++i) {
            relay::ServerConfig c;
            c.bindAddress = "127.0.0.1";
            c.port = 0;
            c.redisAddress = redis;
            c.nodeTtlMs = 1000;
            nodes.push_back(std::make_unique<relay::Server>(c));
            started = nodes.back()->start() && started;
        }
    }
    Recorder& add(int node, const std::string& name, bool likeTheGame = true) {
        recorders.push_back(std::make_unique<Recorder>());
        Recorder& r = *recorders.back();
        if (likeTheGame) {
            eng::RelayClient* client = r.client.get();
            client->setEventHandler([&r, client](const eng::RelayEvent& e) {
                r.events.push_back(e);
                if (e.type == RelayEventType::JoinRandomFailed) client->createRoom("", 2, true, true);
            });
        }
        r->connect("127.0.0.1", nodes[node]->port(), "1.0", name);
        return r;
    }
    bool pump(const std::function<bool()>& done, int boundMs = 5000) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
        while (std::chrono::steady_clock::now() < until) {
            for (auto& n : nodes)
                if (n) n->step(0);
            for (auto& r : recorders) r->client->poll();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    std::size_t roomsOn(int node) const { return nodes[node]->rooms().roomCount(); }

    std::vector<std::unique_ptr<relay::Server>> nodes;
    std::vector<std::unique_ptr<Recorder>> recorders;
    bool started = true;
};

}  // namespace

TEST(RelayNodes, PlayersOnDifferentNodesMeetThroughRedis) {
    RedisProcess redis;
    ASSERT_TRUE(redis.ready()) << "redis-server did not start (is it installed?)";
    Nodes n(redis.address());
    ASSERT_TRUE(n.started);

    // Two players press together, each on its own node.
    Recorder& a = n.add(0, "A");
    Recorder& b = n.add(1, "B");
    ASSERT_TRUE(n.pump([&] { return a->inLobby() && b->inLobby(); }));
    ASSERT_TRUE(a->joinRandomRoom());
    ASSERT_TRUE(b->joinRandomRoom());
    ASSERT_TRUE(n.pump([&] { return a->inRoom() && b->inRoom() && a->players().size() == 2; }));
    EXPECT_EQ(a->roomName(), b->roomName());
    EXPECT_EQ(n.roomsOn(0) + n.roomsOn(1) + n.roomsOn(2), 1u);
    for (Recorder* r : {&a, &b}) {
        // The hop to the other node is invisible: one lobby, one room, no disconnection.
        EXPECT_EQ(r->count(RelayEventType::JoinedLobby), 1);
        EXPECT_EQ(r->count(RelayEventType::JoinedRoom), 1);
        EXPECT_FALSE(r->has(RelayEventType::Disconnected));
    }
    // They play: calls reach each other.
    ASSERT_TRUE(a->call("GameMessage", {std::string("MOVE")}, eng::RelayTarget::Others));
    ASSERT_TRUE(n.pump([&] { return b.calls().size() == 1; }));

    // A room by name (a friend's code) on the third node, joined from the first.
    Recorder& host = n.add(2, "H", false);
    Recorder& guest = n.add(0, "G", false);
    ASSERT_TRUE(n.pump([&] { return host->inLobby() && guest->inLobby(); }));
    ASSERT_TRUE(host->createRoom("K7QW3P", 2, true, false));
    ASSERT_TRUE(n.pump([&] { return host->inRoom(); }));
    Recorder& rival = n.add(1, "R", false);
    ASSERT_TRUE(n.pump([&] { return rival->inLobby(); }));
    ASSERT_TRUE(rival->createRoom("K7QW3P", 2, true, false));
    ASSERT_TRUE(n.pump([&] { return rival.has(RelayEventType::CreateFailed); })) << "names are lobby-wide";
    ASSERT_TRUE(guest->joinRoom("K7QW3P"));
    ASSERT_TRUE(n.pump([&] { return guest->inRoom() && host->players().size() == 2; }));
    EXPECT_EQ(guest->roomName(), "K7QW3P");
    EXPECT_FALSE(guest.has(RelayEventType::Disconnected));
    ASSERT_TRUE(guest->leaveRoom());
    ASSERT_TRUE(n.pump([&] { return guest->inLobby(); }));
    ASSERT_TRUE(guest->joinRoom("NOSUCH"));
    ASSERT_TRUE(n.pump([&] { return guest.has(RelayEventType::JoinFailed); }));
    EXPECT_EQ(guest.events.back().reason, eng::wire::FailReason::NotFound);
}

TEST(RelayNodes, ADeadNodesWaitingRoomStopsCountingWhenItsEntryExpires) {
    RedisProcess redis;
    ASSERT_TRUE(redis.ready()) << "redis-server did not start (is it installed?)";
    Nodes n(redis.address());
    ASSERT_TRUE(n.started);
    Recorder& lonely = n.add(2, "L");
    ASSERT_TRUE(n.pump([&] { return lonely->inLobby(); }));
    ASSERT_TRUE(lonely->joinRandomRoom());
    ASSERT_TRUE(n.pump([&] { return lonely->inRoom(); }));
    n.nodes[2].reset();  // dies: nothing is taken back from Redis
    // Its entry expires on Redis's own clock, 1 s after its last refresh;
    // the live nodes go on refreshing theirs meanwhile.
    ASSERT_TRUE(n.pump([&] { return redis.command("KEYS ludo:node:*") == "*2"; }))
        << "the dead node's entry is still there";
    Recorder& late = n.add(0, "D");
    ASSERT_TRUE(n.pump([&] { return late->inLobby(); }));
    ASSERT_TRUE(late->joinRandomRoom());
    ASSERT_TRUE(n.pump([&] { return late->inRoom(); }));
    EXPECT_TRUE(late.has(RelayEventType::RoomCreated)) << "a room of its own on a live node";
    EXPECT_FALSE(late.has(RelayEventType::Disconnected));
    EXPECT_EQ(n.roomsOn(0), 1u);
}

TEST(RelayNodes, ARoomNamedWhileRedisDidNotAnswerIsPublishedOnceItAnswers) {
    RedisProcess redis;
    ASSERT_TRUE(redis.ready()) << "redis-server did not start (is it installed?)";
    Nodes n(redis.address());
    ASSERT_TRUE(n.started);
    Recorder& host = n.add(0, "H", false);
    Recorder& guest = n.add(2, "G", false);
    ASSERT_TRUE(n.pump([&] { return host->inLobby() && guest->inLobby(); }));

    // The request is on its way when Redis starts holding every command for
    // a while: the claim times out, and so does its second try. The node
    // carries on alone with the room.
    ASSERT_TRUE(host->createRoom("K7QW3P", 2, true, false));
    host->poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(redis.command("CLIENT PAUSE 1000 ALL"), "+OK");
    ASSERT_TRUE(n.pump([&] { return host->inRoom(); }));

    // Once Redis answers, the name is there within a refresh or two.
    ASSERT_TRUE(n.pump([&] { return redis.command("HEXISTS ludo:rooms:1.0 K7QW3P") == ":1"; }, 3000))
        << "the name given meanwhile was never published";
    ASSERT_TRUE(guest->joinRoom("K7QW3P"));
    ASSERT_TRUE(n.pump([&] { return guest->inRoom() && host->players().size() == 2; }));
    EXPECT_FALSE(guest.has(RelayEventType::JoinFailed));
}

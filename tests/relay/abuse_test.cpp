// Clients that hurt the others, on purpose or not: oversized datagrams,
// bursts of CONNECT packets, half-open handshakes, newcomers to a full server,
// flooders, slow readers, peers that vanish, and many version strings.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <thread>

#include "tests/relay/relay_harness.h"

using eng::RelayEventType;
using eng::RelayTarget;
using relay::test::joinRaw;
using relay::test::RawClient;
using relay::test::Recorder;
using relay::test::RelayHarness;
namespace wire = eng::wire;

TEST(RelayAbuse, EveryEventOfAStepBeyondItsCapStillArrives) {
    relay::ServerConfig config;
    config.rate = 0;
    config.maxEventsPerStep = 7;  // small, so that many steps end at the cap
    RelayHarness h(config);
    Recorder& a = h.add();
    Recorder& b = h.add();
    ASSERT_TRUE(h.pair(a, b, "cap"));
    constexpr int kCalls = 500;
    for (int i = 0; i < kCalls; ++i) ASSERT_TRUE(a->call("m", {i}, RelayTarget::Others));
    ASSERT_TRUE(h.pump([&] { return b.calls().size() == kCalls; }, 5000)) << b.calls().size();
    auto calls = b.calls();
    for (int i = 0; i < kCalls; ++i) ASSERT_EQ(std::get<std::int32_t>(calls[i].args[0]), i);
}

TEST(RelayAbuse, DatagramsTooLargeForEnetDoNotStopTheStep) {
    RelayHarness h;
    Recorder& a = h.add();
    Recorder& b = h.add();
    ASSERT_TRUE(h.pair(a, b, "big"));
    int udp = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(udp, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(h.server->port());
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::vector<char> junk(5000, 'x');
    constexpr int kJunk = 50;
    for (int i = 0; i < kJunk; ++i)
        sendto(udp, junk.data(), junk.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    close(udp);
    ASSERT_TRUE(a->call("after", {}, RelayTarget::Others));
    a->poll();                                                   // sends it
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // everything sits in the socket
    h.server->step(0);                                           // one step reads past the junk to the call
    bool arrived = false;
    for (int i = 0; i < 100 && !arrived; ++i) {
        b->poll();
        arrived = b.calls().size() == 1;
        if (!arrived) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(arrived) << "the step gave up at the first datagram it could not read";
    EXPECT_EQ(h.server->stats().socketErrors, static_cast<std::uint64_t>(kJunk));
}

TEST(RelayAbuse, ABurstOfConnectsFromOneAddressLeavesRoomForOthers) {
    relay::ServerConfig config;
    config.maxClients = 16;
    config.maxPerAddress = 8;
    RelayHarness h(config);
    // Handshakes started and never finished, all from 127.0.0.1.
    std::vector<std::unique_ptr<RawClient>> burst;
    for (int i = 0; i < 120; ++i) burst.push_back(std::make_unique<RawClient>(h.server->port()));
    for (auto& r : burst) r->flushOnce();
    h.settle(100);
    RawClient other(h.server->port(), "127.0.0.2");
    EXPECT_TRUE(h.pump([&] {
        other.poll();
        return other.up;
    })) << "every slot went to one address";
}

TEST(RelayAbuse, HalfOpenHandshakesAreFreedWhenSlotsRunShort) {
    relay::ServerConfig config;
    config.maxClients = 16;  // 80 peer slots
    config.maxPerAddress = 4095;
    config.halfOpenMs = 500;
    RelayHarness h(config);
    std::vector<std::unique_ptr<RawClient>> burst;
    for (int i = 0; i < 120; ++i) burst.push_back(std::make_unique<RawClient>(h.server->port()));
    for (auto& r : burst) r->flushOnce();
    h.settle(100);
    RawClient late(h.server->port(), "127.0.0.3");
    // ENet alone keeps half-open peers 20 to 30 s.
    EXPECT_TRUE(h.pump(
        [&] {
            late.poll();
            return late.up;
        },
        6000));
    EXPECT_GT(h.server->stats().halfOpenReset, 0u);
}

TEST(RelayAbuse, EveryClientRefusedByAFullServerHearsWhy) {
    relay::ServerConfig config;
    config.maxClients = 2;
    RelayHarness h(config);
    Recorder& a = h.add();
    Recorder& b = h.add();
    ASSERT_TRUE(h.connect(a, "A"));
    ASSERT_TRUE(h.connect(b, "B"));
    // Refused clients that never acknowledge the refusal must not keep the
    // slots that the next ones need to be told.
    std::vector<std::unique_ptr<RawClient>> rude;
    for (int i = 0; i < 100; ++i) rude.push_back(std::make_unique<RawClient>(h.server->port()));
    ASSERT_TRUE(h.pump(
        [&] {
            bool all = true;
            for (auto& r : rude) {
                if (!r->up && !r->down) r->poll();
                all = all && (r->up || r->down);
            }
            return all;
        },
        8000));
    for (auto& r : rude) r->flushOnce();
    h.settle(100);
    std::vector<Recorder*> late;
    for (int i = 0; i < 40; ++i) {
        Recorder& r = h.add();
        ASSERT_TRUE(r->connect("127.0.0.1", h.server->port(), "1.0", "L"));
        late.push_back(&r);
    }
    ASSERT_TRUE(h.pump(
        [&] {
            for (Recorder* r : late)
                if (!r->has(RelayEventType::Disconnected)) return false;
            return true;
        },
        8000))
        << [&] {
               int d = 0;
               for (Recorder* r : late) d += r->has(RelayEventType::Disconnected);
               return std::to_string(d) + " of 40 ended; " + h.server->statsLine();
           }();
    int told = 0;
    for (Recorder* r : late)
        told += r->events.back().cause == eng::RelayDisconnectCause::Server &&
                r->events.back().code == static_cast<std::uint32_t>(wire::DisconnectReason::ServerFull);
    EXPECT_EQ(told, 40) << "the others only saw a failed connection";
    EXPECT_TRUE(a->inLobby());
}

// A client that ignores the pace it was told and keeps sending at over twice
// the rate is dropped; the game's own client keeps to it and never is.
TEST(RelayAbuse, AClientThatKeepsFloodingIsDisconnected) {
    relay::ServerConfig config;
    config.rate = 50;
    config.burst = 10;
    RelayHarness h(config);
    Recorder& b = h.add();
    ASSERT_TRUE(h.connect(b, "B"));
    ASSERT_TRUE(h.createRoom(b, "flood", 2));
    auto flooder = joinRaw(h, b, "F", "flood");
    ASSERT_TRUE(flooder);
    for (int i = 0; i < 400; ++i) flooder->call("spam", {i});
    ASSERT_TRUE(h.pump([&] {
        flooder->poll();
        return flooder->down;
    }));
    EXPECT_EQ(flooder->reason, static_cast<std::uint32_t>(wire::DisconnectReason::Flooding));
    EXPECT_EQ(h.server->stats().flooding, 1u);
    ASSERT_TRUE(h.pump([&] { return b.has(RelayEventType::PlayerLeft); }));
    EXPECT_TRUE(b->inRoom());
}

TEST(RelayAbuse, AClientThatKeepsToItsPaceLosesNothingHoweverFastTheGameAsks) {
    relay::ServerConfig config;
    config.rate = 1000;  // and bursts of as many (a second's worth, as by default)
    RelayHarness h(config);
    Recorder& a = h.add();
    Recorder& b = h.add();
    ASSERT_TRUE(h.pair(a, b, "paced"));
    // Twice the burst in one go, as a game stepping simulated time flat out
    // asks: half would be dropped and the sender taken for a flooder; it
    // waits on the client instead and leaves at the pace.
    constexpr int kCalls = 2000;
    for (int i = 0; i < kCalls; ++i) ASSERT_TRUE(a->call("m", {i}, RelayTarget::Others));
    ASSERT_TRUE(h.pump([&] { return b.calls().size() == kCalls; }, 8000))
        << b.calls().size() << " arrived; rate-limited " << h.server->stats().rateLimited << ", " << a->waitingToSend()
        << " still waiting on the client";
    auto calls = b.calls();
    for (int i = 0; i < kCalls; ++i) ASSERT_EQ(std::get<std::int32_t>(calls[i].args[0]), i);
    EXPECT_EQ(h.server->stats().rateLimited, 0u);
    EXPECT_EQ(h.server->stats().flooding, 0u);
    EXPECT_TRUE(a->inRoom());
}

TEST(RelayAbuse, SlowReadersAreDroppedBeforeTheirQueuesGrowWithoutBound) {
    relay::ServerConfig config;
    config.rate = 0;
    config.maxQueueBytes = 32 * 1024;
    RelayHarness h(config);
    Recorder& sender = h.add();
    ASSERT_TRUE(h.connect(sender, "S"));
    ASSERT_TRUE(h.createRoom(sender, "slow", 5));
    std::vector<std::unique_ptr<RawClient>> readers;
    for (int i = 0; i < 4; ++i) {
        readers.push_back(joinRaw(h, sender, "R" + std::to_string(i), "slow"));
        ASSERT_TRUE(readers.back());
    }
    // From here the readers never take anything.
    std::string payload(1000, 'p');
    for (int i = 0; i < 300; ++i) {
        ASSERT_TRUE(sender->call("data", {payload}, RelayTarget::Others));
        h.pump([] { return false; }, 2);
    }
    ASSERT_TRUE(h.pump([&] { return h.server->stats().slowReaders == 4; }));
    EXPECT_LE(h.server->largestQueue(), config.maxQueueBytes);
    EXPECT_TRUE(sender->inRoom());
    EXPECT_TRUE(h.pump([&] { return sender->players().size() == 1; }));
}

TEST(RelayAbuse, APeerThatVanishesLeavesItsRoomWithinTheKeepAlive) {
    relay::ServerConfig config;
    config.peerTimeoutMs = 1000;  // the default is 8 s; the silence time-out stays 30 s
    RelayHarness h(config);
    Recorder& a = h.add();
    ASSERT_TRUE(h.connect(a, "A"));
    ASSERT_TRUE(h.createRoom(a, "vanish", 2));
    RawClient raw(h.server->port());
    ASSERT_TRUE(h.pump([&] {
        raw.poll();
        return raw.up;
    }));
    raw.join("R", "vanish");
    ASSERT_TRUE(h.pump([&] {
        raw.poll();
        return a->players().size() == 2;
    }));
    raw.vanish();
    // ENet left to itself takes 5 to 30 s, depending on the round trip.
    EXPECT_TRUE(h.pump([&] { return a.has(RelayEventType::PlayerLeft); }, 4000));
    EXPECT_EQ(h.server->stats().timedOut, 0u) << "ENet's keep-alive, not the 30 s silence";
    // Both ends of a link wait for each other alike by default.
    EXPECT_EQ(relay::ServerConfig{}.peerTimeoutMs, eng::kRelayLinkTimeoutMs);
}

TEST(RelayAbuse, VersionStringsAreCappedAndForgottenWhenUnused) {
    eng::RelayRooms::Limits limits;
    limits.maxVersions = 8;
    limits.maxVersionBytes = 16;
    std::vector<eng::RelayRooms::ClientId> refused;
    eng::RelayRooms rooms(limits, [](const eng::RelayRooms::ClientId*, std::size_t, const wire::ServerMessage&) {});
    for (eng::RelayRooms::ClientId id = 1; id <= 2000; ++id) {
        rooms.addClient(id);
        auto out = rooms.handle(id, wire::Hello{wire::kProtocol, "v" + std::to_string(id), "N", true});
        ASSERT_EQ(out, eng::RelayRooms::Outcome::Handled) << id;
        if (id % 3 == 0) rooms.handle(id, wire::CreateRoom{"", 2, true, true});
        rooms.removeClient(id);
        ASSERT_EQ(rooms.versionCount(), 0u) << "a space outlived its last client";
    }
    for (eng::RelayRooms::ClientId id = 1; id <= 8; ++id) {
        rooms.addClient(id);
        rooms.handle(id, wire::Hello{wire::kProtocol, "v" + std::to_string(id), "N", true});
    }
    rooms.addClient(9);
    EXPECT_EQ(rooms.handle(9, wire::Hello{wire::kProtocol, "v9", "N", true}), eng::RelayRooms::Outcome::BadVersion);
    EXPECT_EQ(rooms.handle(9, wire::Hello{wire::kProtocol, "v1", "N", true}), eng::RelayRooms::Outcome::Handled);
    rooms.addClient(10);
    EXPECT_EQ(rooms.handle(10, wire::Hello{wire::kProtocol, std::string(17, 'v'), "N", true}),
              eng::RelayRooms::Outcome::BadVersion);
    EXPECT_EQ(rooms.versionCount(), 8u);
    EXPECT_TRUE(rooms.consistent());
}

TEST(RelayAbuse, ARefusedVersionIsToldSo) {
    relay::ServerConfig config;
    config.maxVersions = 1;
    RelayHarness h(config);
    Recorder& a = h.add();
    ASSERT_TRUE(h.connect(a, "A"));
    Recorder& b = h.add();
    ASSERT_TRUE(b->connect("127.0.0.1", h.server->port(), "2.0", "B"));
    ASSERT_TRUE(h.pump([&] { return b.has(RelayEventType::Disconnected); }));
    EXPECT_EQ(b.events.back().code, static_cast<std::uint32_t>(wire::DisconnectReason::BadVersion));
}

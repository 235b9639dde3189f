// The server's limits: message size, rate, clients, silence, protocol, drop rate.
#include <gtest/gtest.h>

#include <unistd.h>

#include <thread>

#include "relay/cli.h"
#include "tests/relay/relay_harness.h"

using eng::RelayEventType;
using eng::RelayTarget;
using relay::test::RawClient;
using relay::test::Recorder;
using relay::test::RelayHarness;
namespace wire = eng::wire;

TEST(RelayLimits, OversizedPacketIsDroppedAndCounted) {
    relay::ServerConfig config;
    config.maxMessage = 256;
    RelayHarness h(config);
    Recorder& a = h.add();
    Recorder& b = h.add();
    ASSERT_TRUE(h.pair(a, b, "size"));

    // The client knows the limit from Welcome and refuses to send.
    EXPECT_FALSE(a->call("big", {std::string(300, 'x')}, RelayTarget::Others));
    // A client that ignores it is dropped at the server.
    RawClient raw(h.server->port());
    ASSERT_TRUE(h.pump([&] {
        raw.poll();
        return raw.up;
    }));
    raw.join("R", "size");  // full: refused, stays in lobby
    raw.send(wire::encode(wire::ClientMessage{wire::SetName{std::string(64, 'n')}}));
    std::vector<std::uint8_t> huge =
        wire::encode(wire::ClientMessage{wire::Call{wire::Target::Others, "big", {std::string(1000, 'x')}}});
    raw.send(huge);
    ASSERT_TRUE(h.pump([&] {
        raw.poll();
        return h.server->stats().oversized == 1;
    }));

    ASSERT_TRUE(a->call("small", {std::string(100, 'x')}, RelayTarget::Others));
    ASSERT_TRUE(h.pump([&] { return b.calls().size() == 1; }));
    EXPECT_EQ(b.calls()[0].method, "small");
}

TEST(RelayLimits, RateLimitDropsTheExcessOfABurst) {
    relay::ServerConfig config;
    config.rate = 50;  // a bucket of 5, refilled at 50 per second
    config.burst = 5;
    RelayHarness h(config);
    Recorder& b = h.add();
    ASSERT_TRUE(h.connect(b, "B"));
    ASSERT_TRUE(h.createRoom(b, "rate", 2));
    // A client that does not keep to the pace it is told.
    auto a = relay::test::joinRaw(h, b, "A", "rate");
    ASSERT_TRUE(a);
    h.settle(150);  // the Hello and the join cost tokens; let the bucket fill up again
    for (int i = 0; i < 30; ++i) a->call("burst", {i});
    ASSERT_TRUE(h.pump([&] {
        a->poll();
        return h.server->stats().rateLimited > 0;
    }));
    h.settle(50);
    auto got = b.calls();
    // Five tokens, plus at most a refill for the few milliseconds of the test.
    EXPECT_GE(got.size(), 5u);
    EXPECT_LE(got.size(), 7u);
    EXPECT_EQ(std::get<std::int32_t>(got[0].args[0]), 0) << "the first of the burst passes";
    EXPECT_EQ(h.server->stats().rateLimited + got.size(), 30u);
}

// The server reads what a client sent at its pace while the server was busy
// elsewhere all at once: that is not a burst of the client's.
TEST(RelayLimits, AServerThatWasBusyDoesNotCountItsOwnStallAgainstItsClients) {
    relay::ServerConfig config;
    config.rate = 100;
    config.burst = 20;
    RelayHarness h(config);
    Recorder& a = h.add();
    Recorder& b = h.add();
    ASSERT_TRUE(h.pair(a, b, "stall"));
    h.settle(300);
    for (int i = 0; i < 60; ++i) ASSERT_TRUE(a->call("m", {i}, RelayTarget::Others));
    // Half a second in which only the client runs: it sends at its pace
    // (10 at once, then 80 a second), the server reads nothing.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (std::chrono::steady_clock::now() < until) {
        a->poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(h.pump([&] { return b.calls().size() == 60; })) << b.calls().size();
    EXPECT_EQ(h.server->stats().rateLimited, 0u);
    EXPECT_EQ(h.server->stats().flooding, 0u);
}

TEST(RelayLimits, ConnectionsBeyondMaxClientsAreRefused) {
    relay::ServerConfig config;
    config.maxClients = 2;
    RelayHarness h(config);
    Recorder& a = h.add();
    Recorder& b = h.add();
    Recorder& c = h.add();
    ASSERT_TRUE(h.connect(a, "A"));
    ASSERT_TRUE(h.connect(b, "B"));
    // h.connect() waits for the lobby, which c cannot reach while the server is full, so the
    // attempt is started directly and the test waits for its end instead.
    ASSERT_TRUE(c->connect("127.0.0.1", h.server->port(), "1.0", "C"));
    ASSERT_TRUE(h.pump([&] { return c.has(RelayEventType::Disconnected); }));
    EXPECT_EQ(c.events.back().cause, eng::RelayDisconnectCause::Server);
    EXPECT_EQ(c.events.back().code, static_cast<std::uint32_t>(wire::DisconnectReason::ServerFull));
    EXPECT_EQ(h.server->stats().refused, 1u);
    EXPECT_EQ(h.server->stats().clients, 2u);
    // A seat frees up when someone leaves.
    a->disconnect();
    // The server must have given up the seat before c asks again, or the retry would be refused
    // like the first attempt.
    ASSERT_TRUE(h.pump([&] { return h.server->stats().clients == 1; }));
    ASSERT_TRUE(h.connect(c, "C"));
}

TEST(RelayLimits, SilentClientIsDroppedWhileAHeartbeatingOneStays) {
    relay::ServerConfig config;
    config.timeoutMs = 300;
    RelayHarness h(config);
    Recorder& live = h.add();
    Recorder& partner = h.add();
    ASSERT_TRUE(h.pair(live, partner, "quiet"));
    EXPECT_EQ(live->heartbeatMs(), 100u);

    // Services ENet (so the link itself stays up) but never says a word.
    RawClient silent(h.server->port());
    ASSERT_TRUE(h.pump([&] {
        silent.poll();
        return silent.up;
    }));
    ASSERT_TRUE(h.pump(
        [&] {
            silent.poll();
            return silent.down;
        },
        3000));
    EXPECT_EQ(silent.reason, static_cast<std::uint32_t>(wire::DisconnectReason::TimedOut));
    EXPECT_GE(h.server->stats().timedOut, 1u);
    EXPECT_TRUE(live->inRoom()) << "heartbeats kept the idle players in";
    EXPECT_TRUE(partner->inRoom());
}

TEST(RelayLimits, PeerOfATimedOutClientIsToldAtOnce) {
    relay::ServerConfig config;
    config.timeoutMs = 200;
    RelayHarness h(config);
    Recorder& a = h.add();
    ASSERT_TRUE(h.connect(a, "A"));
    ASSERT_TRUE(h.createRoom(a, "gone", 2));
    RawClient raw(h.server->port());
    ASSERT_TRUE(h.pump([&] {
        raw.poll();
        return raw.up;
    }));
    raw.join("R", "gone");
    ASSERT_TRUE(h.pump([&] {
        raw.poll();
        return a->players().size() == 2;
    }));
    ASSERT_TRUE(h.pump([&] {
        raw.poll();
        return a.has(RelayEventType::PlayerLeft);
    }));
    EXPECT_EQ(a->players().size(), 1u);
    EXPECT_TRUE(a->isMaster());
}

TEST(RelayLimits, OtherProtocolNumberIsDisconnected) {
    RelayHarness h;
    RawClient raw(h.server->port());
    ASSERT_TRUE(h.pump([&] {
        raw.poll();
        return raw.up;
    }));
    raw.send(
        wire::encode(wire::ClientMessage{wire::Hello{static_cast<std::uint8_t>(wire::kProtocol + 1), "1.0", "R"}}));
    ASSERT_TRUE(h.pump([&] {
        raw.poll();
        return raw.down;
    }));
    EXPECT_EQ(raw.reason, static_cast<std::uint32_t>(wire::DisconnectReason::ProtocolMismatch));
}

TEST(RelayLimits, DropRateThrowsAwayThatShareOfCalls) {
    struct Case {
        double rate;
        std::size_t minDelivered, maxDelivered;
    };
    // At rate 0.5 about 100 of the 200 calls should arrive. The standard deviation is about 7, so
    // the range 60 to 140 leaves more than five deviations on either side; rates 0 and 1 allow no
    // spread.
    for (const Case& c : {Case{0.0, 200, 200}, Case{1.0, 0, 0}, Case{0.5, 60, 140}}) {
        relay::ServerConfig config;
        // Zero switches the rate limit off. Otherwise it would cut into 200 calls sent back to
        // back, and the first case expects all of them to arrive.
        config.rate = 0;
        config.dropRate = c.rate;
        config.seed = 3;
        RelayHarness h(config);
        Recorder& a = h.add();
        Recorder& b = h.add();
        ASSERT_TRUE(h.pair(a, b, "drop"));
        for (int i = 0; i < 200; ++i) ASSERT_TRUE(a->call("m", {i}, RelayTarget::Others));
        ASSERT_TRUE(h.pump([&] {
            auto s = h.server->stats();
            // A call counts as relayed or dropped, so a sum of 200 means the server has decided on
            // them all. Waiting for deliveries would not work at rate 1, where none come.
            return s.relayed + s.dropped == 200;
        }));
        h.settle(30);
        std::size_t got = b.calls().size();
        EXPECT_GE(got, c.minDelivered) << c.rate;
        EXPECT_LE(got, c.maxDelivered) << c.rate;
        // b is the one receiver, so the number of relayed calls and the number it recorded must
        // agree.
        EXPECT_EQ(got, h.server->stats().relayed) << c.rate;
        EXPECT_TRUE(b->inRoom()) << "only calls are dropped, never the room traffic";
    }
}

TEST(RelayLimits, StatsLineNamesTheCounters) {
    RelayHarness h;
    Recorder& a = h.add();
    Recorder& b = h.add();
    ASSERT_TRUE(h.pair(a, b, "stats"));
    ASSERT_TRUE(a->call("m", {}, RelayTarget::Others));
    ASSERT_TRUE(h.pump([&] { return b.calls().size() == 1; }));
    std::string line = h.server->statsLine();
    // The space after relayed=1 is part of the match; without it, a value such as relayed=10 would
    // pass too.
    EXPECT_NE(line.find("clients=2 rooms=1 relayed=1 "), std::string::npos) << line;
    EXPECT_NE(line.find("malformed=0"), std::string::npos) << line;
}

TEST(RelayFlags, ParsesEveryFlagAndRejectsBadValues) {
    auto parse = [](std::vector<std::string> args, relay::ServerConfig& config, relay::LogLevel& level,
                    std::string& error) {
        std::vector<char*> argv = {const_cast<char*>("ludo-relay")};
        for (auto& a : args) argv.push_back(a.data());
        return relay::parseServerFlags(static_cast<int>(argv.size()), argv.data(), config, level, error);
    };
    relay::ServerConfig config;
    relay::LogLevel level = relay::LogLevel::Info;
    std::string error;
    EXPECT_EQ(config.port, eng::kRelayDefaultPort);
    ASSERT_TRUE(parse({"--port",
                       "4000",
                       "--max-clients=10",
                       "--max-rooms",
                       "5",
                       "--max-message",
                       "512",
                       "--rate",
                       "20",
                       "--timeout",
                       "0.5",
                       "--log-level",
                       "debug",
                       "--drop-rate",
                       "0.25",
                       "--seed",
                       "9",
                       "--hosts",
                       "3",
                       "--max-per-address",
                       "8",
                       "--max-queue",
                       "65536",
                       "--peer-timeout",
                       "2.5",
                       "--max-versions",
                       "4",
                       "--redis",
                       "127.0.0.1:6380",
                       "--public",
                       "relay.example:27016"},
                      config, level, error))
        << error;
    EXPECT_EQ(config.port, 4000);
    EXPECT_EQ(config.maxClients, 10u);
    EXPECT_EQ(config.maxRooms, 5u);
    EXPECT_EQ(config.maxMessage, 512u);
    EXPECT_DOUBLE_EQ(config.rate, 20);
    EXPECT_EQ(config.timeoutMs, 500u);
    EXPECT_EQ(level, relay::LogLevel::Debug);
    EXPECT_DOUBLE_EQ(config.dropRate, 0.25);
    EXPECT_EQ(config.seed, 9u);
    EXPECT_EQ(config.hosts, 3u);
    EXPECT_EQ(config.maxPerAddress, 8u);
    EXPECT_EQ(config.maxQueueBytes, 65536u);
    EXPECT_EQ(config.peerTimeoutMs, 2500u);
    EXPECT_EQ(config.maxVersions, 4u);
    EXPECT_EQ(config.redisAddress, "127.0.0.1:6380");
    EXPECT_EQ(config.publicAddress, "relay.example:27016");

    for (std::vector<std::string> bad : std::vector<std::vector<std::string>>{{"--port", "70000"},
                                                                              {"--port", "-1"},
                                                                              {"--drop-rate", "1.5"},
                                                                              {"--max-clients", "0"},
                                                                              {"--max-clients", "70000"},
                                                                              {"--log-level", "loud"},
                                                                              {"--timeout", "x"},
                                                                              {"--what", "1"},
                                                                              {"--rate"},
                                                                              {"--hosts", "0"},
                                                                              {"--hosts", "17"},
                                                                              {"--redis", "nohost"},
                                                                              {"--redis", "h:0"},
                                                                              {"--public", "a|b:1"},
                                                                              {"--max-queue", "10"}}) {
        relay::ServerConfig c;
        EXPECT_FALSE(parse(bad, c, level, error)) << bad[0];
    }
}

TEST(RelayIdle, AServerWithoutClientsSleepsUntilSomethingArrives) {
    RelayHarness h;
    int wake[2];
    ASSERT_EQ(pipe(wake), 0);
    std::thread waker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ASSERT_EQ(write(wake[1], "x", 1), 1);
    });
    auto start = std::chrono::steady_clock::now();
    h.server->step(-1, wake[0]);  // no 10 ms naps: it returns when the pipe speaks
    auto slept = std::chrono::steady_clock::now() - start;
    waker.join();
    close(wake[0]);
    close(wake[1]);
    EXPECT_GE(slept, std::chrono::milliseconds(250));
    // (A datagram wakes it as well: ludo-relay runs this way in the end-to-end tests.)
}

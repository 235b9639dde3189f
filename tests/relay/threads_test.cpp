// The server with its hosts split over threads: rooms whose players the
// kernel put on hosts of different threads, and everything one thread does
// to a peer that another thread owns (deliveries, goodbyes, kicks).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "relay/cli.h"
#include "tests/relay/relay_harness.h"

using eng::RelayArg;
using eng::RelayEventType;
using eng::RelayTarget;
using relay::test::joinRaw;
using relay::test::RawClient;
using relay::test::Recorder;
using relay::test::RelayHarness;
namespace wire = eng::wire;

namespace {

// Enough pairs that, spread over four hosts by the kernel's hash of their
// ports, many rooms have their two players on different threads.
constexpr int kPairs = 16;

relay::ServerConfig threaded(std::size_t threads) {
    relay::ServerConfig config;
    config.hosts = 4;
    config.threads = threads;
    config.maxClients = 200;
    return config;
}

struct Pairs {
    std::vector<Recorder*> a, b;
};

// kPairs rooms of two, every client in its room.
bool seat(RelayHarness& h, Pairs& p) {
    for (int i = 0; i < kPairs; ++i) {
        p.a.push_back(&h.add());
        p.b.push_back(&h.add());
        std::string room = "r" + std::to_string(i);
        if (!h.pair(*p.a.back(), *p.b.back(), room)) return false;
    }
    return true;
}

}  // namespace

TEST(RelayThreads, EveryCallArrivesInOrderWhateverThreadsThePlayersAreOn) {
    for (std::size_t threads : {1u, 2u, 4u}) {
        RelayHarness h(threaded(threads));
        ASSERT_TRUE(h.started);
        EXPECT_EQ(h.server->threadCount(), threads);
        Pairs p;
        ASSERT_TRUE(seat(h, p)) << threads;
        constexpr int kCalls = 40;  // under the burst of the rate limit
        for (int n = 1; n <= kCalls; ++n) {
            for (int i = 0; i < kPairs; ++i) {
                ASSERT_TRUE((*p.a[i])->call("ping", {n}, RelayTarget::Others));
                ASSERT_TRUE((*p.b[i])->call("pong", {n, std::string("x")}, RelayTarget::Others));
            }
        }
        auto allIn = [&] {
            for (int i = 0; i < kPairs; ++i)
                if (p.a[i]->calls().size() < kCalls || p.b[i]->calls().size() < kCalls) return false;
            return true;
        };
        ASSERT_TRUE(h.pump(allIn, 10000)) << threads << " threads";
        h.settle(30);
        for (int i = 0; i < kPairs; ++i) {
            auto toA = p.a[i]->calls();
            auto toB = p.b[i]->calls();
            ASSERT_EQ(toA.size(), static_cast<std::size_t>(kCalls)) << "no call twice";
            ASSERT_EQ(toB.size(), static_cast<std::size_t>(kCalls));
            for (int n = 1; n <= kCalls; ++n) {
                EXPECT_EQ(toA[n - 1].method, "pong");
                EXPECT_EQ(toA[n - 1].args, (std::vector<RelayArg>{n, std::string("x")})) << "in the order sent";
                EXPECT_EQ(toA[n - 1].player.id, (*p.b[i])->localId());
                EXPECT_EQ(toB[n - 1].args, (std::vector<RelayArg>{n}));
            }
        }
        EXPECT_EQ(h.server->stats().relayed, static_cast<std::uint64_t>(2 * kPairs * kCalls));
        EXPECT_EQ(h.server->stats().clients, static_cast<std::size_t>(2 * kPairs));
    }
}

TEST(RelayThreads, LeavingAndKicksReachPlayersOnTheOtherThread) {
    relay::ServerConfig config = threaded(2);
    config.timeoutMs = 400;  // the silent ones below are dropped by the time-out sweep
    RelayHarness h(config);
    Pairs p;
    ASSERT_TRUE(seat(h, p));
    // Half the creators leave; the others stay heartbeating.
    for (int i = 0; i < kPairs / 2; ++i) (*p.a[i])->disconnect();
    // Silent raw clients join rooms of their own beside a live player; the
    // sweep runs in the first thread, whichever host they are on.
    std::vector<Recorder*> hosts;
    std::vector<std::unique_ptr<RawClient>> silent;
    for (int i = 0; i < 8; ++i) {
        Recorder& r = h.add();
        ASSERT_TRUE(h.connect(r, "H" + std::to_string(i)));
        ASSERT_TRUE(h.createRoom(r, "s" + std::to_string(i), 2));
        hosts.push_back(&r);
        silent.push_back(joinRaw(h, r, "S" + std::to_string(i), "s" + std::to_string(i)));
        ASSERT_TRUE(silent.back());
    }
    auto polled = [&](auto done) {
        return [&, done] {
            for (auto& s : silent) s->poll();
            return done();
        };
    };
    ASSERT_TRUE(h.pump(polled([&] {
                           for (int i = 0; i < kPairs / 2; ++i)
                               if ((*p.b[i])->players().size() != 1) return false;
                           for (auto& s : silent)
                               if (!s->down) return false;
                           for (Recorder* r : hosts)
                               if ((*r)->players().size() != 1) return false;
                           return true;
                       }),
                       5000));
    for (int i = 0; i < kPairs / 2; ++i) {
        EXPECT_TRUE(p.b[i]->has(RelayEventType::PlayerLeft));
        EXPECT_TRUE((*p.b[i])->isMaster()) << "the one left is the master";
    }
    for (auto& s : silent) EXPECT_EQ(s->reason, static_cast<std::uint32_t>(wire::DisconnectReason::TimedOut));
    for (int i = kPairs / 2; i < kPairs; ++i) EXPECT_EQ((*p.b[i])->players().size(), 2u) << "the others stay";
    // The players left still reach each other after all that.
    for (int i = kPairs / 2; i < kPairs; ++i) ASSERT_TRUE((*p.a[i])->call("still", {i}, RelayTarget::Others));
    EXPECT_TRUE(h.pump([&] {
        for (int i = kPairs / 2; i < kPairs; ++i)
            if (p.b[i]->calls().size() != 1) return false;
        return true;
    }));
    EXPECT_EQ(h.server->stats().timedOut, silent.size());
}

TEST(RelayThreads, SlowReadersOnEitherThreadAreDroppedAndTheirRoomCarriesOn) {
    relay::ServerConfig config = threaded(2);
    config.rate = 0;
    config.maxQueueBytes = 32 * 1024;
    RelayHarness h(config);
    Recorder& sender = h.add();
    ASSERT_TRUE(h.connect(sender, "S"));
    ASSERT_TRUE(h.createRoom(sender, "slow", 12));
    Recorder& reader = h.add();
    ASSERT_TRUE(h.connect(reader, "R"));
    ASSERT_TRUE(reader->joinRoom("slow"));
    ASSERT_TRUE(h.pump([&] { return reader->inRoom(); }));
    std::vector<std::unique_ptr<RawClient>> stuck;
    for (int i = 0; i < 8; ++i) {
        stuck.push_back(joinRaw(h, sender, "X" + std::to_string(i), "slow"));
        ASSERT_TRUE(stuck.back());
    }
    // From here the stuck ones never take anything; the reader takes all.
    std::string payload(1000, 'p');
    constexpr int kCalls = 200;
    for (int i = 0; i < kCalls; ++i) {
        ASSERT_TRUE(sender->call("data", {payload}, RelayTarget::Others));
        h.pump([] { return false; }, 2);
    }
    ASSERT_TRUE(h.pump([&] { return h.server->stats().slowReaders == stuck.size(); }, 5000));
    ASSERT_TRUE(h.pump([&] { return reader.calls().size() == kCalls && sender->players().size() == 2; }, 5000));
    EXPECT_TRUE(reader->inRoom());
}

TEST(RelayThreads, TheFlagSetsTheThreadsAndTheHostsBoundThem) {
    relay::ServerConfig config;
    relay::LogLevel level = relay::LogLevel::Info;
    std::string error;
    const char* argv[] = {"ludo-relay", "--threads", "2", "--hosts", "3"};
    ASSERT_TRUE(relay::parseServerFlags(5, const_cast<char**>(argv), config, level, error)) << error;
    EXPECT_EQ(config.threads, 2u);
    for (const char* bad : {"0", "17", "x"}) {
        relay::ServerConfig c;
        const char* a[] = {"ludo-relay", "--threads", bad};
        EXPECT_FALSE(relay::parseServerFlags(3, const_cast<char**>(a), c, level, error)) << bad;
    }
    relay::ServerConfig more;
    more.hosts = 2;
    more.threads = 8;
    more.port = 0;
    more.bindAddress = "127.0.0.1";
    relay::Server server(more);
    ASSERT_TRUE(server.start());
    EXPECT_EQ(server.threadCount(), 2u) << "a thread needs a host of its own";
}

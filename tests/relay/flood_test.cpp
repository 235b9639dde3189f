// A real `ludo-relay` under a flood of half-open handshakes (CONNECTs that
// are never acknowledged, from many addresses), and connections it refuses:
// newcomers keep getting in, and every refusal says why and is counted.
#include <arpa/inet.h>
#include <enet/enet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/net/relay_client.h"
#include "tests/support/relay_process.h"

using eng::RelayEventType;
using ludotest::RelayProcess;
namespace wire = eng::wire;
using Clock = std::chrono::steady_clock;

namespace {

// Sends ENet CONNECT datagrams at a steady rate from `addresses` loopback
// addresses (127.1.x.y), each with a fresh connect id, and never answers the
// server's reply: every one leaves a handshake half-open.
class HandshakeFlood {
public:
    HandshakeFlood(std::uint16_t port, int perSecond, int addresses) {
        for (int i = 0; i < addresses; ++i) {
            int fd = socket(AF_INET, SOCK_DGRAM, 0);
            sockaddr_in from{};
            from.sin_family = AF_INET;
            from.sin_addr.s_addr = htonl(0x7F010000u + 1 + static_cast<unsigned>(i));  // 127.1.0.1 ...
            if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) == 0) sockets_.push_back(fd);
            else if (fd >= 0) close(fd);
        }
        to_.sin_family = AF_INET;
        to_.sin_port = htons(port);
        to_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        thread_ = std::thread([this, perSecond] { run(perSecond); });
    }
    ~HandshakeFlood() {
        stop_ = true;
        thread_.join();
        for (int fd : sockets_) close(fd);
    }
    std::uint64_t sent() const { return sent_; }
    std::size_t addresses() const { return sockets_.size(); }

private:
    void run(int perSecond) {
        std::mt19937 rng(11);
        auto start = Clock::now();
        std::size_t next = 0;
        while (!stop_ && !sockets_.empty()) {
            double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
            auto due = static_cast<std::uint64_t>(elapsed * perSecond);
            for (; sent_ < due; ++sent_) {
                std::vector<std::uint8_t> d = connectDatagram(rng());
                sendto(sockets_[next++ % sockets_.size()], d.data(), d.size(), 0,
                       reinterpret_cast<const sockaddr*>(&to_), sizeof to_);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }
    // What enet_host_connect sends first: a header with the sending time and
    // one CONNECT command.
    static std::vector<std::uint8_t> connectDatagram(std::uint32_t connectId) {
        ENetProtocolHeader header{};
        header.peerID = htons(static_cast<std::uint16_t>(ENET_PROTOCOL_MAXIMUM_PEER_ID) |
                              static_cast<std::uint16_t>(ENET_PROTOCOL_HEADER_FLAG_SENT_TIME));
        header.sentTime = htons(1);
        ENetProtocolConnect c{};
        c.header.command = static_cast<std::uint8_t>(ENET_PROTOCOL_COMMAND_CONNECT) |
                           static_cast<std::uint8_t>(ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE);
        c.header.channelID = 0xFF;
        c.header.reliableSequenceNumber = htons(1);
        c.outgoingPeerID = htons(0);
        c.incomingSessionID = 0xFF;
        c.outgoingSessionID = 0xFF;
        c.mtu = htonl(ENET_HOST_DEFAULT_MTU);
        c.windowSize = htonl(ENET_PROTOCOL_MAXIMUM_WINDOW_SIZE);
        c.channelCount = htonl(1);
        c.packetThrottleInterval = htonl(ENET_PEER_PACKET_THROTTLE_INTERVAL);
        c.packetThrottleAcceleration = htonl(ENET_PEER_PACKET_THROTTLE_ACCELERATION);
        c.packetThrottleDeceleration = htonl(ENET_PEER_PACKET_THROTTLE_DECELERATION);
        c.connectID = connectId;
        std::vector<std::uint8_t> d(sizeof header + sizeof c);
        std::memcpy(d.data(), &header, sizeof header);
        std::memcpy(d.data() + sizeof header, &c, sizeof c);
        return d;
    }

    std::vector<int> sockets_;
    sockaddr_in to_{};
    std::atomic<bool> stop_{false};
    std::atomic<std::uint64_t> sent_{0};
    std::thread thread_;
};

// A client as the game makes it, polled until it is in the lobby or ends;
// the time it took (by the wall clock), or `bound` when it did not get in.
struct Newcomer {
    eng::RelayClient client;
    std::vector<eng::RelayEvent> events;
    Newcomer() {
        client.setEventHandler([this](const eng::RelayEvent& e) { events.push_back(e); });
    }
    double secondsToLobby(std::uint16_t port, double bound, const std::string& version = "1.0") {
        auto start = Clock::now();
        if (!client.connect("127.0.0.1", port, version, "N")) return bound;
        while (std::chrono::duration<double>(Clock::now() - start).count() < bound) {
            client.poll();
            if (client.inLobby()) return std::chrono::duration<double>(Clock::now() - start).count();
            if (client.state() == eng::RelayState::Disconnected) return bound;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return bound;
    }
    const eng::RelayEvent* disconnection() const {
        for (const auto& e : events)
            if (e.type == RelayEventType::Disconnected) return &e;
        return nullptr;
    }
};

}  // namespace

TEST(RelayFlood, NewcomersGetInWithinFiveSecondsWhileHalfOpenHandshakesPourIn) {
    eng::Log::setEchoToStderr(false);
    RelayProcess relay;
    ASSERT_TRUE(relay.running());
    constexpr int kPerSecond = 16000;
    HandshakeFlood flood(relay.port(), kPerSecond, 200);
    ASSERT_GE(flood.addresses(), 100u) << "could not bind the flood's loopback addresses";
    // Long enough for the flood to fill every free slot of the server.
    std::this_thread::sleep_for(std::chrono::seconds(1));

    constexpr int kNewcomers = 10;
    constexpr double kGoal = 5.0;
    int late = 0;
    std::string times;
    for (int i = 0; i < kNewcomers; ++i) {
        Newcomer n;
        double s = n.secondsToLobby(relay.port(), kGoal);
        late += s >= kGoal ? 1 : 0;
        times += " " + std::to_string(s).substr(0, 5);
        n.client.disconnect();
    }
    EXPECT_EQ(late, 0) << late << " of " << kNewcomers << " newcomers were not in the lobby within " << kGoal
                       << " s; seconds each:" << times << "; handshakes sent " << flood.sent();
    EXPECT_GE(flood.sent(), static_cast<std::uint64_t>(kPerSecond)) << "the flood did not run at its rate";
    EXPECT_GT(relay.counter("half_open_reset"), 0) << "the flood never took the server short of slots";
    std::cout << "newcomers in the lobby after (s):" << times << " (goal: each under " << kGoal << " s); "
              << flood.sent() << " half-open handshakes sent from " << flood.addresses() << " addresses\n";
}

TEST(RelayFlood, EveryRefusedConnectionIsToldWhyAndCounted) {
    eng::Log::setEchoToStderr(false);
    struct Case {
        const char* what;
        std::vector<std::string> flags;
        wire::DisconnectReason reason;
        const char* counter;
        std::string version = "1.0";  // the refused client's
    };
    const Case cases[] = {
        {"over the clients per address",
         {"--max-per-address", "2"},
         wire::DisconnectReason::TooManyFromAddress,
         "refused_per_address"},
        {"over the server's clients", {"--max-clients", "2"}, wire::DisconnectReason::ServerFull, "refused_full"},
        {"a version string too long", {}, wire::DisconnectReason::BadVersion, "refused_version", std::string(40, 'v')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RelayProcess relay(c.flags);
        ASSERT_TRUE(relay.running());
        Newcomer first, second, third;
        ASSERT_LT(first.secondsToLobby(relay.port(), 5), 5);
        ASSERT_LT(second.secondsToLobby(relay.port(), 5), 5);
        EXPECT_EQ(third.secondsToLobby(relay.port(), 5, c.version), 5) << "let in";
        const eng::RelayEvent* gone = third.disconnection();
        ASSERT_NE(gone, nullptr);
        EXPECT_EQ(gone->cause, eng::RelayDisconnectCause::Server) << gone->text;
        EXPECT_EQ(gone->code, static_cast<std::uint32_t>(c.reason)) << gone->text;
        EXPECT_EQ(relay.counter("refused"), 1);
        EXPECT_EQ(relay.counter(c.counter), 1);
        EXPECT_TRUE(first.client.inLobby() && second.client.inLobby());
    }
}

#pragma once
// Relay client over ENet (UDP): one connection to a relay server, one
// reliable ordered channel. connect() starts the handshake without waiting;
// poll() services the socket without blocking, sends a heartbeat when the
// client has been quiet for the interval the server asked for, and hands out
// the events on the calling thread. What the client sends keeps under the
// pace the server asked for (RelayPacer, real time); the rest waits.
//
// Liveness runs on the real clock in every backend: a server that stops
// acknowledging is given up kRelayLinkTimeoutMs after its first unanswered
// packet (ENet pings a quiet link twice a second).
//
// Host names other than numeric addresses are resolved in connect(), which
// may then wait for the system resolver; poll() never waits.
#include <chrono>
#include <cstdint>
#include <string>

#include "engine/net/relay_pacer.h"
#include "engine/net/relay_session.h"

struct _ENetHost;
struct _ENetPeer;

namespace eng {

class RelayClient : public RelaySession {
public:

    RelayClient();
    ~RelayClient() override;
    RelayClient(const RelayClient&) = delete;
    RelayClient& operator=(const RelayClient&) = delete;

    bool connect(const std::string& host, std::uint16_t port, const std::string& version,
                 const std::string& displayName) override;
    void disconnect() override;
    void poll() override;

    // How long a connection attempt may take before ConnectFailed (default 5 s).
    void setConnectTimeout(std::uint32_t ms) { connectTimeoutMs_ = ms; }

private:
    bool transmit(std::vector<std::uint8_t> bytes) override;
    void follow(const wire::Redirect& redirect) override;
    void paced(const wire::Pace& pace) override;
    bool sendNow(const std::vector<std::uint8_t>& bytes);
    bool open(const std::string& host, std::uint16_t port);
    void close();
    void heartbeat();
    bool linkSilent();

    _ENetHost* host_ = nullptr;
    _ENetPeer* peer_ = nullptr;
    bool linkUp_ = false;  // the ENet connection is established
    // ENet's clock: silence counts from listenFrom_ (the link's start, or
    // the end of a stall of this client) at the earliest.
    std::uint32_t listenFrom_ = 0;
    std::uint32_t lastPollAt_ = 0;
    std::uint32_t connectTimeoutMs_ = 5000;
    std::chrono::steady_clock::time_point lastSent_;
    RelayPacer pacer_;
};

}  // namespace eng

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
//
// A redirect to another node of the lobby is followed without the game
// noticing. A node that does not answer within kRedirectTimeoutMs, or goes
// away before the room is joined (it died, and the lobby still listed it),
// sends the client back to the node that redirected it, which is asked
// again: its lobby then offers what is alive. Only when that fails too does
// the game hear of it. Likewise a connection attempt that gets no answer
// goes on to the other nodes of the lobby given with setOtherNodes(), in
// turn (each but the last given kRedirectTimeoutMs).
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

    // Messages waiting for the server's pace.
    std::size_t waitingToSend() const { return pacer_.waiting(); }

    // How long a connection attempt may take before ConnectFailed (default 5 s).
    void setConnectTimeout(std::uint32_t ms) { connectTimeoutMs_ = ms; }
    // How long a node that the client was redirected to may take to answer
    // (ENet notices at its next resend after it: a node that is down is
    // given up about 3.5 s after the first try).
    static constexpr std::uint32_t kRedirectTimeoutMs = 2000;
    // Further nodes of the lobby ("host:port"), asked when the one given to
    // connect() does not answer.
    void setOtherNodes(const std::vector<std::string>& nodes);

private:
    bool transmit(std::vector<std::uint8_t> bytes, RelayDelivery delivery) override;
    void follow(const wire::Redirect& redirect) override;
    void paced(const wire::Pace& pace) override;
    bool sendNow(const std::vector<std::uint8_t>& bytes, RelayDelivery delivery);
    RelayPacer::Send sender();
    bool open(const std::string& host, std::uint16_t port);
    void close();
    void heartbeat();
    bool linkSilent();
    // The connection to the node of a redirect ended before the room was
    // joined: back to the node that sent the client there, asking again.
    // False when there is none (the end is the game's to hear).
    bool backFromRedirect();
    // A connection attempt got no answer: on to the next of the other
    // nodes. False when none is left.
    bool tryOtherNode();
    void limitAttempt();

    struct Node {
        std::string host;
        std::uint16_t port = 0;
    };
    Node node_;                   // the node connected to
    std::optional<Node> origin_;  // while following a redirect: who sent it
    wire::Redirect followed_;     // that redirect (what is asked again)
    std::vector<Node> others_;    // setOtherNodes()
    std::size_t nextOther_ = 0;   // the next of them to try in this attempt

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

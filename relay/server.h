#pragma once
// The relay server: an ENet host in front of the lobby and room rules
// (eng::RelayRooms), with the limits that keep one client from hurting the
// others. Single-threaded: the owner calls step() in a loop; tests run it
// in-process next to their clients.
//
// Limits and their effect:
// - maxClients: a connection beyond it is closed at once (reason ServerFull).
// - maxRooms: creating a room beyond it fails (TooManyRooms).
// - maxMessage: a larger packet is dropped and counted ("oversized").
// - rate: messages per second per client (token bucket, bursts up to
//   `burst`); excess messages are dropped and counted. 0 = unlimited.
// - timeoutMs: a client from which nothing arrives for this long is
//   disconnected (reason TimedOut). Clients learn the heartbeat interval
//   (a third of it) in Welcome.
// - dropRate: fraction of remote-call deliveries thrown away on purpose,
//   for fault tests (seeded by `seed`).
// Packets that do not decode are dropped and counted ("malformed").
#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <unordered_map>

#include "engine/net/relay_rooms.h"
#include "engine/net/relay_transport.h"

struct _ENetHost;
struct _ENetPeer;

namespace relay {

// ENet addresses at most this many peers per host; a few are kept back to
// tell connections over the limit why they are refused.
constexpr std::size_t kEnetPeerLimit = 4095;
constexpr std::size_t kSparePeers = 16;
constexpr std::size_t kMaxClientsLimit = kEnetPeerLimit - kSparePeers;

struct ServerConfig {
    std::string bindAddress;  // "" = every interface
    std::uint16_t port = eng::kRelayDefaultPort;  // 0 = any free port (see Server::port())
    std::size_t maxClients = 4000;
    std::size_t maxRooms = 10000;
    std::size_t maxMessage = 4096;
    double rate = 100.0;
    double burst = 0.0;  // 0 = one second's worth of `rate`
    std::uint32_t timeoutMs = 30000;
    double dropRate = 0.0;
    std::uint32_t seed = 1;
};

struct ServerStats {
    std::size_t clients = 0;
    std::size_t rooms = 0;
    std::uint64_t received = 0;    // packets from clients
    std::uint64_t relayed = 0;     // call deliveries sent
    std::uint64_t malformed = 0;
    std::uint64_t oversized = 0;
    std::uint64_t rateLimited = 0;
    std::uint64_t dropped = 0;     // thrown away by dropRate
    std::uint64_t timedOut = 0;
    std::uint64_t refused = 0;     // connections over maxClients
    std::uint64_t ignored = 0;     // valid messages not allowed in the client's state
};

class Server {
public:
    explicit Server(ServerConfig config);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds the socket; false (with a log line) when that fails.
    bool start();
    // The port actually bound (useful with port 0).
    std::uint16_t port() const { return port_; }

    // Waits up to waitMs for traffic, handles everything that arrived, sends,
    // and runs the time-out and room-list housekeeping.
    void step(int waitMs);
    // Disconnects every client (reason Shutdown) and closes the socket.
    void stop();

    ServerStats stats() const;
    // "clients=.. rooms=.. relayed=.." and the other counters on one line.
    std::string statsLine() const;
    const eng::RelayRooms& rooms() const { return rooms_; }
    const ServerConfig& config() const { return config_; }

private:
    using Clock = std::chrono::steady_clock;
    using ClientId = eng::RelayRooms::ClientId;
    struct Conn {
        _ENetPeer* peer = nullptr;
        Clock::time_point lastHeard;
        Clock::time_point refilled;
        double tokens = 0;
    };

    void onConnect(_ENetPeer* peer);
    void onReceive(_ENetPeer* peer, const std::uint8_t* data, std::size_t size);
    void onDisconnect(_ENetPeer* peer);
    void send(ClientId to, const eng::wire::ServerMessage& message);
    void kick(ClientId id, eng::wire::DisconnectReason reason);
    bool takeToken(Conn& conn, Clock::time_point now);
    bool housekeeping(Clock::time_point now);  // true when it may have queued packets

    ServerConfig config_;
    std::mt19937 rng_;
    eng::RelayRooms rooms_;
    _ENetHost* host_ = nullptr;
    std::uint16_t port_ = 0;
    std::unordered_map<ClientId, Conn> conns_;
    ClientId nextId_ = 1;
    Clock::time_point lastSweep_;
    Clock::time_point lastRoomList_;
    ServerStats stats_;
};

}  // namespace relay

#pragma once
// The relay server: ENet hosts in front of the lobby and room rules
// (eng::RelayRooms), with the limits that keep one client from hurting the
// others. The owner calls step() in a loop; tests run it in-process next to
// their clients.
//
// One ENet host addresses at most 4,095 peers, so a server for more clients
// opens several hosts on the same UDP port (SO_REUSEPORT): the kernel keeps
// each client's datagrams on one socket, and all hosts share one lobby.
//
// Threads: with `threads` > 1 the hosts are split into that many groups;
// step() services the first group in the caller's thread and each other
// group has a thread of its own, started by start() and joined by stop().
// A group's thread alone touches its hosts and their peers. The socket work
// (receiving, sending, ENet's per-peer walk) runs without a lock; the events
// a step collected are then handled under one lobby lock. What a handler
// sends to, or a kick does to, a peer of another group is queued for that
// group's thread, which carries it out under the lock in its next step and
// is woken for it. rooms() and largestQueue() are for single-threaded use.
//
// Limits and their effect:
// - maxClients: a connection beyond it is told ServerFull and its slot freed
//   at once, so a burst of newcomers all hear why.
// - maxPerAddress: clients from one IP address (the whole server); one
//   beyond it is told TooManyFromAddress and its slot freed at once.
// - Half-open handshakes (CONNECT seen, its answer never acknowledged) have a
//   budget of their own, as SYN cookies give TCP: they may use only the slots
//   that clients leave, and whenever a host's free slots run under a reserve
//   (a burst of CONNECTs that one socket read may bring) the oldest of them
//   are dropped. A flood of handshakes therefore only ever pushes out other
//   half-open handshakes, never a client, and a newcomer's handshake lives as
//   long as the flood takes to fill the budget, far longer than a round
//   trip. Besides, half-open peers older than halfOpenMs are reset when a
//   host runs short of free slots.
// - maxRooms: creating a room beyond it fails (TooManyRooms).
// - maxMessage: a larger packet is dropped and counted ("oversized").
//   Datagrams beyond ENet's own limit fail the receive; the server carries on
//   and logs that at most once per second with a count.
// - rate: messages per second per client (token bucket, bursts up to
//   `burst`); excess messages are dropped and counted, and a client that has
//   more than `rate` messages dropped within one second is disconnected
//   (Flooding). 0 = unlimited.
// - maxQueueBytes: what may wait in one client's outgoing queue (sent but
//   unacknowledged, or not sent yet); a client that reads too slowly to stay
//   under it is disconnected (SlowReader) and its queue freed.
// - peerTimeoutMs: ENet keep-alive; a peer that stops acknowledging (its
//   process killed, its network gone) is dropped after about this long, and
//   its room is told the player left.
// - timeoutMs: a client from which no message arrives for this long is
//   disconnected (TimedOut). Clients learn the heartbeat interval (a third of
//   it) in Welcome.
// - dropRate: fraction of remote-call deliveries thrown away on purpose,
//   for fault tests (seeded by `seed`).
// A remote call goes on to its recipients the way it came (wire::Delivery):
// one its sender confirms itself travels unacknowledged both ways, one
// datagram in and one out per recipient, so a relayed call costs the server
// no acknowledgements to read or write. Its other messages are reliable.
// Packets that do not decode are dropped and counted ("malformed").
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/net/relay_rooms.h"
#include "engine/net/relay_transport.h"

namespace relay {
class RedisDirectory;
}
struct _ENetHost;
struct _ENetPeer;
struct _ENetPacket;

namespace relay {

// ENet addresses at most this many peers per host.
constexpr std::size_t kEnetPeerLimit = 4095;
constexpr std::size_t kMaxHosts = 16;
constexpr std::size_t kMaxClientsLimit = 60000;

struct ServerConfig {
    std::string bindAddress;                      // "" = every interface
    std::uint16_t port = eng::kRelayDefaultPort;  // 0 = any free port (see Server::port())
    std::size_t maxClients = 4000;
    std::size_t hosts = 0;  // ENet hosts on the port; 0 = as many as maxClients needs
    std::size_t maxPerAddress = 64;
    std::uint32_t halfOpenMs = 1500;
    std::size_t maxRooms = 10000;
    std::size_t maxMessage = 4096;
    double rate = 100.0;
    double burst = 0.0;  // 0 = one second's worth of `rate`
    std::size_t maxQueueBytes = 256 * 1024;
    std::uint32_t peerTimeoutMs = eng::kRelayLinkTimeoutMs;
    std::uint32_t timeoutMs = 30000;
    std::size_t maxVersions = 64;
    double dropRate = 0.0;
    std::uint32_t seed = 1;
    int maxEventsPerStep = 20000;  // per host and step, so housekeeping keeps running
    std::size_t threads = 1;       // threads servicing the hosts (at most one per host)
    // Several nodes sharing one lobby: the Redis server ("" = this node alone)
    // and the address clients are sent to for this node's rooms
    // ("" = the bound address and port).
    std::string redisAddress;
    std::string publicAddress;
    std::uint32_t nodeTtlMs = 5000;  // a dead node's rooms stop counting after this
};

struct ServerStats {
    std::size_t clients = 0;
    std::size_t rooms = 0;
    std::uint64_t received = 0;  // packets from clients
    std::uint64_t relayed = 0;   // call deliveries sent
    std::uint64_t malformed = 0;
    std::uint64_t oversized = 0;
    std::uint64_t rateLimited = 0;
    std::uint64_t dropped = 0;  // thrown away by dropRate
    std::uint64_t timedOut = 0;
    std::uint64_t refused = 0;            // clients refused, whatever the reason (the three below)
    std::uint64_t refusedFull = 0;        // over maxClients (ServerFull)
    std::uint64_t refusedPerAddress = 0;  // over maxPerAddress (TooManyFromAddress)
    std::uint64_t refusedVersion = 0;     // Hello refused (ProtocolMismatch, BadVersion)
    std::uint64_t ignored = 0;            // valid messages not allowed in the client's state
    std::uint64_t flooding = 0;           // disconnected for flooding
    std::uint64_t slowReaders = 0;        // disconnected for a full outgoing queue
    std::uint64_t socketErrors = 0;       // receives that failed (datagrams over ENet's limit)
    std::uint64_t halfOpenReset = 0;      // half-open peers freed early (aged or pushed out by newer ones)
    std::uint64_t roomListBytes = 0;      // bytes of room lists and their changes sent
};

class Server {
public:
    explicit Server(ServerConfig config);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds the sockets; false (with a log line) when that fails.
    bool start();
    // The port actually bound (useful with port 0).
    std::uint16_t port() const { return port_; }
    std::size_t hostCount() const { return hosts_.size(); }
    std::size_t threadCount() const { return groups_.size(); }

    // Waits up to waitMs for traffic (or, with waitMs < 0, as long as nothing
    // needs doing: without peers until a datagram or `wakeFd` arrives),
    // handles everything that arrived, sends, and runs the time-out and
    // room-list housekeeping.
    void step(int waitMs, int wakeFd = -1);
    // Disconnects every client (reason Shutdown) and closes the sockets.
    void stop();

    ServerStats stats() const;
    // "clients=.. rooms=.. relayed=.." and the other counters on one line.
    std::string statsLine() const;
    const eng::RelayRooms& rooms() const { return rooms_; }
    const ServerConfig& config() const { return config_; }
    // Bytes waiting in the outgoing queue of the fullest client (as counted
    // at the last check).
    std::size_t largestQueue() const;

private:
    using Clock = std::chrono::steady_clock;
    using ClientId = eng::RelayRooms::ClientId;
    struct Conn {
        _ENetPeer* peer = nullptr;
        Clock::time_point lastHeard;
        Clock::time_point refilled;
        double tokens = 0;
        Clock::time_point excessSince;
        double excess = 0;          // messages dropped since excessSince
        std::size_t queued = 0;     // bytes queued, exact at the last count, estimated since
        std::size_t group = 0;      // the group whose thread owns the peer's host
        std::uint32_t address = 0;  // the peer's IP address (counted in perAddress_)
        bool slow = false;          // found over maxQueueBytes by an exact count; leaving
    };
    // What a handler asks of a peer that another group's thread owns.
    enum class CountAs : std::uint8_t { Nothing, Call, List };
    struct Order {
        _ENetPeer* peer = nullptr;
        ClientId id = 0;
        _ENetPacket* packet = nullptr;  // a send (the group's own copy); none = a disconnect
        bool lastUse = false;           // the packet's last order: freed after it when unsent
        CountAs countAs = CountAs::Nothing;
        std::uint32_t reason = 0;
        bool now = false;
    };
    struct Event {
        int type = 0;
        _ENetPeer* peer = nullptr;
        _ENetPacket* packet = nullptr;
    };
    // The half-open handshakes of one host: when each was first seen
    // (indexed like the host's peers; a slot taken again has another
    // connect id), and the CONNECTs read since the free slots were counted.
    struct HalfOpenBudget {
        _ENetHost* host = nullptr;
        std::vector<std::uint32_t> connectId;
        std::vector<std::uint32_t> since;  // ENet time
        std::size_t freeAtCount = 0;
        std::size_t connectsSince = 0;
        std::size_t reserve = 0;
        std::uint64_t pushedOut = 0;  // handed to stats_ under the lock
    };
    struct Group {
        std::size_t index = 0;
        std::vector<_ENetHost*> hosts;
        std::vector<HalfOpenBudget> budgets;  // one per host, in the same order
        std::vector<Event> events;            // collected by the socket pass of a step
        std::vector<ClientId> closing;        // clients of this step's disconnect events
        std::vector<Order> inbox;             // under mutex_
        std::vector<Order> running;           // the inbox being carried out
        int wakeFd = -1;                      // eventfd: orders wait, or the server stops
        std::thread thread;
        std::uint64_t socketErrors = 0;
        // When this group last queued something ENet must see acknowledged
        // (a reliable message, a handshake, a goodbye): for a while after,
        // resends may be due. Unacknowledged calls leave nothing to resend.
        Clock::time_point lastReliable;
        bool reliableQueued = false;  // in the current step
        Clock::time_point lastSweep;
        Clock::time_point lastCollect;  // when the socket pass before this one ended
    };

    bool startDirectory();
    void stepGroup(Group& g, int waitMs, int wakeFd);
    void wait(Group& g, int waitMs, int wakeFd);
    void collect(Group& g);
    void handleEvents(Group& g);
    void runOrders(Group& g);
    void order(std::size_t group, const Order& o);
    void wakeOrdered();
    ServerStats statsUnlocked() const;
    void onConnect(_ENetPeer* peer);
    void onReceive(_ENetPeer* peer, const _ENetPacket& packet);
    void onDisconnect(_ENetPeer* peer);
    void send(const ClientId* to, std::size_t count, const eng::wire::ServerMessage& message);
    void relayCall(ClientId from, eng::wire::Target target, const _ENetPacket& call);
    void noteQueued(ClientId id, Conn& conn, std::size_t bytes);
    void handOverCopies();
    void kick(ClientId id, eng::wire::DisconnectReason reason, bool now = false);
    bool takeToken(ClientId id, Conn& conn, Clock::time_point now);
    void housekeeping(Group& g, Clock::time_point now);
    void freeHalfOpen(_ENetHost* host);
    void keepSlotsFree(HalfOpenBudget& b, bool force);
    void refuse(_ENetPeer* peer, eng::wire::DisconnectReason reason);
    void forget(std::unordered_map<ClientId, Conn>::iterator it);
    void noteSocketError();
    // The group whose thread holds the lock queued a reliable send.
    void noteReliable() { groups_[active_]->reliableQueued = true; }
    void kickSlowReaders();

    ServerConfig config_;
    std::unique_ptr<RedisDirectory> directory_;
    std::mt19937 rng_;
    eng::RelayRooms rooms_;
    std::vector<_ENetHost*> hosts_;
    std::size_t peersPerHost_ = 0;
    std::uint16_t port_ = 0;
    std::unordered_map<ClientId, Conn> conns_;
    std::unordered_map<std::uint32_t, std::size_t> perAddress_;  // clients by IP address
    // Seconds since the handled group's previous socket pass: what clients
    // sent meanwhile arrives together, and the rate limit allows for it.
    double stepGap_ = 0;
    std::vector<ClientId> kicked_;  // to be removed once the current send is over
    ClientId nextId_ = 1;
    std::vector<std::unique_ptr<Group>> groups_;
    mutable std::mutex mutex_;           // the lobby lock: rooms, clients, stats, orders
    std::size_t active_ = 0;             // the group whose thread holds mutex_
    std::vector<std::size_t> ordered_;   // groups given orders under the current lock
    std::vector<_ENetPacket*> foreign_;  // per group: the current message's copy
    std::atomic<bool> stopping_{false};
    Clock::time_point lastRoomList_;
    Clock::time_point lastErrorLog_;
    std::uint64_t errorsUnlogged_ = 0;
    ServerStats stats_;
};

}  // namespace relay

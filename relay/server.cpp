/*
 * Connects an ENet host to the room rules: step pulls events, onReceive filters and decodes
 * packets and passes them to rooms_, and whatever rooms_ answers comes back through send. A client
 * is an id that is stored in its peer's data field and is the key in conns_; both must be cleared
 * together when it goes. Leaving conns_ before rooms_ is told makes send skip the departed client.
 * Housekeeping runs at the end of each step and covers what no event triggers.
 */
#include "relay/server.h"

#include <enet/enet.h>

#include <algorithm>
#include <cstdint>

#include "engine/net/enet_init.h"
#include "relay/log.h"

namespace relay {

namespace wire = eng::wire;

namespace {
// One step handles at most this many events so that housekeeping keeps running.
constexpr int kMaxEventsPerStep = 20000;
constexpr int kSocketBuffer = 4 * 1024 * 1024;  // the kernel may grant less
constexpr auto kRoomListInterval = std::chrono::milliseconds(250);

// Derives the room rules' limits. A timeout of 30000 ms gives a heartbeat of 10000 ms, and the
// lower bound of 1 keeps timeouts under 3 ms from yielding a zero interval.
eng::RelayRooms::Limits roomLimits(const ServerConfig& c) {
    eng::RelayRooms::Limits l;
    l.maxRooms = c.maxRooms;
    l.heartbeatMs = std::max<std::uint32_t>(1, c.timeoutMs / 3);
    l.maxMessage = static_cast<std::uint32_t>(c.maxMessage);
    return l;
}

// The data field holds the id itself, not an address. A null field reads as 0, an id that no
// client gets.
std::uintptr_t idOf(ENetPeer* peer) { return reinterpret_cast<std::uintptr_t>(peer->data); }
}  // namespace

// config_ is declared before rng_ and rooms_, so it is already filled when their initialisers read
// it. The callback captures this, so the object has to stay at its address.
Server::Server(ServerConfig config)
    : config_(std::move(config)),
      rng_(config_.seed),
      rooms_(roomLimits(config_), [this](ClientId to, const wire::ServerMessage& m) { send(to, m); },
             config_.seed) {
    // At least 1, because takeToken needs a whole token: a rate of 0.5 with a burst of 0.5 would
    // never let a message through.
    if (config_.burst <= 0) config_.burst = std::max(1.0, config_.rate);
    if (config_.maxClients > kMaxClientsLimit) {
        log(LogLevel::Warning, "max clients " + std::to_string(config_.maxClients) +
                                   " exceeds what one ENet host can address; using " +
                                   std::to_string(kMaxClientsLimit));
        config_.maxClients = kMaxClientsLimit;
    }
}

Server::~Server() { stop(); }

// Calling it again while running changes nothing. On failure host_ stays null, which turns step
// and stop into no-ops.
bool Server::start() {
    if (host_ != nullptr) return true;
    if (!eng::ensureEnetInitialized()) {
        log(LogLevel::Error, "cannot initialise ENet");
        return false;
    }
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    if (!config_.bindAddress.empty() && enet_address_set_host_ip(&address, config_.bindAddress.c_str()) != 0) {
        log(LogLevel::Error, "bad bind address " + config_.bindAddress);
        return false;
    }
    address.port = config_.port;
    // The spare peers let connections beyond maxClients complete, so that onConnect can refuse
    // them with a reason. The host has one channel, the one send uses, and the zeros mean no
    // bandwidth limit.
    host_ = enet_host_create(&address, config_.maxClients + kSparePeers, 1, 0, 0);
    if (host_ == nullptr) {
        log(LogLevel::Error, "cannot bind port " + std::to_string(config_.port));
        return false;
    }
    // Thousands of peers send in bursts; ENet's 256 KiB default buffers
    // overflow, and lost datagrams come back as retransmissions and time-outs.
    enet_socket_set_option(host_->socket, ENET_SOCKOPT_RCVBUF, kSocketBuffer);
    enet_socket_set_option(host_->socket, ENET_SOCKOPT_SNDBUF, kSocketBuffer);
    // ENet itself refuses reassembling anything far beyond the message limit;
    // packets between the two limits arrive and are counted as oversized.
    host_->maximumPacketSize = std::max<std::size_t>(config_.maxMessage * 4, 64 * 1024);
    // Asks the socket for its port, because with port 0 the system picks one; the configured value
    // is the fallback.
    ENetAddress bound{};
    port_ = enet_socket_get_address(host_->socket, &bound) == 0 ? bound.port : config_.port;
    lastSweep_ = lastRoomList_ = Clock::now();
    log(LogLevel::Info, "listening on port " + std::to_string(port_));
    return true;
}

// Peers are reset first, so anything rooms_ sends while clients are removed is turned down by ENet
// and freed in send. conns_ is cleared only afterwards, since the loop walks it. A second call,
// such as the destructor's, returns at once.
void Server::stop() {
    if (host_ == nullptr) return;
    for (auto& [id, conn] : conns_) {
        enet_peer_disconnect_now(conn.peer, static_cast<std::uint32_t>(wire::DisconnectReason::Shutdown));
    }
    for (auto& [id, conn] : conns_) rooms_.removeClient(id);
    conns_.clear();
    enet_host_flush(host_);
    enet_host_destroy(host_);
    host_ = nullptr;
}

void Server::step(int waitMs) {
    if (host_ == nullptr) return;
    ENetEvent event;
    // Negative waits become 0; cast to unsigned, -1 would be a wait of weeks.
    int got = enet_host_service(host_, &event, static_cast<enet_uint32>(std::max(0, waitMs)));
    for (int n = 0; got > 0 && n < kMaxEventsPerStep; ++n) {
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT: onConnect(event.peer); break;
            case ENET_EVENT_TYPE_RECEIVE:
                // The data is only borrowed: the packet is destroyed right after the call, so no
                // pointer into it may be kept.
                onReceive(event.peer, event.packet->data, event.packet->dataLength);
                enet_packet_destroy(event.packet);
                break;
            case ENET_EVENT_TYPE_DISCONNECT: onDisconnect(event.peer); break;
            case ENET_EVENT_TYPE_NONE: break;
        }
        // Dispatch what is already received before reading the socket again:
        // every service call also walks all peers, which is costly with thousands.
        got = enet_host_check_events(host_, &event);
        if (got == 0) got = enet_host_service(host_, &event, 0);
    }
    if (got < 0) log(LogLevel::Warning, "socket error while servicing");
    // The last service call above sent what the events queued; only
    // housekeeping's messages still wait.
    if (housekeeping(Clock::now()) || got > 0) enet_host_flush(host_);
}

// Refuses or registers a new peer. A refused one gets neither an id nor a conns_ entry, so its
// later events match no client.
void Server::onConnect(ENetPeer* peer) {
    if (conns_.size() >= config_.maxClients) {
        ++stats_.refused;
        peer->data = nullptr;
        enet_peer_disconnect(peer, static_cast<std::uint32_t>(wire::DisconnectReason::ServerFull));
        log(LogLevel::Debug, "refused a connection: server full");
        return;
    }
    ClientId id = nextId_++;
    if (nextId_ == 0) nextId_ = 1;  // 0 marks a peer without a client
    peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
    Conn conn;
    conn.peer = peer;
    conn.lastHeard = conn.refilled = Clock::now();
    // A new client starts with a full bucket and may send its whole burst at once.
    conn.tokens = config_.burst;
    // The entry must exist before rooms_ hears of the client, because send discards messages for
    // ids it cannot find.
    conns_.emplace(id, conn);
    rooms_.addClient(id);
    log(LogLevel::Debug, "client " + std::to_string(id) + " connected");
}

// Refills the bucket for the time since the last call, then takes one token if it can. Fractions
// are kept on refusal: at a rate of 100, an empty bucket holds 0.5 after 5 ms and refuses, and
// reaches 1.0 after another 5 ms and accepts.
bool Server::takeToken(Conn& conn, Clock::time_point now) {
    if (config_.rate <= 0) return true;
    double elapsed = std::chrono::duration<double>(now - conn.refilled).count();
    conn.refilled = now;
    conn.tokens = std::min(config_.burst, conn.tokens + elapsed * config_.rate);
    if (conn.tokens < 1.0) return false;
    conn.tokens -= 1.0;
    return true;
}

// The order of the checks decides what a packet costs. Any packet from a known client renews
// lastHeard, even one that is then dropped. Oversized packets are dropped before a token is taken,
// while malformed ones have already used theirs, so decoding is rate limited too.
void Server::onReceive(ENetPeer* peer, const std::uint8_t* data, std::size_t size) {
    auto it = conns_.find(static_cast<ClientId>(idOf(peer)));
    if (it == conns_.end()) return;  // refused or already kicked
    ClientId id = it->first;
    Conn& conn = it->second;
    ++stats_.received;
    auto now = Clock::now();
    conn.lastHeard = now;
    if (size > config_.maxMessage) {
        ++stats_.oversized;
        log(LogLevel::Debug, "client " + std::to_string(id) + ": dropped oversized packet of " +
                                 std::to_string(size) + " bytes");
        return;
    }
    if (!takeToken(conn, now)) {
        ++stats_.rateLimited;
        return;
    }
    std::optional<wire::ClientMessage> message = wire::decodeClient(data, size);
    if (!message) {
        ++stats_.malformed;
        log(LogLevel::Debug, "client " + std::to_string(id) + ": dropped malformed packet");
        return;
    }
    switch (rooms_.handle(id, *message)) {
        case eng::RelayRooms::Outcome::Handled: break;
        case eng::RelayRooms::Outcome::Ignored: ++stats_.ignored; break;
        case eng::RelayRooms::Outcome::ProtocolMismatch:
            log(LogLevel::Info, "client " + std::to_string(id) + ": other protocol, disconnected");
            // Erases the conns_ entry, so conn and it are dangling from here on; id is a copy and
            // stays usable.
            kick(id, wire::DisconnectReason::ProtocolMismatch);
            break;
    }
}

// For a refused or kicked peer the id is 0 and the erase finds nothing, so rooms_ is not told
// twice about the same client.
void Server::onDisconnect(ENetPeer* peer) {
    ClientId id = static_cast<ClientId>(idOf(peer));
    peer->data = nullptr;
    if (conns_.erase(id) == 0) return;
    rooms_.removeClient(id);
    log(LogLevel::Debug, "client " + std::to_string(id) + " disconnected");
}

void Server::kick(ClientId id, wire::DisconnectReason reason) {
    auto it = conns_.find(id);
    if (it == conns_.end()) return;
    ENetPeer* peer = it->second.peer;
    // The peer lives on until ENet finishes the disconnect; clearing the id makes packets and the
    // disconnect event that still arrive match no client.
    peer->data = nullptr;
    enet_peer_disconnect(peer, static_cast<std::uint32_t>(reason));
    conns_.erase(it);
    rooms_.removeClient(id);  // the room hears of it now, not after ENet's goodbye
}

// Callback for rooms_, which may name a client that is already gone; such messages are discarded.
// It must not change conns_, because stop iterates over it while rooms_ may be sending.
void Server::send(ClientId to, const wire::ServerMessage& message) {
    auto it = conns_.find(to);
    if (it == conns_.end()) return;
    if (std::holds_alternative<wire::Delivered>(message)) {
        // The draw lies in [0, 1), so a rate of 1 drops every delivery. Other message types are
        // not subject to dropping.
        if (config_.dropRate > 0 && std::uniform_real_distribution<double>(0.0, 1.0)(rng_) < config_.dropRate) {
            ++stats_.dropped;
            return;
        }
        ++stats_.relayed;
    }
    std::vector<std::uint8_t> bytes = wire::encode(message);
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    // ENet takes over the packet only when queuing succeeds; otherwise it must be freed here.
    if (packet != nullptr && enet_peer_send(it->second.peer, 0, packet) != 0) enet_packet_destroy(packet);
}

bool Server::housekeeping(Clock::time_point now) {
    bool queued = false;
    // A quarter of the timeout, held between 10 and 100 ms: 30000 / 4 = 7500 becomes 100, while a
    // timeout of 200 gives 50.
    auto sweepEvery = std::chrono::milliseconds(std::clamp<std::uint32_t>(config_.timeoutMs / 4, 10, 100));
    if (now - lastSweep_ >= sweepEvery) {
        lastSweep_ = now;
        auto limit = std::chrono::milliseconds(config_.timeoutMs);
        // Collected first, because kick erases from conns_ and would invalidate the iterator of
        // the loop.
        std::vector<ClientId> silent;
        for (const auto& [id, conn] : conns_)
            if (now - conn.lastHeard > limit) silent.push_back(id);
        for (ClientId id : silent) {
            ++stats_.timedOut;
            log(LogLevel::Info, "client " + std::to_string(id) + " timed out");
            kick(id, wire::DisconnectReason::TimedOut);
            queued = true;
        }
    }
    if (now - lastRoomList_ >= kRoomListInterval) {
        lastRoomList_ = now;
        rooms_.flushRoomLists();
        queued = true;
    }
    return queued;
}

// The two sizes are read at the time of the call; the other fields are running totals, which stop
// does not reset.
ServerStats Server::stats() const {
    ServerStats s = stats_;
    s.clients = conns_.size();
    s.rooms = rooms_.roomCount();
    return s;
}

std::string Server::statsLine() const {
    ServerStats s = stats();
    return "clients=" + std::to_string(s.clients) + " rooms=" + std::to_string(s.rooms) +
           " relayed=" + std::to_string(s.relayed) + " received=" + std::to_string(s.received) +
           " malformed=" + std::to_string(s.malformed) + " oversized=" + std::to_string(s.oversized) +
           " rate_limited=" + std::to_string(s.rateLimited) + " dropped=" + std::to_string(s.dropped) +
           " timed_out=" + std::to_string(s.timedOut) + " refused=" + std::to_string(s.refused) +
           " ignored=" + std::to_string(s.ignored);
}

}  // namespace relay

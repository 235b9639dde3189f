#include "relay/server.h"

#include <enet/enet.h>
#include <enet/time.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/net/enet_init.h"
#include "relay/directory.h"
#include "relay/log.h"

namespace relay {

namespace wire = eng::wire;

namespace {
constexpr int kSocketBuffer = 4 * 1024 * 1024;  // the kernel may grant less
constexpr auto kRoomListInterval = std::chrono::milliseconds(250);
constexpr auto kErrorLogInterval = std::chrono::seconds(1);
// ENet's memory for one queued command besides the packet bytes.
constexpr std::size_t kCommandOverhead = 96;
// Waiting without traffic: soon after a reliable send ENet may have resends
// to make; otherwise only keep-alives (every 500 ms) and housekeeping. A
// server carrying only unacknowledged calls thus wakes for datagrams alone.
constexpr int kBusyWaitMs = 10;
constexpr int kQuietWaitMs = 100;
constexpr auto kBusyAfterReliable = std::chrono::seconds(1);
// Datagrams ENet reads from the socket in one service call at most.
constexpr enet_uint32 kEnetReceiveBatch = 256;
// A half-open handshake younger than this is never pushed out by newer ones
// (an honest client answers within a round trip).
constexpr enet_uint32 kHalfOpenGraceMs = 200;

eng::RelayRooms::Limits roomLimits(const ServerConfig& c) {
    eng::RelayRooms::Limits l;
    l.maxRooms = c.maxRooms;
    l.heartbeatMs = std::max<std::uint32_t>(1, c.timeoutMs / 3);
    l.maxMessage = static_cast<std::uint32_t>(c.maxMessage);
    l.maxVersions = c.maxVersions;
    // The rate limit below, in whole messages: what a client may send
    // without ever being dropped for flooding.
    if (c.rate > 0) {
        double burst = c.burst > 0 ? c.burst : c.rate;
        l.pace.perSecond = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(c.rate));
        l.pace.burst = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(burst));
    }
    return l;
}

// Slots kept free on each host beyond its share of clients: newcomers must
// find a slot to be told "server full", and the kernel does not spread
// clients over the hosts exactly evenly.
std::size_t sparePeers(std::size_t share) { return std::max<std::size_t>(64, share / 3); }

std::uintptr_t idOf(ENetPeer* peer) { return reinterpret_cast<std::uintptr_t>(peer->data); }

std::size_t exactQueue(ENetPeer* peer) {
    std::size_t bytes = 0;
    for (ENetList* list : {&peer->outgoingCommands, &peer->sentReliableCommands}) {
        for (ENetListIterator it = enet_list_begin(list); it != enet_list_end(list); it = enet_list_next(it)) {
            auto* command = reinterpret_cast<ENetOutgoingCommand*>(it);
            bytes += kCommandOverhead + command->fragmentLength;
        }
    }
    return bytes;
}

bool liveState(ENetPeerState s) { return s != ENET_PEER_STATE_DISCONNECTED && s != ENET_PEER_STATE_ZOMBIE; }

// The CONNECT counter of the host a thread is servicing (its budget's
// connectsSince), for countConnects.
thread_local std::size_t* connectsRead = nullptr;

// ENet's look at every datagram it reads, before it handles it: counts the
// ones that open a handshake (a header without a peer id, then CONNECT), so
// that the free slots need counting only when a burst may have used them up.
int countConnects(ENetHost* host, ENetEvent*) {
    if (connectsRead == nullptr || host->receivedDataLength < sizeof(enet_uint16)) return 0;
    const enet_uint8* data = host->receivedData;
    enet_uint16 word = 0;
    std::memcpy(&word, data, sizeof word);
    enet_uint16 peerId = ENET_NET_TO_HOST_16(word);
    enet_uint16 flags = peerId & ENET_PROTOCOL_HEADER_FLAG_MASK;
    peerId &= static_cast<enet_uint16>(~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK));
    if (peerId != ENET_PROTOCOL_MAXIMUM_PEER_ID || (flags & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) != 0) return 0;
    std::size_t header = (flags & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) != 0 ? sizeof(ENetProtocolHeader)
                                                                            : offsetof(ENetProtocolHeader, sentTime);
    if (host->checksum != nullptr) header += sizeof(enet_uint32);
    if (host->receivedDataLength > header &&
        (data[header] & ENET_PROTOCOL_COMMAND_MASK) == ENET_PROTOCOL_COMMAND_CONNECT)
        ++*connectsRead;
    return 0;  // ENet handles it as usual
}

// When a half-open peer's answer (VERIFY_CONNECT) was first sent; now when
// it has not left yet.
enet_uint32 halfOpenSince(const ENetHost* host, ENetPeer& p) {
    if (p.earliestTimeout != 0) return p.earliestTimeout;  // set once it had to be sent again
    if (enet_list_empty(&p.sentReliableCommands)) return host->serviceTime;
    return reinterpret_cast<ENetOutgoingCommand*>(enet_list_front(&p.sentReliableCommands))->sentTime;
}
}  // namespace

Server::Server(ServerConfig config)
    : config_(std::move(config)),
      rng_(config_.seed),
      rooms_(
          roomLimits(config_),
          [this](const ClientId* to, std::size_t count, const wire::ServerMessage& m) { send(to, count, m); },
          config_.seed) {
    if (config_.burst <= 0) config_.burst = std::max(1.0, config_.rate);
    if (config_.maxClients > kMaxClientsLimit) {
        log(LogLevel::Warning, "max clients " + std::to_string(config_.maxClients) + " exceeds " +
                                   std::to_string(kMaxClientsLimit) + "; using that");
        config_.maxClients = kMaxClientsLimit;
    }
    std::size_t hosts = config_.hosts;
    if (hosts == 0) {
        hosts = 1;
        while (hosts < kMaxHosts) {
            std::size_t share = (config_.maxClients + hosts - 1) / hosts;
            if (share + sparePeers(share) <= kEnetPeerLimit) break;
            ++hosts;
        }
    }
    config_.hosts = std::clamp<std::size_t>(hosts, 1, kMaxHosts);
    config_.threads = std::clamp<std::size_t>(config_.threads, 1, config_.hosts);
    std::size_t share = (config_.maxClients + config_.hosts - 1) / config_.hosts;
    peersPerHost_ = std::min(kEnetPeerLimit, share + sparePeers(share));
}

Server::~Server() { stop(); }

bool Server::start() {
    if (!hosts_.empty()) return true;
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
    for (std::size_t i = 0; i < config_.hosts; ++i) {
        // Created unbound, so that the port can be shared before binding.
        ENetHost* host = enet_host_create(nullptr, peersPerHost_, 1, 0, 0);
        if (host == nullptr) {
            log(LogLevel::Error, "cannot create an ENet host");
            stop();
            return false;
        }
        hosts_.push_back(host);
        int one = 1;
        if (config_.hosts > 1) setsockopt(host->socket, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one);
        if (enet_socket_bind(host->socket, &address) != 0) {
            log(LogLevel::Error, "cannot bind port " + std::to_string(address.port));
            stop();
            return false;
        }
        ENetAddress bound{};
        if (enet_socket_get_address(host->socket, &bound) == 0) {
            host->address = bound;
            address.port = bound.port;  // with port 0, the others join the first one's port
        }
        // Thousands of peers send in bursts; ENet's 256 KiB default buffers
        // overflow, and lost datagrams come back as retransmissions and time-outs.
        enet_socket_set_option(host->socket, ENET_SOCKOPT_RCVBUF, kSocketBuffer);
        enet_socket_set_option(host->socket, ENET_SOCKOPT_SNDBUF, kSocketBuffer);
        // ENet itself refuses reassembling anything far beyond the message limit;
        // packets between the two limits arrive and are counted as oversized.
        host->maximumPacketSize = std::max<std::size_t>(config_.maxMessage * 4, 64 * 1024);
        // The clients per address are counted when they arrive (so that the
        // ones refused are told why); half-open handshakes have the budget
        // of keepSlotsFree.
        host->duplicatePeers = ENET_PROTOCOL_MAXIMUM_PEER_ID;
        host->intercept = countConnects;
    }
    port_ = address.port;
    if (!config_.redisAddress.empty() && !startDirectory()) {
        stop();
        return false;
    }
    lastRoomList_ = lastErrorLog_ = Clock::now();
    for (std::size_t t = 0; t < config_.threads; ++t) {
        auto g = std::make_unique<Group>();
        g->index = t;
        for (std::size_t i = t; i < hosts_.size(); i += config_.threads) {
            g->hosts.push_back(hosts_[i]);
            HalfOpenBudget b;
            b.host = hosts_[i];
            b.freeAtCount = hosts_[i]->peerCount;
            b.reserve = std::max<std::size_t>(1, std::min<std::size_t>(kEnetReceiveBatch, hosts_[i]->peerCount / 4));
            g->budgets.push_back(b);
        }
        g->lastSweep = g->lastCollect = Clock::now();
        g->lastReliable = Clock::now() - kBusyAfterReliable;
        if (config_.threads > 1) g->wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        groups_.push_back(std::move(g));
    }
    foreign_.assign(groups_.size(), nullptr);
    stopping_ = false;
    for (std::size_t t = 1; t < groups_.size(); ++t) {
        Group& g = *groups_[t];
        g.thread = std::thread([this, &g] {
            while (!stopping_.load(std::memory_order_relaxed)) stepGroup(g, -1, -1);
        });
    }
    log(LogLevel::Info, "listening on port " + std::to_string(port_) + " (" + std::to_string(hosts_.size()) +
                            (hosts_.size() == 1 ? " host, " : " hosts, ") + std::to_string(peersPerHost_) +
                            " peers each)");
    return true;
}

bool Server::startDirectory() {
    RedisDirectory::Config dc;
    std::size_t colon = config_.redisAddress.rfind(':');
    dc.host = config_.redisAddress.substr(0, colon);
    if (colon != std::string::npos)
        dc.port = static_cast<std::uint16_t>(std::stoul(config_.redisAddress.substr(colon + 1)));
    dc.publicAddress = config_.publicAddress;
    if (dc.publicAddress.empty() && config_.bindAddress.empty())
        log(LogLevel::Warning,
            "no --public address: other nodes will send clients to 127.0.0.1:" + std::to_string(port_));
    if (dc.publicAddress.empty())
        dc.publicAddress = (config_.bindAddress.empty() ? std::string("127.0.0.1") : config_.bindAddress) + ":" +
                           std::to_string(port_);
    if (dc.publicAddress.find('|') != std::string::npos) {
        log(LogLevel::Error, "bad public address " + dc.publicAddress);
        return false;
    }
    dc.ttlMs = config_.nodeTtlMs;
    directory_ = std::make_unique<RedisDirectory>(dc);
    directory_->start();  // unreachable: alone until it answers (logged)
    rooms_.setDirectory(directory_.get());
    return true;
}

void Server::stop() {
    if (hosts_.empty()) return;
    stopping_ = true;
    for (auto& g : groups_) {
        if (g->wakeFd >= 0) {
            std::uint64_t one = 1;
            [[maybe_unused]] ssize_t n = ::write(g->wakeFd, &one, sizeof one);
        }
    }
    for (auto& g : groups_) {
        if (g->thread.joinable()) g->thread.join();
    }
    // Alone from here: this thread owns every host. Orders still waiting
    // are for clients about to be disconnected anyway.
    for (auto& g : groups_) {
        for (Order& o : g->inbox) {
            if (o.packet != nullptr && o.lastUse && o.packet->referenceCount == 0) enet_packet_destroy(o.packet);
        }
        if (g->wakeFd >= 0) ::close(g->wakeFd);
    }
    groups_.clear();
    for (auto& [id, conn] : conns_) {
        enet_peer_disconnect_now(conn.peer, static_cast<std::uint32_t>(wire::DisconnectReason::Shutdown));
    }
    std::vector<ClientId> ids;
    for (auto& [id, conn] : conns_) ids.push_back(id);
    conns_.clear();  // their peers are gone: the rooms' goodbyes go nowhere
    perAddress_.clear();
    active_ = 0;
    for (ClientId id : ids) rooms_.removeClient(id);
    for (ENetHost* host : hosts_) {
        enet_host_flush(host);
        enet_host_destroy(host);
    }
    hosts_.clear();
    rooms_.setDirectory(nullptr);
    directory_.reset();  // its node key expires on its own, as a crashed node's would
}

void Server::wait(Group& g, int waitMs, int wakeFd) {
    if (waitMs == 0) return;
    auto now = Clock::now();
    if (waitMs < 0) {
        bool anyPeer = groups_.size() == 1 && !conns_.empty();  // conns_ is shared once there are threads
        for (ENetHost* host : g.hosts) anyPeer = anyPeer || host->connectedPeers > 0;
        if (!anyPeer) {
            waitMs = directory_ && g.index == 0 ? kQuietWaitMs : -1;  // nothing to resend, nobody to time out
        } else {
            waitMs = now - g.lastReliable < kBusyAfterReliable ? kBusyWaitMs : kQuietWaitMs;
        }
    }
    pollfd fds[kMaxHosts + 2];
    nfds_t n = 0;
    for (ENetHost* host : g.hosts) fds[n++] = pollfd{host->socket, POLLIN, 0};
    if (wakeFd >= 0) fds[n++] = pollfd{wakeFd, POLLIN, 0};
    if (g.wakeFd >= 0) fds[n++] = pollfd{g.wakeFd, POLLIN, 0};
    ::poll(fds, n, waitMs);
}

void Server::step(int waitMs, int wakeFd) {
    if (groups_.empty()) return;
    stepGroup(*groups_[0], waitMs, wakeFd);
}

void Server::stepGroup(Group& g, int waitMs, int wakeFd) {
    wait(g, waitMs, wakeFd);
    if (g.wakeFd >= 0) {
        std::uint64_t count = 0;
        [[maybe_unused]] ssize_t n = ::read(g.wakeFd, &count, sizeof count);
    }
    collect(g);
    auto collected = Clock::now();
    double gap = std::chrono::duration<double>(collected - g.lastCollect).count();
    g.lastCollect = collected;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        active_ = g.index;
        stepGap_ = std::clamp(gap, 0.0, 2.0);
        runOrders(g);
        handleEvents(g);
        housekeeping(g, Clock::now());
        wakeOrdered();
    }
    if (g.reliableQueued) {
        g.lastReliable = collected;
        g.reliableQueued = false;
    }
    // Everything the step queued leaves in one datagram per peer.
    for (ENetHost* host : g.hosts) enet_host_flush(host);
}

void Server::collect(Group& g) {
    g.events.clear();
    for (std::size_t h = 0; h < g.hosts.size(); ++h) {
        ENetHost* host = g.hosts[h];
        HalfOpenBudget& budget = g.budgets[h];
        connectsRead = &budget.connectsSince;
        ENetEvent event;
        int errors = 0;
        bool drained = false;  // the last service call found the socket empty
        // At the cap the rest stays queued in ENet for the next step; an
        // event is only taken from ENet when it will be handled.
        for (int taken = 0; taken < config_.maxEventsPerStep;) {
            // Dispatch what is already received before reading the socket
            // again: every service call also walks all peers, and one more
            // call after the socket ran dry would only read nothing (the
            // acknowledgements it would send go out with the step's flush).
            int got = enet_host_check_events(host, &event);
            if (got == 0) {
                if (drained) break;
                enet_uint32 before = host->totalReceivedPackets;
                got = enet_host_service(host, &event, 0);
                keepSlotsFree(budget, false);  // before the next read brings more CONNECTs
                // ENet reads up to kEnetReceiveBatch datagrams per call and
                // stops early only at an empty socket or a connect or
                // disconnect it reports at once.
                drained = got >= 0 && host->totalReceivedPackets - before < kEnetReceiveBatch &&
                          (got == 0 || event.type == ENET_EVENT_TYPE_RECEIVE);
            }
            if (got < 0) {
                // A datagram ENet could not take (e.g. one over its 4 KiB
                // limit) has been read and thrown away; the socket is fine.
                ++g.socketErrors;
                if (++errors > config_.maxEventsPerStep) break;
                continue;
            }
            if (got == 0) break;
            ++taken;
            if (event.type == ENET_EVENT_TYPE_DISCONNECT && idOf(event.peer) != 0)
                g.closing.push_back(static_cast<ClientId>(idOf(event.peer)));
            // A handshake or a goodbye has ENet's reliable commands in flight.
            if (event.type != ENET_EVENT_TYPE_RECEIVE) g.reliableQueued = true;
            g.events.push_back(Event{static_cast<int>(event.type), event.peer, event.packet});
        }
        connectsRead = nullptr;
    }
}

void Server::handleEvents(Group& g) {
    for (; g.socketErrors > 0; --g.socketErrors) noteSocketError();
    for (HalfOpenBudget& b : g.budgets) {
        stats_.halfOpenReset += b.pushedOut;
        b.pushedOut = 0;
    }
    for (const Event& e : g.events) {
        switch (static_cast<ENetEventType>(e.type)) {
            case ENET_EVENT_TYPE_CONNECT: onConnect(e.peer); break;
            case ENET_EVENT_TYPE_RECEIVE:
                onReceive(e.peer, *e.packet);
                enet_packet_destroy(e.packet);
                break;
            case ENET_EVENT_TYPE_DISCONNECT: onDisconnect(e.peer); break;
            case ENET_EVENT_TYPE_NONE: break;
        }
    }
    g.events.clear();
    g.closing.clear();
}

void Server::order(std::size_t group, const Order& o) {
    groups_[group]->inbox.push_back(o);
    if (std::find(ordered_.begin(), ordered_.end(), group) == ordered_.end()) ordered_.push_back(group);
}

void Server::wakeOrdered() {
    for (std::size_t group : ordered_) {
        std::uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(groups_[group]->wakeFd, &one, sizeof one);
    }
    ordered_.clear();
}

void Server::runOrders(Group& g) {
    // The sender checked the client under this lock; since then it may have
    // left: its peer's id cleared, or its slot freed by ENet in this step's
    // socket pass (and perhaps already taken by a newcomer) with the
    // disconnect not handled yet. Orders run before this step's events, so
    // that whatever this thread sends to a peer comes after what others
    // queued for it earlier.
    std::sort(g.closing.begin(), g.closing.end());
    g.running.swap(g.inbox);  // both keep their capacity from step to step
    for (const Order& o : g.running) {
        bool same = static_cast<ClientId>(idOf(o.peer)) == o.id &&
                    (g.closing.empty() || !std::binary_search(g.closing.begin(), g.closing.end(), o.id));
        if (o.packet == nullptr) {
            if (!same) continue;
            g.reliableQueued = true;
            o.peer->data = nullptr;
            if (o.now) enet_peer_disconnect_now(o.peer, o.reason);
            else enet_peer_disconnect(o.peer, o.reason);
            continue;
        }
        if (same && enet_peer_send(o.peer, 0, o.packet) == 0) {
            if ((o.packet->flags & ENET_PACKET_FLAG_RELIABLE) != 0) g.reliableQueued = true;
            if (o.countAs == CountAs::Call) {
                ++stats_.relayed;
                rooms_.countRelayed(1);
            }
            if (o.countAs == CountAs::List) stats_.roomListBytes += o.packet->dataLength;
            auto it = conns_.find(o.id);
            if (it != conns_.end()) noteQueued(o.id, it->second, 0);  // the bytes were counted when ordered
        }
        if (o.lastUse && o.packet->referenceCount == 0) enet_packet_destroy(o.packet);
    }
    g.running.clear();
    kickSlowReaders();
}

void Server::noteSocketError() {
    ++stats_.socketErrors;
    ++errorsUnlogged_;
    auto now = Clock::now();
    if (now - lastErrorLog_ >= kErrorLogInterval) {
        log(LogLevel::Warning, "socket error while servicing (" + std::to_string(errorsUnlogged_) +
                                   " since the last report; datagrams too large for ENet are dropped)");
        errorsUnlogged_ = 0;
        lastErrorLog_ = now;
    }
}

void Server::refuse(ENetPeer* peer, wire::DisconnectReason reason) {
    ++stats_.refused;
    if (reason == wire::DisconnectReason::ServerFull) ++stats_.refusedFull;
    else ++stats_.refusedPerAddress;
    peer->data = nullptr;
    // Told at once and the slot freed, so that a burst of newcomers all
    // hear why rather than waiting for a slot that never comes.
    enet_peer_disconnect_now(peer, static_cast<std::uint32_t>(reason));
    log(LogLevel::Debug,
        std::string("refused a connection: ") + wire::disconnectReasonName(static_cast<std::uint32_t>(reason)));
}

void Server::onConnect(ENetPeer* peer) {
    if (conns_.size() >= config_.maxClients) {
        refuse(peer, wire::DisconnectReason::ServerFull);
        return;
    }
    std::size_t& fromAddress = perAddress_[peer->address.host];
    if (fromAddress >= config_.maxPerAddress) {
        refuse(peer, wire::DisconnectReason::TooManyFromAddress);
        return;
    }
    ++fromAddress;
    ClientId id = nextId_++;
    if (nextId_ == 0) nextId_ = 1;  // 0 marks a peer without a client
    peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
    // Keep-alive: ENet pings a quiet peer every 500 ms; one that stops
    // answering is given up after this long instead of ENet's 30 s.
    enet_peer_timeout(peer, 0, config_.peerTimeoutMs, config_.peerTimeoutMs);
    eng::keepUnreliableSends(peer);
    Conn conn;
    conn.peer = peer;
    conn.group = active_;
    conn.address = peer->address.host;
    conn.lastHeard = conn.refilled = conn.excessSince = Clock::now();
    conn.tokens = config_.burst;
    conns_.emplace(id, conn);
    rooms_.addClient(id);
    log(LogLevel::Debug, "client " + std::to_string(id) + " connected");
}

bool Server::takeToken(ClientId id, Conn& conn, Clock::time_point now) {
    if (config_.rate <= 0) return true;
    double elapsed = std::chrono::duration<double>(now - conn.refilled).count();
    conn.refilled = now;
    // A server that was busy reads at once what a client sent at its pace
    // meanwhile: the bucket may hold that much more than a burst.
    conn.tokens = std::min(config_.burst + stepGap_ * config_.rate, conn.tokens + elapsed * config_.rate);
    if (conn.tokens >= 1.0) {
        conn.tokens -= 1.0;
        return true;
    }
    ++stats_.rateLimited;
    if (now - conn.excessSince > std::chrono::seconds(1)) {
        conn.excessSince = now;
        conn.excess = 0;
    }
    // More dropped than allowed within a second: at least twice the rate, on
    // purpose or broken; either way it costs everyone else.
    if (++conn.excess > std::max(config_.rate, config_.burst)) {
        ++stats_.flooding;
        log(LogLevel::Info, "client " + std::to_string(id) + ": flooding, disconnected");
        kick(id, wire::DisconnectReason::Flooding, true);
    }
    return false;
}

void Server::onReceive(ENetPeer* peer, const ENetPacket& packet) {
    const std::uint8_t* data = packet.data;
    std::size_t size = packet.dataLength;
    auto it = conns_.find(static_cast<ClientId>(idOf(peer)));
    if (it == conns_.end()) return;  // refused or already kicked
    ClientId id = it->first;
    Conn& conn = it->second;
    ++stats_.received;
    auto now = Clock::now();
    conn.lastHeard = now;
    if (size > config_.maxMessage) {
        ++stats_.oversized;
        log(LogLevel::Debug,
            "client " + std::to_string(id) + ": dropped oversized packet of " + std::to_string(size) + " bytes");
        return;
    }
    if (!takeToken(id, conn, now)) return;
    // Calls, nearly all of the traffic, go out as they came in: the Call's
    // bytes behind a Delivered header, in one packet for every recipient.
    if (std::optional<wire::Target> target = wire::peekCall(data, size);
        target && *target != wire::Target::OthersBuffered) {
        relayCall(id, *target, packet);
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
            ++stats_.refused;
            ++stats_.refusedVersion;
            kick(id, wire::DisconnectReason::ProtocolMismatch);
            break;
        case eng::RelayRooms::Outcome::BadVersion:
            log(LogLevel::Info, "client " + std::to_string(id) + ": version refused, disconnected");
            ++stats_.refused;
            ++stats_.refusedVersion;
            kick(id, wire::DisconnectReason::BadVersion);
            break;
    }
    kickSlowReaders();
}

void Server::kickSlowReaders() {
    // Found while sending; they leave only now that the rooms are done with
    // the request (their leaving sends again, which may find more).
    while (!kicked_.empty()) {
        ClientId k = kicked_.back();
        kicked_.pop_back();
        kick(k, wire::DisconnectReason::SlowReader, true);
    }
}

void Server::relayCall(ClientId from, wire::Target target, const ENetPacket& call) {
    const std::uint8_t* data = call.data;
    std::size_t size = call.dataLength;
    // ENet marks what arrived reliably; anything else came unacknowledged
    // and leaves that way.
    enet_uint32 flags = (call.flags & ENET_PACKET_FLAG_RELIABLE) != 0 ? ENET_PACKET_FLAG_RELIABLE : 0;
    std::int32_t sender = 0;
    const std::vector<ClientId>* to = rooms_.callRecipients(from, target, sender);
    if (to == nullptr) {
        ++stats_.ignored;
        return;
    }
    std::size_t body = size - wire::kCallHeaderBytes;
    std::size_t length = wire::kDeliveredHeaderBytes + body;
    auto make = [&] {
        ENetPacket* p = enet_packet_create(nullptr, length, flags);
        if (p != nullptr) {
            wire::writeDeliveredHeader(p->data, sender);
            std::memcpy(p->data + wire::kDeliveredHeaderBytes, data + wire::kCallHeaderBytes, body);
        }
        return p;
    };
    ENetPacket* packet = nullptr;
    std::size_t sent = 0;
    for (ClientId id : *to) {
        auto it = conns_.find(id);
        if (it == conns_.end() || it->second.slow) continue;
        if (config_.dropRate > 0 && std::uniform_real_distribution<double>(0.0, 1.0)(rng_) < config_.dropRate) {
            ++stats_.dropped;
            continue;
        }
        Conn& conn = it->second;
        if (conn.group != active_) {
            // A packet's reference count is not shared between threads: the
            // owner of the peer's host gets a copy of its own.
            ENetPacket*& copy = foreign_[conn.group];
            if (copy == nullptr && (copy = make()) == nullptr) continue;
            order(conn.group, Order{conn.peer, id, copy, false, CountAs::Call, 0, false});
            noteQueued(id, conn, length);
            continue;
        }
        if (packet == nullptr && (packet = make()) == nullptr) break;
        if (enet_peer_send(conn.peer, 0, packet) != 0) continue;
        ++sent;
        noteQueued(id, conn, packet->dataLength);
    }
    if (sent > 0 && flags != 0) noteReliable();
    stats_.relayed += sent;
    rooms_.countRelayed(sent);
    if (packet != nullptr && packet->referenceCount == 0) enet_packet_destroy(packet);
    handOverCopies();
    kickSlowReaders();
}

void Server::handOverCopies() {
    // Orders for one message are contiguous: the last one frees the copy
    // when no send took it.
    for (std::size_t group = 0; group < foreign_.size(); ++group) {
        if (foreign_[group] == nullptr) continue;
        groups_[group]->inbox.back().lastUse = true;
        foreign_[group] = nullptr;
    }
}

void Server::noteQueued(ClientId id, Conn& conn, std::size_t bytes) {
    if (bytes > 0) conn.queued += kCommandOverhead + bytes;
    // Only the owner of the peer's host may read its queues.
    if (conn.queued <= config_.maxQueueBytes || conn.slow || conn.group != active_) return;
    conn.queued = exactQueue(conn.peer);
    if (conn.queued > config_.maxQueueBytes) {
        conn.slow = true;
        ++stats_.slowReaders;
        log(LogLevel::Info, "client " + std::to_string(id) + ": outgoing queue over " +
                                std::to_string(config_.maxQueueBytes) + " bytes, disconnected");
        kicked_.push_back(id);
    }
}

void Server::onDisconnect(ENetPeer* peer) {
    ClientId id = static_cast<ClientId>(idOf(peer));
    peer->data = nullptr;
    auto it = conns_.find(id);
    if (it == conns_.end()) return;
    forget(it);
    rooms_.removeClient(id);
    log(LogLevel::Debug, "client " + std::to_string(id) + " disconnected");
}

void Server::forget(std::unordered_map<ClientId, Conn>::iterator it) {
    auto a = perAddress_.find(it->second.address);
    if (a != perAddress_.end() && --a->second == 0) perAddress_.erase(a);
    conns_.erase(it);
}

void Server::kick(ClientId id, wire::DisconnectReason reason, bool now) {
    auto it = conns_.find(id);
    if (it == conns_.end()) return;
    ENetPeer* peer = it->second.peer;
    if (it->second.group != active_) {
        // The owner clears the peer's id when it carries this out.
        order(it->second.group,
              Order{peer, id, nullptr, false, CountAs::Nothing, static_cast<std::uint32_t>(reason), now});
    } else {
        peer->data = nullptr;
        noteReliable();
        // "now" frees the peer's queues at once (a slow reader's backlog, a
        // flooder's slot); otherwise the goodbye waits behind what is queued.
        if (now) enet_peer_disconnect_now(peer, static_cast<std::uint32_t>(reason));
        else enet_peer_disconnect(peer, static_cast<std::uint32_t>(reason));
    }
    forget(it);
    rooms_.removeClient(id);  // the room hears of it now, not after ENet's goodbye
}

void Server::send(const ClientId* to, std::size_t count, const wire::ServerMessage& message) {
    bool isCall = std::holds_alternative<wire::Delivered>(message);
    bool isList =
        std::holds_alternative<wire::RoomList>(message) || std::holds_alternative<wire::RoomListChanged>(message);
    std::vector<std::uint8_t> bytes;
    ENetPacket* packet = nullptr;
    for (std::size_t i = 0; i < count; ++i) {
        auto it = conns_.find(to[i]);
        if (it == conns_.end()) continue;
        Conn& conn = it->second;
        if (conn.slow) continue;  // leaving as a slow reader
        if (isCall && config_.dropRate > 0 &&
            std::uniform_real_distribution<double>(0.0, 1.0)(rng_) < config_.dropRate) {
            ++stats_.dropped;
            continue;
        }
        if (bytes.empty()) bytes = wire::encode(message);
        if (conn.group != active_) {
            ENetPacket*& copy = foreign_[conn.group];
            if (copy == nullptr) copy = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
            if (copy == nullptr) continue;
            order(conn.group, Order{conn.peer, to[i], copy, false,
                                    isCall   ? CountAs::Call
                                    : isList ? CountAs::List
                                             : CountAs::Nothing,
                                    0, false});
            noteQueued(to[i], conn, bytes.size());
            continue;
        }
        if (packet == nullptr) {
            // One packet for all recipients; ENet counts its references.
            packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
            if (packet == nullptr) break;
        }
        if (enet_peer_send(conn.peer, 0, packet) != 0) continue;
        noteReliable();
        if (isCall) ++stats_.relayed;
        if (isList) stats_.roomListBytes += packet->dataLength;
        noteQueued(to[i], conn, packet->dataLength);
    }
    if (packet != nullptr && packet->referenceCount == 0) enet_packet_destroy(packet);
    handOverCopies();
}

std::size_t Server::largestQueue() const {
    std::size_t most = 0;
    for (const auto& [id, conn] : conns_) most = std::max(most, exactQueue(conn.peer));
    return most;
}

void Server::freeHalfOpen(ENetHost* host) {
    std::size_t used = 0;
    for (std::size_t i = 0; i < host->peerCount; ++i) used += liveState(host->peers[i].state) ? 1 : 0;
    if (used + host->peerCount / 4 < host->peerCount) return;  // slots to spare: ENet's own pace
    for (std::size_t i = 0; i < host->peerCount; ++i) {
        ENetPeer& p = host->peers[i];
        if (p.state != ENET_PEER_STATE_ACKNOWLEDGING_CONNECT || p.earliestTimeout == 0) continue;
        if (ENET_TIME_DIFFERENCE(host->serviceTime, p.earliestTimeout) >= config_.halfOpenMs) {
            enet_peer_reset(&p);
            ++stats_.halfOpenReset;
        }
    }
}

void Server::keepSlotsFree(HalfOpenBudget& b, bool force) {
    // Counting walks every slot: only when the CONNECTs read since the last
    // count may have brought the free slots under the reserve.
    if (!force && b.connectsSince + b.reserve < b.freeAtCount) return;
    ENetHost* host = b.host;
    std::size_t free = 0;
    std::vector<std::pair<enet_uint32, ENetPeer*>> halfOpen;  // age, peer
    for (std::size_t i = 0; i < host->peerCount; ++i) {
        ENetPeer& p = host->peers[i];
        if (p.state == ENET_PEER_STATE_DISCONNECTED) ++free;
        else if (p.state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT)
            halfOpen.emplace_back(ENET_TIME_DIFFERENCE(host->serviceTime, halfOpenSince(host, p)), &p);
    }
    if (free < b.reserve) {
        // Oldest first, down to room for two more bursts; never one younger
        // than a round trip may take, so that a crowd of honest newcomers
        // arriving together is not taken for a flood.
        auto young =
            std::remove_if(halfOpen.begin(), halfOpen.end(), [](const auto& x) { return x.first < kHalfOpenGraceMs; });
        halfOpen.erase(young, halfOpen.end());
        std::size_t n = std::min(2 * b.reserve - free, halfOpen.size());
        if (n > 0) {
            std::nth_element(halfOpen.begin(), halfOpen.begin() + static_cast<std::ptrdiff_t>(n - 1), halfOpen.end(),
                             [](const auto& x, const auto& y) { return x.first > y.first; });
            for (std::size_t i = 0; i < n; ++i) enet_peer_reset(halfOpen[i].second);
            free += n;
            b.pushedOut += n;
        }
    }
    b.freeAtCount = free;
    b.connectsSince = 0;
}

void Server::housekeeping(Group& g, Clock::time_point now) {
    auto sweepEvery = std::chrono::milliseconds(std::clamp<std::uint32_t>(config_.timeoutMs / 4, 10, 100));
    if (now - g.lastSweep >= sweepEvery) {
        g.lastSweep = now;
        auto limit = std::chrono::milliseconds(config_.timeoutMs);
        std::vector<ClientId> silent;
        std::vector<ClientId> slow;
        for (auto& [id, conn] : conns_) {
            if (g.index == 0 && now - conn.lastHeard > limit) silent.push_back(id);
            if (conn.group != g.index || conn.slow) continue;
            // Counts that only grew since the last exact count come back
            // down (those added by other threads included).
            if (conn.queued > config_.maxQueueBytes / 2) {
                conn.queued = exactQueue(conn.peer);
                if (conn.queued > config_.maxQueueBytes) slow.push_back(id);
            }
        }
        for (ClientId id : slow) noteQueued(id, conns_.at(id), 0);
        for (ClientId id : silent) {
            ++stats_.timedOut;
            log(LogLevel::Info, "client " + std::to_string(id) + " timed out");
            kick(id, wire::DisconnectReason::TimedOut);
        }
        for (ENetHost* host : g.hosts) freeHalfOpen(host);
    }
    kickSlowReaders();
    if (g.index != 0) return;
    if (directory_) directory_->refresh();
    if (now - lastRoomList_ >= kRoomListInterval) {
        lastRoomList_ = now;
        rooms_.flushRoomLists();
    }
    kickSlowReaders();
}

ServerStats Server::stats() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return statsUnlocked();
}

ServerStats Server::statsUnlocked() const {
    ServerStats s = stats_;
    s.clients = conns_.size();
    s.rooms = rooms_.roomCount();
    return s;
}

std::string Server::statsLine() const {
    std::lock_guard<std::mutex> lock(mutex_);
    ServerStats s = statsUnlocked();
    return "clients=" + std::to_string(s.clients) + " rooms=" + std::to_string(s.rooms) +
           " relayed=" + std::to_string(s.relayed) + " received=" + std::to_string(s.received) +
           " malformed=" + std::to_string(s.malformed) + " oversized=" + std::to_string(s.oversized) +
           " rate_limited=" + std::to_string(s.rateLimited) + " dropped=" + std::to_string(s.dropped) +
           " timed_out=" + std::to_string(s.timedOut) + " refused=" + std::to_string(s.refused) +
           " refused_full=" + std::to_string(s.refusedFull) +
           " refused_per_address=" + std::to_string(s.refusedPerAddress) +
           " refused_version=" + std::to_string(s.refusedVersion) + " ignored=" + std::to_string(s.ignored) +
           " flooding=" + std::to_string(s.flooding) + " slow_readers=" + std::to_string(s.slowReaders) +
           " socket_errors=" + std::to_string(s.socketErrors) + " half_open_reset=" + std::to_string(s.halfOpenReset) +
           " versions=" + std::to_string(rooms_.versionCount());
}

}  // namespace relay

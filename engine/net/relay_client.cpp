#include "engine/net/relay_client.h"

#include <enet/enet.h>

#include <algorithm>
#include <cstdlib>

#include "engine/core/log.h"
#include "engine/net/enet_init.h"

namespace eng {

namespace {
// Bounds the work of one poll() when a burst arrives; the rest waits a frame.
constexpr int kMaxEventsPerPoll = 4096;
}  // namespace

RelayClient::RelayClient() { ensureEnetInitialized(); }

RelayClient::~RelayClient() { close(); }

bool RelayClient::connect(const std::string& host, std::uint16_t port, const std::string& version,
                          const std::string& displayName) {
    if (state() != RelayState::Disconnected || host_ != nullptr) return false;
    if (!open(host, port)) return false;
    node_ = Node{host, port};
    origin_.reset();
    nextOther_ = 0;
    limitAttempt();
    beginConnecting(version, displayName);
    discardEvents();
    return true;
}

void RelayClient::follow(const wire::Redirect& redirect) {
    // A bound on a loop between nodes whose directory disagrees.
    constexpr int kMaxHops = 4;
    std::size_t colon = redirect.address.rfind(':');
    unsigned long port = 0;
    if (colon != std::string::npos) port = std::strtoul(redirect.address.c_str() + colon + 1, nullptr, 10);
    if (hops() >= kMaxHops || colon == std::string::npos || port == 0 || port > 65535) {
        Log::warning("Relay: not following the redirect to " + redirect.address);
        RelaySession::follow(redirect);
        return;
    }
    close();  // the old node forgets this client at once
    origin_ = node_;
    followed_ = redirect;
    node_ = Node{redirect.address.substr(0, colon), static_cast<std::uint16_t>(port)};
    if (!open(node_.host, node_.port)) {
        if (!backFromRedirect()) endSession(RelayDisconnectCause::ConnectFailed, 0, true);
        return;
    }
    enet_peer_timeout(peer_, 0, kRedirectTimeoutMs, kRedirectTimeoutMs);
    joinAfterWelcome(redirect.room, redirect.orRandom);
}

void RelayClient::setOtherNodes(const std::vector<std::string>& nodes) {
    others_.clear();
    for (const std::string& n : nodes) {
        std::size_t colon = n.rfind(':');
        unsigned long port = colon == std::string::npos ? 0 : std::strtoul(n.c_str() + colon + 1, nullptr, 10);
        if (colon == 0 || port == 0 || port > 65535) {
            Log::warning("Relay: ignoring the node address " + n);
            continue;
        }
        others_.push_back(Node{n.substr(0, colon), static_cast<std::uint16_t>(port)});
    }
}

void RelayClient::limitAttempt() {
    // With nodes left to ask, one that is down costs only a short wait.
    bool last = nextOther_ >= others_.size();
    std::uint32_t ms = last ? connectTimeoutMs_ : std::min(connectTimeoutMs_, kRedirectTimeoutMs);
    enet_peer_timeout(peer_, 0, ms, ms);
}

bool RelayClient::tryOtherNode() {
    while (nextOther_ < others_.size()) {
        Node next = others_[nextOther_++];
        if (next.host == node_.host && next.port == node_.port) continue;
        Log::warning("Relay: " + node_.host + ":" + std::to_string(node_.port) + " does not answer; trying " +
                     next.host + ":" + std::to_string(next.port));
        close();
        node_ = next;
        if (!open(next.host, next.port)) continue;
        limitAttempt();
        return true;
    }
    return false;
}

bool RelayClient::backFromRedirect() {
    if (!origin_ || state() == RelayState::InRoom) return false;
    Node back = *origin_;
    origin_.reset();
    Log::warning("Relay: " + node_.host + ":" + std::to_string(node_.port) + " did not take this client; asking " +
                 back.host + ":" + std::to_string(back.port) + " again");
    close();
    node_ = back;
    if (!open(back.host, back.port)) return false;
    // A random join is asked as one again there (the room it named is not
    // on that node); a room by name is looked up again.
    joinAfterWelcome(followed_.room, followed_.orRandom);
    return true;
}

bool RelayClient::open(const std::string& host, std::uint16_t port) {
    ENetAddress address{};
    if (enet_address_set_host_ip(&address, host.c_str()) != 0 && enet_address_set_host(&address, host.c_str()) != 0) {
        Log::warning("Relay: cannot resolve " + host);
        return false;
    }
    address.port = port;
    host_ = enet_host_create(nullptr, 1, 1, 0, 0);
    if (host_ == nullptr) {
        Log::warning("Relay: cannot create a client socket");
        return false;
    }
    peer_ = enet_host_connect(host_, &address, 1, 0);
    if (peer_ == nullptr) {
        close();
        return false;
    }
    enet_peer_timeout(peer_, 0, connectTimeoutMs_, connectTimeoutMs_);
    linkUp_ = false;
    return true;
}

void RelayClient::disconnect() {
    if (host_ == nullptr && state() == RelayState::Disconnected) return;
    origin_.reset();
    // What still waits for the pace (a match's last move, say) leaves now.
    pacer_.flush(sender());
    if (host_ != nullptr) enet_host_flush(host_);
    close();
    discardEvents();
    endSession(RelayDisconnectCause::Local, 0, false);
}

void RelayClient::close() {
    if (peer_ != nullptr && linkUp_) {
        enet_peer_disconnect_now(peer_, 0);  // tells the server at once, no waiting
    } else if (peer_ != nullptr) {
        enet_peer_reset(peer_);
    }
    peer_ = nullptr;
    linkUp_ = false;
    pacer_.reset();
    if (host_ != nullptr) {
        enet_host_flush(host_);
        enet_host_destroy(host_);
        host_ = nullptr;
    }
}

bool RelayClient::transmit(std::vector<std::uint8_t> bytes, RelayDelivery delivery) {
    if (peer_ == nullptr || !linkUp_) return false;
    return pacer_.push(std::move(bytes), std::chrono::steady_clock::now(), sender(), delivery);
}

RelayPacer::Send RelayClient::sender() {
    return [this](const std::vector<std::uint8_t>& b, RelayDelivery d) { return sendNow(b, d); };
}

void RelayClient::paced(const wire::Pace& pace) { pacer_.setPace(pace, std::chrono::steady_clock::now()); }

bool RelayClient::sendNow(const std::vector<std::uint8_t>& bytes, RelayDelivery delivery) {
    if (peer_ == nullptr || !linkUp_) return false;
    // Unacknowledged sends are ENet's unreliable sequenced ones: in order
    // behind the reliable ones, never resent by ENet.
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(),
                                            delivery == RelayDelivery::Reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (packet == nullptr) return false;
    if (enet_peer_send(peer_, 0, packet) != 0) {
        enet_packet_destroy(packet);
        return false;
    }
    lastSent_ = std::chrono::steady_clock::now();
    return true;
}

void RelayClient::heartbeat() {
    if (heartbeatMs() == 0 || !linkUp_ || pacer_.waiting() > 0) return;
    auto quiet = std::chrono::steady_clock::now() - lastSent_;
    if (quiet >= std::chrono::milliseconds(heartbeatMs())) send(wire::Heartbeat{});
}

bool RelayClient::linkSilent() {
    // ENet pings a quiet link every 500 ms and the server acknowledges every
    // reliable datagram, so a live server is heard from twice a second.
    // Everything that waited in the socket has been read by now. A client
    // that did not run for a while (a stalled device) gives the server a
    // whole time-out from when it runs again.
    if (peer_ == nullptr || !linkUp_) return false;
    std::uint32_t now = enet_time_get();
    constexpr std::uint32_t kStallMs = 1000;
    if (now - lastPollAt_ > kStallMs) listenFrom_ = now;
    lastPollAt_ = now;
    std::uint32_t heard = peer_->lastReceiveTime;
    if (heard == 0 || now - listenFrom_ < now - heard) heard = listenFrom_;
    return now - heard > kRelayLinkTimeoutMs;
}

void RelayClient::poll() {
    if (host_ != nullptr) {
        ENetEvent event;
        for (int n = 0; n < kMaxEventsPerPoll && host_ != nullptr; ++n) {
            int got = enet_host_service(host_, &event, 0);
            if (got <= 0) {
                if (got < 0) Log::warning("Relay: socket error");
                break;
            }
            switch (event.type) {
                case ENET_EVENT_TYPE_CONNECT:
                    linkUp_ = true;
                    listenFrom_ = lastPollAt_ = enet_time_get();
                    // ENet's own time-out is only the backstop (it runs before a
                    // service call reads what waited in the socket); linkSilent()
                    // decides, after the read.
                    enet_peer_timeout(peer_, 0, 2 * kRelayLinkTimeoutMs, 2 * kRelayLinkTimeoutMs);
                    keepUnreliableSends(peer_);
                    transmit(wire::encode(wire::ClientMessage{hello()}), RelayDelivery::Reliable);
                    break;
                case ENET_EVENT_TYPE_RECEIVE:
                    receive(event.packet->data, event.packet->dataLength);
                    enet_packet_destroy(event.packet);
                    break;
                case ENET_EVENT_TYPE_DISCONNECT: {
                    bool wasUp = linkUp_;
                    std::uint32_t code = event.data;
                    peer_ = nullptr;
                    linkUp_ = false;
                    pacer_.reset();
                    enet_host_destroy(host_);
                    host_ = nullptr;
                    if (backFromRedirect()) break;
                    if (!wasUp && state() == RelayState::Connecting && tryOtherNode()) break;
                    if (!wasUp) endSession(RelayDisconnectCause::ConnectFailed, 0, true);
                    else if (code != 0) endSession(RelayDisconnectCause::Server, code, false);
                    else endSession(RelayDisconnectCause::Lost, 0, false);
                    break;
                }
                case ENET_EVENT_TYPE_NONE: break;
            }
        }
        if (host_ != nullptr && linkSilent()) {
            Log::warning("Relay: the server has not answered for " + std::to_string(kRelayLinkTimeoutMs / 1000) +
                         " s; connection lost");
            close();
            if (!backFromRedirect()) endSession(RelayDisconnectCause::Lost, 0, false);
        }
        if (host_ != nullptr) pacer_.drain(std::chrono::steady_clock::now(), sender());
        heartbeat();
    }
    if (origin_ && state() == RelayState::InRoom) origin_.reset();  // the redirect has been followed
    deliver();
    // Requests made by the handlers leave now rather than next frame.
    if (host_ != nullptr) enet_host_flush(host_);
}

}  // namespace eng

#pragma once
// A relay server in-process on 127.0.0.1 (a free port) and RelayClients that
// record their events; pump() steps everything in one thread until a
// condition holds or a bound runs out.
#include <enet/enet.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/net/relay_client.h"
#include "relay/log.h"
#include "relay/server.h"

namespace relay::test {

struct Recorder {
    std::unique_ptr<eng::RelayClient> client = std::make_unique<eng::RelayClient>();
    std::vector<eng::RelayEvent> events;

    Recorder() {
        client->setEventHandler([this](const eng::RelayEvent& e) { events.push_back(e); });
    }
    int count(eng::RelayEventType type) const {
        int n = 0;
        for (const auto& e : events) n += e.type == type ? 1 : 0;
        return n;
    }
    bool has(eng::RelayEventType type) const { return count(type) > 0; }
    std::vector<eng::RelayEvent> calls() const {
        std::vector<eng::RelayEvent> out;
        for (const auto& e : events)
            if (e.type == eng::RelayEventType::Call) out.push_back(e);
        return out;
    }
    eng::RelayClient* operator->() { return client.get(); }
};

class RelayHarness {
public:
    explicit RelayHarness(ServerConfig config = {}) {
        relay::setLogLevel(LogLevel::Warning);
        eng::Log::setEchoToStderr(false);
        config.bindAddress = "127.0.0.1";
        config.port = 0;
        server = std::make_unique<Server>(config);
        started = server->start();
    }

    Recorder& add() {
        recorders.push_back(std::make_unique<Recorder>());
        return *recorders.back();
    }

    // Steps the server and every client until done() or the bound (real time;
    // loopback answers within milliseconds, so the bound is only a safety net).
    bool pump(const std::function<bool()>& done, int boundMs = 10000) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
        while (std::chrono::steady_clock::now() < until) {
            server->step(0);
            for (auto& r : recorders) r->client->poll();
            if (done()) return true;
            server->step(1);
        }
        return done();
    }
    // Keeps everything running for a while (for "nothing arrives" checks).
    void settle(int ms) {
        pump([] { return false; }, ms);
    }

    bool connect(Recorder& r, const std::string& name, const std::string& version = "1.0") {
        if (!r->connect("127.0.0.1", server->port(), version, name)) return false;
        return pump([&] { return r->inLobby(); });
    }
    // r creates an open, visible room and is in it.
    bool createRoom(Recorder& r, const std::string& room, int maxPlayers) {
        return r->createRoom(room, maxPlayers, true, true) && pump([&] { return r->inRoom(); });
    }
    // Two clients in one room: a creates `room`, b joins it.
    bool pair(Recorder& a, Recorder& b, const std::string& room) {
        if (!connect(a, "A") || !connect(b, "B")) return false;
        if (!createRoom(a, room, 2)) return false;
        if (!b->joinRoom(room)) return false;
        return pump([&] { return b->inRoom() && a->players().size() == 2; });
    }

    std::unique_ptr<Server> server;
    bool started = false;
    std::vector<std::unique_ptr<Recorder>> recorders;
};

// A bare ENet connection that sends whatever bytes a test wants.
class RawClient {
public:
    // bindIp: the local address to send from (any 127.x.y.z is this machine).
    explicit RawClient(std::uint16_t port, const char* bindIp = nullptr) {
        ENetAddress local{};
        if (bindIp != nullptr) enet_address_set_host_ip(&local, bindIp);
        host_ = enet_host_create(bindIp != nullptr ? &local : nullptr, 1, 1, 0, 0);
        ENetAddress a{};
        enet_address_set_host_ip(&a, "127.0.0.1");
        a.port = port;
        peer_ = enet_host_connect(host_, &a, 1, 0);
    }
    ~RawClient() {
        if (host_ == nullptr) return;
        if (peer_ != nullptr && up) enet_peer_disconnect_now(peer_, 0);
        enet_host_destroy(host_);
    }
    // Gone without a word, as a killed process or a lost network would be.
    void vanish() {
        enet_host_destroy(host_);  // resets its peer locally; nothing is sent
        host_ = nullptr;
        peer_ = nullptr;
    }
    void hello(const std::string& name, bool roomList = true, const std::string& version = "1.0") {
        send(eng::wire::encode(
            eng::wire::ClientMessage{eng::wire::Hello{eng::wire::kProtocol, version, name, roomList}}));
    }
    // Says hello as `name` (version "1.0") and asks to join `room`.
    void join(const std::string& name, const std::string& room) {
        send(eng::wire::encode(eng::wire::ClientMessage{eng::wire::Hello{eng::wire::kProtocol, "1.0", name}}));
        send(eng::wire::encode(eng::wire::ClientMessage{eng::wire::JoinRoom{room}}));
    }
    void send(const std::vector<std::uint8_t>& bytes, eng::wire::Delivery delivery = eng::wire::Delivery::Reliable) {
        enet_uint32 flags = delivery == eng::wire::Delivery::Reliable ? ENET_PACKET_FLAG_RELIABLE : 0;
        enet_peer_send(peer_, 0, enet_packet_create(bytes.data(), bytes.size(), flags));
        enet_host_flush(host_);
    }
    // A remote call, sent at once: this client knows nothing of the pace.
    void call(const std::string& method, std::vector<eng::wire::Arg> args,
              eng::wire::Target target = eng::wire::Target::Others,
              eng::wire::Delivery delivery = eng::wire::Delivery::Reliable) {
        send(eng::wire::encode(eng::wire::ClientMessage{eng::wire::Call{target, method, std::move(args)}}), delivery);
    }
    // Sends its CONNECT and never services the connection again (a handshake
    // left half-open).
    void flushOnce() { enet_host_flush(host_); }
    // Services the connection; keeps ENet's own acknowledgements going.
    void poll() {
        if (host_ == nullptr) return;
        ENetEvent e;
        while (enet_host_service(host_, &e, 0) > 0) {
            if (e.type == ENET_EVENT_TYPE_CONNECT) up = true;
            if (e.type == ENET_EVENT_TYPE_DISCONNECT) {
                up = false;
                down = true;
                reason = e.data;
            }
            if (e.type == ENET_EVENT_TYPE_RECEIVE) {
                received.emplace_back(e.packet->data, e.packet->data + e.packet->dataLength);
                arrivedReliably.push_back((e.packet->flags & ENET_PACKET_FLAG_RELIABLE) != 0);
                enet_packet_destroy(e.packet);
            }
        }
    }
    bool up = false;
    bool down = false;
    std::uint32_t reason = 0;
    std::vector<std::vector<std::uint8_t>> received;
    std::vector<bool> arrivedReliably;  // of each packet in `received`, as ENet marked it

private:
    ENetHost* host_;
    ENetPeer* peer_;
};

// A raw client connected and joined to `room` as `name`, once `member` (a
// player of that room) sees it by its name; nullptr if either does not
// happen. (Counting the member's players instead raced with other players
// still arriving there: two arrivals seen at once never made "one more".)
inline std::unique_ptr<RawClient> joinRaw(RelayHarness& h, Recorder& member, const std::string& name,
                                          const std::string& room) {
    auto raw = std::make_unique<RawClient>(h.server->port());
    RawClient& r = *raw;
    if (!h.pump([&] {
            r.poll();
            return r.up;
        }))
        return nullptr;
    r.join(name, room);
    auto seen = [&] {
        for (const eng::RelayPlayer& p : member->players())
            if (p.name == name) return true;
        return false;
    };
    if (!h.pump([&] {
            r.poll();
            return seen();
        }))
        return nullptr;
    return raw;
}

}  // namespace relay::test

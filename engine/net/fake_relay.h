#pragma once
// An in-process relay for tests: several FakeRelayClient objects meet in one
// FakeRelay, which applies the real server's lobby and room rules
// (RelayRooms) without sockets. Requests are handled the moment they are
// made; what the server sends is queued for the receiving client and handed
// out on its next poll(), so each client sees the same order of events as
// over the network.
//
// Remote calls can be lost or duplicated on their way to each receiver, with
// a seeded random source, to test code that must survive both.
//
// The FakeRelay must outlive its clients.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <random>
#include <unordered_map>
#include <vector>

#include "engine/net/relay_rooms.h"
#include "engine/net/relay_session.h"

namespace eng {

class FakeRelayClient;

class FakeRelay {
public:
    struct Faults {
        double callLoss = 0.0;         // chance that one delivery of a call is lost
        double callDuplication = 0.0;  // chance that a delivery arrives twice
        std::uint32_t seed = 1;
        // A chosen loss: deliveries of calls for which this answers true are
        // lost (counted in callsLost), whatever the chances above.
        std::function<bool(const wire::Delivered&)> lose;
    };

    FakeRelay();
    explicit FakeRelay(Faults faults, RelayRooms::Limits limits = RelayRooms::Limits());
    ~FakeRelay();
    FakeRelay(const FakeRelay&) = delete;
    FakeRelay& operator=(const FakeRelay&) = delete;

    std::unique_ptr<FakeRelayClient> makeClient();
    void setFaults(Faults faults);

    const RelayRooms& rooms() const { return rooms_; }
    std::uint64_t callsLost() const { return lost_; }
    std::uint64_t callsDuplicated() const { return duplicated_; }

private:
    friend class FakeRelayClient;
    using Id = RelayRooms::ClientId;

    Id attach(FakeRelayClient* client);
    void detach(Id id);
    void request(Id id, const std::vector<std::uint8_t>& bytes);
    void deliver(Id to, const wire::ServerMessage& message);

    Faults faults_;
    std::mt19937 rng_;
    RelayRooms rooms_;
    std::unordered_map<Id, FakeRelayClient*> clients_;
    Id nextId_ = 1;
    std::uint64_t lost_ = 0;
    std::uint64_t duplicated_ = 0;
};

class FakeRelayClient : public RelaySession {
public:
    ~FakeRelayClient() override;

    // host and port are ignored: the client joins its FakeRelay.
    bool connect(const std::string& host, std::uint16_t port, const std::string& version,
                 const std::string& displayName) override;
    void disconnect() override;
    void poll() override;

    // Ends the connection as a network failure would: the relay treats the
    // client as gone, and the client reports Disconnected with cause Lost.
    void dropConnection();

private:
    friend class FakeRelay;
    explicit FakeRelayClient(FakeRelay* relay) : relay_(relay) {}
    // In process, every delivery alike: losses are the relay's Faults.
    bool transmit(std::vector<std::uint8_t> bytes, RelayDelivery delivery) override;
    void leaveRelay();

    FakeRelay* relay_;
    FakeRelay::Id id_ = 0;  // 0 while not connected
    std::deque<std::vector<std::uint8_t>> inbox_;
};

}  // namespace eng

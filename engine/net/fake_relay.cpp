/*
 * Connects clients to a room server inside the process by passing encoded messages straight to it.
 * A client's request is decoded and handled by RelayRooms within the same call; what the rooms
 * send goes through FakeRelay::deliver into the receiver's inbox and waits there for its poll. The
 * relay holds plain pointers to attached clients, so a client detaches itself when it disconnects
 * or is destroyed.
 */
#include "engine/net/fake_relay.h"

namespace eng {

FakeRelay::FakeRelay() : FakeRelay(Faults{}) {}

FakeRelay::FakeRelay(Faults faults, RelayRooms::Limits limits)
    : faults_(faults),
      rng_(faults.seed),
      rooms_(
          limits,
          [this](const Id* to, std::size_t count, const wire::ServerMessage& m) {
              for (std::size_t i = 0; i < count; ++i) deliver(to[i], m);
          },
          faults.seed) {}

FakeRelay::~FakeRelay() {
    for (auto& [id, client] : clients_) client->relay_ = nullptr;
}

std::unique_ptr<FakeRelayClient> FakeRelay::makeClient() {
    return std::unique_ptr<FakeRelayClient>(new FakeRelayClient(this));
}

void FakeRelay::setFaults(Faults faults) {
    faults_ = faults;
    rng_.seed(faults.seed);
}

FakeRelay::Id FakeRelay::attach(FakeRelayClient* client) {
    Id id = nextId_++;
    clients_[id] = client;
    rooms_.addClient(id);
    return id;
}

// The client leaves the table first, so whatever rooms_ might send it during the removal is
// dropped by deliver.
void FakeRelay::detach(Id id) {
    clients_.erase(id);
    rooms_.removeClient(id);
}

void FakeRelay::request(Id id, const std::vector<std::uint8_t>& bytes) {
    // Through the codec, as the server would see it.
    std::optional<wire::ClientMessage> m = wire::decodeClient(bytes);
    if (m) rooms_.handle(id, *m);
}

void FakeRelay::deliver(Id to, const wire::ServerMessage& message) {
    auto it = clients_.find(to);
    if (it == clients_.end()) return;
    std::vector<std::uint8_t> bytes = wire::encode(message);
    if (const auto* call = std::get_if<wire::Delivered>(&message)) {
        if (faults_.lose && faults_.lose(*call)) {
            ++lost_;
            return;
        }
        std::uniform_real_distribution<double> chance(0.0, 1.0);
        if (faults_.callLoss > 0 && chance(rng_) < faults_.callLoss) {
            ++lost_;
            return;
        }
        // Only calls that survived the loss tests can double: with both chances at 0.5 and no lose
        // function, of 100 deliveries about 50 are lost and 25 arrive twice. A chance of 0 draws
        // no random number, so it does not shift the seeded sequence.
        if (faults_.callDuplication > 0 && chance(rng_) < faults_.callDuplication) {
            ++duplicated_;
            it->second->inbox_.push_back(bytes);
        }
    }
    it->second->inbox_.push_back(std::move(bytes));
}

FakeRelayClient::~FakeRelayClient() { leaveRelay(); }

bool FakeRelayClient::connect(const std::string&, std::uint16_t, const std::string& version,
                              const std::string& displayName) {
    if (relay_ == nullptr || id_ != 0 || state() != RelayState::Disconnected) return false;
    beginConnecting(version, displayName);
    discardEvents();
    inbox_.clear();
    // The inbox is emptied before attaching and id_ is set before the hello goes out, because an
    // answer can be queued while request is still running.
    id_ = relay_->attach(this);
    relay_->request(id_, wire::encode(wire::ClientMessage{hello()}));
    return true;
}

void FakeRelayClient::leaveRelay() {
    if (relay_ != nullptr && id_ != 0) relay_->detach(id_);
    id_ = 0;
    inbox_.clear();
}

void FakeRelayClient::disconnect() {
    if (id_ == 0 && state() == RelayState::Disconnected) return;
    leaveRelay();
    discardEvents();
    endSession(RelayDisconnectCause::Local, 0, false);
}

void FakeRelayClient::dropConnection() {
    if (id_ == 0) return;
    leaveRelay();
    endSession(RelayDisconnectCause::Lost, 0, false);
}

// True means that the relay was handed the request, not that a call reaches its receivers.
bool FakeRelayClient::transmit(std::vector<std::uint8_t> bytes, RelayDelivery) {
    if (relay_ == nullptr || id_ == 0) return false;
    relay_->request(id_, bytes);
    return true;
}

void FakeRelayClient::poll() {
    // Only what was queued before this poll; handlers' requests answer next time.
    std::deque<std::vector<std::uint8_t>> batch;
    batch.swap(inbox_);
    for (const auto& bytes : batch) receive(bytes.data(), bytes.size());
    deliver();
}

}  // namespace eng

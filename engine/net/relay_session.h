#pragma once
// The client half of the relay protocol that does not depend on how bytes
// travel: it checks and encodes requests, keeps the picture of the lobby and
// the room from the server's messages, and queues the events. RelayClient
// (ENet) and FakeRelayClient (in-process) add only the transport.
#include <deque>
#include <string>
#include <vector>

#include "engine/net/relay_transport.h"

namespace eng {

class RelaySession : public RelayTransport {
public:
    void setDisplayName(const std::string& name) override;
    bool joinRandomRoom() override;
    bool createRoom(const std::string& name, int maxPlayers, bool open, bool visible) override;
    bool joinRoom(const std::string& name) override;
    bool leaveRoom() override;
    bool setRoomOpen(bool open) override;
    bool call(const std::string& method, const std::vector<RelayArg>& args, RelayTarget target,
              RelayDelivery delivery = RelayDelivery::Reliable) override;

    void setEventHandler(EventHandler handler) override { handler_ = std::move(handler); }
    bool nextEvent(RelayEvent& out) override;

    RelayState state() const override { return state_; }
    std::string roomName() const override { return roomName_; }
    int roomMaxPlayers() const override { return roomMaxPlayers_; }
    std::vector<RelayPlayer> players() const override;
    int localId() const override { return localId_; }
    bool isMaster() const override { return state_ == RelayState::InRoom && masterId_ == localId_; }
    std::vector<RelayRoomInfo> rooms() const override { return rooms_; }

    const std::string& displayName() const { return name_; }
    std::uint32_t heartbeatMs() const { return heartbeatMs_; }

protected:
    // Sends one encoded client message; false when it could not be queued.
    virtual bool transmit(std::vector<std::uint8_t> bytes, RelayDelivery delivery) = 0;

    bool send(const wire::ClientMessage& message, RelayDelivery delivery = RelayDelivery::Reliable);
    // Feeds one received packet; malformed ones are counted and dropped.
    void receive(const std::uint8_t* data, std::size_t size);
    void apply(const wire::ServerMessage& message);
    // The server sent the client to another node of its lobby. The base
    // class cannot move, so it reports the request as failed; RelayClient
    // reconnects there without the game noticing.
    virtual void follow(const wire::Redirect& redirect);
    // The server told how fast this client may send (after Welcome).
    virtual void paced(const wire::Pace&) {}
    // After a redirect: the next Welcome sends this join instead of
    // announcing the lobby again.
    void joinAfterWelcome(const std::string& room, bool orRandom);
    // Redirects followed since the last room was joined (a bound on loops).
    int hops() const { return hops_; }

    void beginConnecting(const std::string& version, const std::string& name);
    wire::Hello hello() const;
    // Forgets lobby and room; queues ConnectFailed (when asked) and Disconnected.
    void endSession(RelayDisconnectCause cause, std::uint32_t code, bool connectFailed);
    void discardEvents() { events_.clear(); }
    void queue(RelayEvent event) { events_.push_back(std::move(event)); }
    // Hands queued events to the handler, if there is one.
    void deliver();

private:
    struct Member {
        int id;
        std::string name;
    };
    RelayPlayer player(int id) const;
    void clearRoom();

    RelayState state_ = RelayState::Disconnected;
    std::string version_;
    std::string name_;
    std::uint32_t heartbeatMs_ = 0;
    std::uint32_t maxMessage_ = 0;
    bool listSeen_ = false;
    bool roomListWanted_ = true;
    bool joinAfterWelcome_ = false;
    std::string redirectRoom_;
    bool redirectOrRandom_ = false;
    int hops_ = 0;
    std::vector<RelayRoomInfo> rooms_;
    std::string roomName_;
    int roomMaxPlayers_ = 0;
    int localId_ = 0;
    int masterId_ = 0;
    std::vector<Member> members_;
    std::deque<RelayEvent> events_;
    EventHandler handler_;
};

// Cuts a name to what the wire carries (whole bytes; names are short labels).
std::string relayName(const std::string& name);

}  // namespace eng

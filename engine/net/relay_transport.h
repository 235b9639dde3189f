#pragma once
// The game's view of the realtime relay service: connect, the lobby, rooms,
// the player list with its master, remote calls to target groups, and the
// events that report all of it.
//
// Implemented over ENet by RelayClient and in-process by FakeRelayClient.
// Everything happens on the calling thread: requests are sent at once, and
// poll() (once per frame, never blocking) receives what arrived and hands out
// the events, either to the handler set with setEventHandler() or, without a
// handler, through nextEvent().
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/net/relay_wire.h"

namespace eng {

// The port the relay server listens on unless told otherwise.
constexpr std::uint16_t kRelayDefaultPort = 27015;

// How long either end of a relay connection waits for the other to
// acknowledge before it takes the other for gone (real time, in every
// backend). Long enough for a device that gets no CPU for several seconds or
// a mobile link that drops out as briefly; short enough that a vanished
// opponent or relay is noticed within about ten seconds.
constexpr std::uint32_t kRelayLinkTimeoutMs = 8000;

using RelayArg = wire::Arg;
using RelayTarget = wire::Target;
using RelayDelivery = wire::Delivery;

struct RelayPlayer {
    int id = 0;  // positive, unique in the room, chosen by the server
    std::string name;
    bool isLocal = false;
    bool isMaster = false;
    bool operator==(const RelayPlayer&) const = default;
};

struct RelayRoomInfo {
    std::string name;
    int players = 0;
    int maxPlayers = 0;
    bool open = true;
    bool operator==(const RelayRoomInfo&) const = default;
};

enum class RelayState { Disconnected, Connecting, Lobby, InRoom };

// Why the connection ended.
enum class RelayDisconnectCause {
    Local,          // disconnect() was called
    ConnectFailed,  // the server could not be reached
    Lost,           // the connection broke (time-out on either side)
    Server,         // the server closed it; `code` holds a wire::DisconnectReason
};

enum class RelayEventType {
    JoinedLobby,       // connected (or back from a room) and in the lobby
    LeftLobby,         // on the way into a room; JoinedRoom follows
    RoomListReceived,  // first room list after joining the lobby
    RoomListUpdated,   // later room lists
    RoomCreated,       // text = room name; JoinedRoom follows
    JoinedRoom,        // text = room name; players() holds the room
    LeftRoom,          // leaveRoom() done; JoinedLobby follows
    JoinRandomFailed,  // reason
    JoinFailed,        // reason
    CreateFailed,      // reason
    PlayerEntered,     // player
    PlayerLeft,        // player (as it was, no longer in players())
    PlayerRenamed,     // player
    MasterChanged,     // player = the new master
    Call,              // player = sender, method, args
    ConnectFailed,     // the connection attempt failed; Disconnected follows
    Disconnected,      // cause, code, text = reason in words
};

struct RelayEvent {
    RelayEventType type = RelayEventType::JoinedLobby;
    RelayPlayer player;
    wire::FailReason reason = wire::FailReason::BadRequest;
    RelayDisconnectCause cause = RelayDisconnectCause::Local;
    std::uint32_t code = 0;
    std::string text;
    std::string method;
    std::vector<RelayArg> args;
};

class RelayTransport {
public:
    using EventHandler = std::function<void(const RelayEvent&)>;

    virtual ~RelayTransport() = default;

    // Starts connecting; false when already connected or connecting, or when
    // the address cannot be used. The lobby is joined automatically.
    virtual bool connect(const std::string& host, std::uint16_t port, const std::string& version,
                         const std::string& displayName) = 0;
    // Ends the connection at once; Disconnected (cause Local) follows on the
    // next poll. Events not handed out yet are discarded.
    virtual void disconnect() = 0;
    // Changes the display name, also while connected or in a room.
    virtual void setDisplayName(const std::string& name) = 0;

    // Requests; false when not allowed in the current state (nothing is sent).
    virtual bool joinRandomRoom() = 0;
    // name "" lets the server choose the name.
    virtual bool createRoom(const std::string& name, int maxPlayers, bool open, bool visible) = 0;
    virtual bool joinRoom(const std::string& name) = 0;
    virtual bool leaveRoom() = 0;
    // A closed room keeps its players and stays listed; nobody can join it.
    virtual bool setRoomOpen(bool open) = 0;
    // Sends a remote call to a target group of the current room; the server
    // adds the sender. False outside a room or when the call is too large.
    // ConfirmedByGame only for calls the game answers and repeats itself
    // (see wire::Delivery); a buffered call always goes Reliable, as the
    // server keeps it for players who join later.
    virtual bool call(const std::string& method, const std::vector<RelayArg>& args, RelayTarget target,
                      RelayDelivery delivery = RelayDelivery::Reliable) = 0;

    // Receives and hands out events; never blocks.
    virtual void poll() = 0;
    virtual void setEventHandler(EventHandler handler) = 0;
    // Next undelivered event (only used without a handler).
    virtual bool nextEvent(RelayEvent& out) = 0;

    virtual RelayState state() const = 0;
    bool isConnected() const { return state() == RelayState::Lobby || state() == RelayState::InRoom; }
    bool inLobby() const { return state() == RelayState::Lobby; }
    bool inRoom() const { return state() == RelayState::InRoom; }
    virtual std::string roomName() const = 0;
    virtual int roomMaxPlayers() const = 0;                // the current room's size, 0 outside a room
    virtual std::vector<RelayPlayer> players() const = 0;  // the service's list order
    virtual int localId() const = 0;                       // 0 outside a room
    virtual bool isMaster() const = 0;
    virtual std::vector<RelayRoomInfo> rooms() const = 0;  // the lobby's room list
};

}  // namespace eng

#pragma once
// `RoomClient`: puts the local player into a two-player room of the relay
// service and keeps the class-wide room picture (RoomPicture in
// online_state.h): who is in the room, the local id, whether this device is
// the master, whether the match has started.
//
// It sits on the online scene object ("RoomClient") next to the command
// channel, owns the relay connection and polls it once per frame in
// update(); every relay event is handled on the main thread and then passed
// to the event listener (the channel, which takes the remote calls).
//
// Flow: ConnectAndMakeRoom("") connects (version "1.0") -> the lobby is
// joined -> join a random open room, or create an unnamed one when none is
// open (ConnectAndMakeRoom(name): create the room `name`, hidden from random
// joins with hideMyRoom; joinRoomName set: join that room by name; a refused
// join or creation raises joinRefused / createRefused) -> when the room
// holds maxPlayersPerRoom players, startGame() (on the joiner when it
// enters, on the creator when the joiner arrives) records
// myID, sets gameStarted and closes the room. When the opponent leaves, the
// connection is dropped and gameOverTrigger raised; any disconnection runs
// disconnectFromGame(), which resets the picture and sends
// "RoomDisconnectFromGame" to its own object (the channel's reset).
//
// By-name methods: "ConnectAndMakeRoom" (text), "getGameList",
// "disconnectFromService".
// Scene values: "debug", "lockJoinRoomAfterGameStart", "myRoomName".
#include <functional>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/net/relay_transport.h"
#include "online/online_state.h"

namespace ludo {

class RoomClient : public eng::Component {
public:
    using TransportFactory = std::function<std::unique_ptr<eng::RelayTransport>()>;
    // Makes the connection of each new RoomClient; empty: a real RelayClient.
    static void setTransportFactory(TransportFactory factory);
    // The room client bound to the game's own state, or null.
    static RoomClient* main();

    // Instance fields (scene values).
    bool debug = false;
    bool lockJoinRoomAfterGameStart = true;
    std::string myRoomName;  // "" joins any open room
    std::string status;      // diagnostic text built by Log
    // A room made under myRoomName is left out of random joins (a friend's
    // room, joined by its name only).
    bool hideMyRoom = false;
    // When set, the lobby joins this room by name instead (a friend's room).
    std::string joinRoomName;

    RoomPicture& room() const { return state_->room; }
    OnlineState& state() const { return *state_; }
    eng::RelayTransport& transport() const { return *transport_; }

    // Every relay event, after the room client has handled it (the channel
    // sets this to receive the remote calls).
    void setEventListener(std::function<void(const eng::RelayEvent&)> listener) { listener_ = std::move(listener); }

    void configure(const eng::Params& values) override;
    void awake() override;
    void update() override;
    void onDestroy() override;

    void ConnectAndMakeRoom(const std::string& roomname);
    // From the lobby: join joinRoomName, else a random open room, else make
    // the room myRoomName (what the lobby event does).
    void enterRoom();
    void initNewPlayer();
    void startGame();
    void disconnectFromGame();
    void getGameList();
    void Log(const std::string& txt, bool addStatusText);
    // Ends the relay connection (leaving the match, quitting); the
    // disconnection event that follows resets the room picture.
    void disconnectFromService();

    // What the relay service reports, one event at a time.
    void handleEvent(const eng::RelayEvent& e);

private:
    void refreshPlayerList();
    std::string displayName() const;

    OnlineState* state_ = nullptr;
    std::unique_ptr<eng::RelayTransport> transport_;
    std::function<void(const eng::RelayEvent&)> listener_;
};

}  // namespace ludo

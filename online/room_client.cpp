/*
 * Connects this device to a relay room and keeps the shared RoomPicture in step with what the
 * transport reports. ConnectAndMakeRoom only starts the connection; the rest follows from events.
 * Reaching the lobby leads to enterRoom, joining a room fills in the player list, a full room
 * starts the game, and a disconnect clears the running state. The transport is polled from update,
 * and handleEvent changes the picture before it passes each event to listener_.
 */
#include "online/room_client.h"

#include "engine/core/field_table.h"
#include "engine/core/log.h"
#include "engine/core/messaging.h"
#include "engine/core/params.h"
#include "engine/core/random.h"
#include "engine/net/relay_client.h"
#include "engine/runtime/runtime.h"

namespace ludo {
namespace {

// The static inside the function is built on first use, so the factory can be set at any time.
// While it is empty, awake uses the real connection.
RoomClient::TransportFactory& factory() {
    static RoomClient::TransportFactory f;
    return f;
}

const char* trueFalse(bool b) { return b ? "True" : "False"; }

// The real connection, which knows every node of the lobby that the command
// line names (--relay A,B,...): one that is down is passed over.
std::unique_ptr<eng::RelayTransport> makeRelayClient() {
    auto client = std::make_unique<eng::RelayClient>();
    client->setOtherNodes(eng::Runtime::options().otherRelays);
    return client;
}

}  // namespace

void RoomClient::setTransportFactory(TransportFactory f) { factory() = std::move(f); }

// Null while no client is bound to the game's own state, for example after that client was
// destroyed.
RoomClient* RoomClient::main() { return OnlineState::game().roomClient; }

void RoomClient::configure(const eng::Params& v) {
    // clang-format off
    static const eng::FieldTable<RoomClient> table = eng::FieldTable<RoomClient>()
        .param("debug", &RoomClient::debug)
        .param("lockJoinRoomAfterGameStart", &RoomClient::lockJoinRoomAfterGameStart)
        .param("myRoomName", &RoomClient::myRoomName);
    // clang-format on
    table.configure(*this, v);
}

void RoomClient::awake() {
    state_ = OnlineState::forNewComponents();
    state_->roomClient = this;
    // Fills the list with default entries up to the room size; players is not touched, so these
    // placeholders do not count as people in the room.
    if (room().gamePlayers.empty()) room().gamePlayers.resize(room().maxPlayersPerRoom);
    transport_ = factory() ? factory()() : nullptr;
    // Covers both cases: no factory set, and a factory that returned null.
    if (!transport_) transport_ = makeRelayClient();
    transport_->setEventHandler([this](const eng::RelayEvent& e) { handleEvent(e); });
    bind("ConnectAndMakeRoom", [this](const eng::Value& v) { ConnectAndMakeRoom(v.asText()); });
    bind("getGameList", [this] { getGameList(); });
    bind("disconnectFromService", [this] { disconnectFromService(); });
}

void RoomClient::onDestroy() {
    // Another client may have bound itself to the same state since; its pointer must stay.
    if (state_ && state_->roomClient == this) state_->roomClient = nullptr;
    if (transport_) {
        // The handler captures this, so it is removed before disconnecting. The closing event then
        // no longer reaches this object, and disconnectFromGame does not run from here.
        transport_->setEventHandler({});
        transport_->disconnect();
    }
}

void RoomClient::update() { transport_->poll(); }

void RoomClient::Log(const std::string& txt, bool addStatusText) {
    // With debug off, status is not extended either, so it cannot be relied on as a record of
    // events.
    if (!debug) return;
    eng::Log::info(txt);
    if (addStatusText) status += ", " + txt;
}

std::string RoomClient::displayName() const {
    if (!room().myName.empty()) return room().myName;
    // The number is drawn anew on each call, so a guest without a name can appear under a
    // different one next time.
    return "Guest" + std::to_string(eng::Random::range(1000, 9999));
}

void RoomClient::ConnectAndMakeRoom(const std::string& roomname) {
    Log("ConnectAndMakeRoom", false);
    room().gameOverTrigger = false;
    // Stored before connecting, because enterRoom reads it once the lobby is reached. An empty
    // name leads to a random room.
    myRoomName = roomname;
    std::string name = displayName();
    if (transport_->state() == eng::RelayState::Disconnected) {
        const eng::Options& o = eng::Runtime::options();
        auto port = static_cast<std::uint16_t>(o.relayPort > 0 ? o.relayPort : eng::kRelayDefaultPort);
        if (!transport_->connect(o.relayHost, port, room().version, name)) Log("Could not connect to server", false);
    } else {
        // When the transport is not disconnected, this call only changes the name; entering a room
        // is left to the JoinedLobby event.
        transport_->setDisplayName(name);
    }
}

// A room to join by name takes precedence over one to create; with both names empty a random room
// is tried.
void RoomClient::enterRoom() {
    if (!joinRoomName.empty()) transport_->joinRoom(joinRoomName);
    else if (myRoomName.empty()) transport_->joinRandomRoom();
    else transport_->createRoom(myRoomName, room().maxPlayersPerRoom, true, !hideMyRoom);
}

// List and count are replaced together, so that indexes below players stay inside gamePlayers.
void RoomClient::refreshPlayerList() {
    room().gamePlayers = transport_->players();
    room().players = static_cast<int>(room().gamePlayers.size());
}

void RoomClient::initNewPlayer() {
    RoomPicture& r = room();
    r.isMaster = transport_->isMaster();
    if (r.isMaster) Log("I Master", true);
    // A friend's room has the size its creator chose.
    if (transport_->roomMaxPlayers() > 0) r.maxPlayersPerRoom = transport_->roomMaxPlayers();
    refreshPlayerList();
    // Cleared first, so an earlier master's id does not survive when the list marks nobody as
    // master.
    r.masterID = 0;
    for (const auto& p : r.gamePlayers)
        if (p.isMaster) r.masterID = p.id;
    // The player who fills the room starts here; those already waiting start from PlayerEntered.
    // The size must have been taken from the room before this comparison.
    if (r.players == r.maxPlayersPerRoom && !r.gameStarted) startGame();
}

void RoomClient::startGame() {
    RoomPicture& r = room();
    // When the match is already running, only the locking below is done again.
    if (!r.gameStarted) {
        status = "Players: ";
        for (int i = 0; i < r.players && i < static_cast<int>(r.gamePlayers.size()); ++i) {
            const eng::RelayPlayer& p = r.gamePlayers[i];
            if (p.isLocal) {
                // Needed later by MasterChanged, which compares the new master's id with it.
                r.myID = p.id;
                Log("myID=" + std::to_string(p.id), true);
            }
            Log(std::to_string(p.id) + "-" + p.name + " - isMaster=" + trueFalse(p.isMaster) +
                    " - isLocal=" + trueFalse(p.isLocal),
                true);
        }
        r.gameStarted = true;
        // PlayerEntered raises this flag just before the full room starts the game. Clearing both
        // flags here keeps changes from before the match away from the channel's turn order and
        // hand-over.
        r.numberOfPlayersChanged = false;
        r.newMasterDetected = false;
    }
    if (lockJoinRoomAfterGameStart) {
        transport_->setRoomOpen(false);
        eng::Log::info("Room is now locked for additional Players");
    }
}

// Clears what says that a match is running. gameOverTrigger, myID and the player list keep their
// values, so the end of the match can still be read after the connection has closed.
void RoomClient::disconnectFromGame() {
    Log("disconnectFromGame", false);
    RoomPicture& r = room();
    r.gameStarted = false;
    r.isMaster = false;
    r.players = 0;
    r.masterID = 0;
    eng::Messaging::sendTo(gameObject(), "RoomDisconnectFromGame");
}

// Only asks the transport to close; the room fields are cleared when the Disconnected event
// arrives.
void RoomClient::disconnectFromService() { transport_->disconnect(); }

void RoomClient::getGameList() {
    for (const eng::RelayRoomInfo& info : transport_->rooms())
        eng::Log::info("GameName: " + info.name + ", Users: " + std::to_string(info.players) + "/" +
                       std::to_string(info.maxPlayers));
}

void RoomClient::handleEvent(const eng::RelayEvent& e) {
    using T = eng::RelayEventType;
    RoomPicture& r = room();
    switch (e.type) {
        case T::JoinedLobby:
            Log("Joined Lobby", true);
            enterRoom();
            break;
        case T::LeftLobby: Log("Left Lobby", true); break;
        case T::RoomListReceived: Log("Received Room list", false); break;
        case T::RoomListUpdated: Log("Received Room list Update", false); break;
        case T::RoomCreated: Log("Created Room", false); break;
        case T::JoinRandomFailed:
            Log("Failed to join random room, Creating a new room", true);
            // No open random room was found, so this device makes one itself.
            transport_->createRoom("", r.maxPlayersPerRoom, true, true);
            break;
        case T::CreateFailed:
            Log("CreateRoom Failed", true);
            r.createRefused = true;
            break;
        case T::JoinFailed:
            Log("JoinRoom Failed", true);
            r.joinRefused = true;
            break;
        case T::JoinedRoom:
            Log("Joined Room", true);
            initNewPlayer();
            break;
        case T::LeftRoom: Log("You left the Room", false); break;
        case T::PlayerEntered:
            Log("Player " + e.player.name + " connected...", true);
            refreshPlayerList();
            // Raised before startGame, which clears it again: it stays set only if this arrival
            // did not start the match.
            r.numberOfPlayersChanged = true;
            if (r.players == r.maxPlayersPerRoom && !r.gameStarted) startGame();
            break;
        case T::PlayerLeft:
            Log("Player " + e.player.name + " Disconnected !!", true);
            // Must come first, since the test below needs the count without the player who left.
            refreshPlayerList();
            // Before the match a friend room of three or four keeps waiting
            // for its players; once it runs, a lone player has won.
            if (r.players == 1 && r.gameStarted) {
                // Set before disconnecting, as the disconnect in turn clears gameStarted. In a
                // match of three, the first departure leaves two and only raises
                // numberOfPlayersChanged; the second ends the match here.
                r.gameOverTrigger = true;
                transport_->disconnect();
            } else {
                r.numberOfPlayersChanged = true;
            }
            break;
        case T::PlayerRenamed: refreshPlayerList(); break;
        case T::MasterChanged:
            r.isMaster = e.player.id == r.myID;
            r.masterID = e.player.id;
            r.newMasterDetected = true;
            Log("MasterClient switched to: " + e.player.name + " with ID=" + std::to_string(e.player.id), false);
            break;
        case T::Call: break;
        case T::ConnectFailed: Log("Could not connect to server", false); break;
        case T::Disconnected:
            // A disconnect this device asked for is not reported as a failure, but it runs the
            // same cleanup below.
            if (e.cause != eng::RelayDisconnectCause::Local) Log("Connection Fail/Lost", true);
            Log("Disconnected from the relay server (" + e.text + ")", true);
            disconnectFromGame();
            break;
    }
    // Comes last, so the listener sees the room picture with this event already applied.
    if (listener_) listener_(e);
}

}  // namespace ludo

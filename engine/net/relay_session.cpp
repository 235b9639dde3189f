/*
 * Turns game requests into encoded messages and server messages into a local picture of lobby and
 * room plus a queue of events. Requests check the state and sizes, then go through send() to the
 * subclass's transmit(); a true result means the message was handed on, and the outcome arrives
 * later as an event. Incoming bytes pass through receive() to apply(), which updates the fields
 * and queues events without calling the handler. deliver() or nextEvent() then empties the queue,
 * so a player's view may already be newer than the event being handled. beginConnecting() starts
 * an attempt and endSession() closes it.
 */
#include "engine/net/relay_session.h"

#include <algorithm>
#include <type_traits>

#include "engine/core/log.h"

namespace eng {

namespace {
// The lobby picture keeps at most this many rooms (the first list holds
// kMaxListedRooms; changes may add some).
constexpr std::size_t kMaxKnownRooms = 4 * wire::kMaxListedRooms;
}  // namespace

std::string relayName(const std::string& name) {
    return name.size() <= wire::kMaxNameBytes ? name : name.substr(0, wire::kMaxNameBytes);
}

void RelaySession::setDisplayName(const std::string& name) {
    // The local entry is changed at once, without waiting for the server; a later PlayerRenamed
    // for the same id overwrites it. While disconnected or connecting nothing is sent, because
    // hello() carries name_.
    name_ = relayName(name);
    if (state_ == RelayState::Lobby || state_ == RelayState::InRoom) send(wire::SetName{name_});
    for (Member& m : members_)
        if (m.id == localId_) m.name = name_;
}

bool RelaySession::joinRandomRoom() {
    if (state_ != RelayState::Lobby) return false;
    return send(wire::JoinRandom{});
}

bool RelaySession::createRoom(const std::string& name, int maxPlayers, bool open, bool visible) {
    // An empty name passes here, unlike in joinRoom(), since it asks the server to choose one. The
    // size must be checked before the cast below: 258 would otherwise narrow to 2 in the uint8_t.
    if (state_ != RelayState::Lobby || name.size() > wire::kMaxNameBytes || maxPlayers < 1 ||
        maxPlayers > static_cast<int>(wire::kMaxRoomPlayers))
        return false;
    return send(wire::CreateRoom{name, static_cast<std::uint8_t>(maxPlayers), open, visible});
}

bool RelaySession::joinRoom(const std::string& name) {
    if (state_ != RelayState::Lobby || name.empty() || name.size() > wire::kMaxNameBytes) return false;
    return send(wire::JoinRoom{name});
}

bool RelaySession::leaveRoom() {
    // The state stays InRoom until RoomLeft is applied, so calls can still be sent and received
    // after this request.
    if (state_ != RelayState::InRoom) return false;
    return send(wire::LeaveRoom{});
}

bool RelaySession::setRoomOpen(bool open) {
    if (state_ != RelayState::InRoom) return false;
    return send(wire::SetRoomOpen{open});
}

bool RelaySession::call(const std::string& method, const std::vector<RelayArg>& args, RelayTarget target,
                        RelayDelivery delivery) {
    if (state_ != RelayState::InRoom || method.empty() || method.size() > wire::kMaxNameBytes ||
        args.size() > wire::kMaxArgs)
        return false;
    // get_if yields null for arguments that are not text, so the length limit applies to strings
    // alone. The size of the whole encoded call is checked afterwards in send().
    for (const RelayArg& a : args)
        if (const auto* s = std::get_if<std::string>(&a); s && s->size() > wire::kMaxTextArgBytes) return false;
    if (target == RelayTarget::OthersBuffered) delivery = RelayDelivery::Reliable;
    return send(wire::Call{target, method, args}, delivery);
}

bool RelaySession::send(const wire::ClientMessage& message, RelayDelivery delivery) {
    std::vector<std::uint8_t> bytes = wire::encode(message);
    // Zero means no limit has been announced yet, which lets messages before Welcome through. The
    // limit itself is allowed: with 4096, a message of 4096 bytes goes out and one of 4097 is
    // refused.
    if (maxMessage_ != 0 && bytes.size() > maxMessage_) {
        Log::warning("Relay: message of " + std::to_string(bytes.size()) + " bytes exceeds the server's limit of " +
                     std::to_string(maxMessage_));
        return false;
    }
    return transmit(std::move(bytes), delivery);
}

bool RelaySession::nextEvent(RelayEvent& out) {
    if (events_.empty()) return false;
    out = std::move(events_.front());
    events_.pop_front();
    return true;
}

void RelaySession::deliver() {
    // Without a handler the events stay queued for nextEvent().
    if (!handler_) return;
    // A handler may call disconnect(), which empties the queue: pop one at a time.
    while (!events_.empty()) {
        // The event is moved out and popped before the call, so it stays valid if the handler
        // clears the queue. Events queued by the handler are handed out in this same loop.
        RelayEvent e = std::move(events_.front());
        events_.pop_front();
        handler_(e);
    }
}

std::vector<RelayPlayer> RelaySession::players() const {
    std::vector<RelayPlayer> out;
    out.reserve(members_.size());
    for (const Member& m : members_) out.push_back(player(m.id));
    return out;
}

// Builds the player from the current members and ids, so the local and master flags are worked out
// on each call and never stored. An unknown id gives a player with that id and an empty name.
RelayPlayer RelaySession::player(int id) const {
    RelayPlayer p;
    p.id = id;
    auto it = std::find_if(members_.begin(), members_.end(), [&](const Member& m) { return m.id == id; });
    if (it != members_.end()) p.name = it->name;
    // Outside a room localId_ and masterId_ are 0, so without the test for 0 an id of 0 would
    // count as both local and master.
    p.isLocal = id != 0 && id == localId_;
    p.isMaster = id != 0 && id == masterId_;
    return p;
}

// Leaves joinAfterWelcome_, hops_ and listSeen_ alone, so a pending redirected join survives a
// reconnect to another node; endSession() is what resets them.
void RelaySession::beginConnecting(const std::string& version, const std::string& name) {
    state_ = RelayState::Connecting;
    version_ = relayName(version);
    name_ = relayName(name);
    heartbeatMs_ = 0;
    // A limit kept from the previous server could block the messages sent before the new Welcome.
    maxMessage_ = 0;
    rooms_.clear();
    clearRoom();
}

wire::Hello RelaySession::hello() const { return wire::Hello{wire::kProtocol, version_, name_, roomListWanted_}; }

void RelaySession::clearRoom() {
    roomName_.clear();
    roomMaxPlayers_ = 0;
    localId_ = 0;
    masterId_ = 0;
    members_.clear();
}

void RelaySession::endSession(RelayDisconnectCause cause, std::uint32_t code, bool connectFailed) {
    state_ = RelayState::Disconnected;
    joinAfterWelcome_ = false;
    hops_ = 0;
    rooms_.clear();
    listSeen_ = false;
    clearRoom();
    // A failed attempt reports two events, ConnectFailed first and then Disconnected, so a game
    // that handles just the latter still learns of the end.
    if (connectFailed) {
        RelayEvent failed;
        failed.type = RelayEventType::ConnectFailed;
        queue(std::move(failed));
    }
    RelayEvent e;
    e.type = RelayEventType::Disconnected;
    e.cause = cause;
    e.code = code;
    switch (cause) {
        case RelayDisconnectCause::Local: e.text = "disconnected"; break;
        case RelayDisconnectCause::ConnectFailed: e.text = "could not connect"; break;
        case RelayDisconnectCause::Lost: e.text = "connection lost"; break;
        case RelayDisconnectCause::Server: e.text = wire::disconnectReasonName(code); break;
    }
    queue(std::move(e));
}

void RelaySession::follow(const wire::Redirect& redirect) {
    RelayEvent e;
    // The failure matches the request that was redirected: a random join reports NoOpenRoom, a
    // join by name NotFound. The session stays in the lobby, so the game can try again.
    e.type = redirect.orRandom ? RelayEventType::JoinRandomFailed : RelayEventType::JoinFailed;
    e.reason = redirect.orRandom ? wire::FailReason::NoOpenRoom : wire::FailReason::NotFound;
    queue(std::move(e));
}

// Only records the join; the Welcome case in apply() sends it and clears the flag. The hop count
// grows with each redirect and returns to 0 on RoomJoined or endSession().
void RelaySession::joinAfterWelcome(const std::string& room, bool orRandom) {
    joinAfterWelcome_ = true;
    redirectRoom_ = room;
    redirectOrRandom_ = orRandom;
    ++hops_;
}

void RelaySession::receive(const std::uint8_t* data, std::size_t size) {
    std::optional<wire::ServerMessage> m = wire::decodeServer(data, size);
    if (!m) {
        Log::warning("Relay: dropped a malformed message of " + std::to_string(size) + " bytes");
        return;
    }
    apply(*m);
}

void RelaySession::apply(const wire::ServerMessage& message) {
    // Messages that arrive after the session ended must not revive its state or queue events
    // behind Disconnected.
    if (state_ == RelayState::Disconnected) return;
    std::visit(
        [&](const auto& m) {
            using T = std::decay_t<decltype(m)>;
            RelayEvent e;
            if constexpr (std::is_same_v<T, wire::Welcome>) {
                heartbeatMs_ = m.heartbeatMs;
                maxMessage_ = m.maxMessage;
                state_ = RelayState::Lobby;
                if (joinAfterWelcome_) {  // already in the lobby as far as the game knows
                    joinAfterWelcome_ = false;
                    send(wire::JoinRoom{redirectRoom_, redirectOrRandom_});
                    // Returning here skips the reset of listSeen_, so if a list was seen before
                    // the redirect, the next one is still reported as an update.
                    return;
                }
                listSeen_ = false;
                e.type = RelayEventType::JoinedLobby;
                queue(std::move(e));
            } else if constexpr (std::is_same_v<T, wire::RoomList>) {
                rooms_.clear();
                for (const wire::RoomInfo& r : m.rooms)
                    rooms_.push_back(RelayRoomInfo{r.name, r.players, r.maxPlayers, r.open});
                e.type = listSeen_ ? RelayEventType::RoomListUpdated : RelayEventType::RoomListReceived;
                listSeen_ = true;
                queue(std::move(e));
            } else if constexpr (std::is_same_v<T, wire::RoomListChanged>) {
                // Removals come before changes, so a room named in both ends up listed with its
                // new data.
                for (const std::string& name : m.removed)
                    rooms_.erase(std::remove_if(rooms_.begin(), rooms_.end(),
                                                [&](const RelayRoomInfo& r) { return r.name == name; }),
                                 rooms_.end());
                for (const wire::RoomInfo& r : m.changed) {
                    RelayRoomInfo info{r.name, r.players, r.maxPlayers, r.open};
                    auto it = std::find_if(rooms_.begin(), rooms_.end(),
                                           [&](const RelayRoomInfo& x) { return x.name == r.name; });
                    // A known room is updated even when the list is full; the cap stops only new
                    // names from being added.
                    if (it != rooms_.end()) *it = info;
                    else if (rooms_.size() < kMaxKnownRooms) rooms_.push_back(info);
                }
                e.type = RelayEventType::RoomListUpdated;
                listSeen_ = true;
                queue(std::move(e));
            } else if constexpr (std::is_same_v<T, wire::Redirect>) {
                if (state_ != RelayState::Lobby) return;
                follow(m);
            } else if constexpr (std::is_same_v<T, wire::RoomCreated>) {
                e.type = RelayEventType::RoomCreated;
                e.text = m.name;
                queue(std::move(e));
            } else if constexpr (std::is_same_v<T, wire::RoomJoined>) {
                // LeftLobby must be queued before JoinedRoom, and the test needs the old state, so
                // it comes before the assignment below.
                if (state_ == RelayState::Lobby) {
                    RelayEvent left;
                    left.type = RelayEventType::LeftLobby;
                    queue(std::move(left));
                }
                state_ = RelayState::InRoom;
                hops_ = 0;
                roomName_ = m.name;
                roomMaxPlayers_ = m.maxPlayers;
                localId_ = m.localId;
                masterId_ = m.masterId;
                members_.clear();
                for (const wire::PlayerInfo& p : m.players) members_.push_back(Member{p.id, p.name});
                e.type = RelayEventType::JoinedRoom;
                e.text = m.name;
                queue(std::move(e));
            } else if constexpr (std::is_same_v<T, wire::Failed>) {
                e.type = m.op == wire::FailedOp::JoinRandom ? RelayEventType::JoinRandomFailed
                         : m.op == wire::FailedOp::Join     ? RelayEventType::JoinFailed
                                                            : RelayEventType::CreateFailed;
                e.reason = m.reason;
                queue(std::move(e));
            } else if constexpr (std::is_same_v<T, wire::PlayerEntered>) {
                if (state_ != RelayState::InRoom) return;
                members_.push_back(Member{m.player.id, m.player.name});
                e.type = RelayEventType::PlayerEntered;
                e.player = player(m.player.id);
                queue(std::move(e));
            } else if constexpr (std::is_same_v<T, wire::PlayerLeft>) {
                if (state_ != RelayState::InRoom) return;
                // Copied before the erase and before masterId_ changes, so the event keeps the
                // leaver's name and master flag. If master 1 leaves and 2 takes over,
                // MasterChanged carries player 2, then PlayerLeft carries player 1 with isMaster
                // still true.
                RelayPlayer gone = player(m.id);
                members_.erase(
                    std::remove_if(members_.begin(), members_.end(), [&](const Member& x) { return x.id == m.id; }),
                    members_.end());
                bool masterChanged = m.masterId != masterId_;
                // Must be set before player() is called for MasterChanged, or the new master would
                // be reported with isMaster false.
                masterId_ = m.masterId;
                // The list is already without the leaver when both events are seen.
                if (masterChanged) {
                    RelayEvent mc;
                    mc.type = RelayEventType::MasterChanged;
                    mc.player = player(m.masterId);
                    queue(std::move(mc));
                }
                e.type = RelayEventType::PlayerLeft;
                e.player = gone;
                e.player.isLocal = false;
                queue(std::move(e));
            } else if constexpr (std::is_same_v<T, wire::PlayerRenamed>) {
                if (state_ != RelayState::InRoom) return;
                for (Member& x : members_)
                    if (x.id == m.player.id) x.name = m.player.name;
                e.type = RelayEventType::PlayerRenamed;
                e.player = player(m.player.id);
                queue(std::move(e));
            } else if constexpr (std::is_same_v<T, wire::RoomLeft>) {
                clearRoom();
                state_ = RelayState::Lobby;
                // Makes the next full room list count as the first of this lobby stay, reported as
                // RoomListReceived.
                listSeen_ = false;
                e.type = RelayEventType::LeftRoom;
                queue(std::move(e));
                RelayEvent lobby;
                lobby.type = RelayEventType::JoinedLobby;
                queue(std::move(lobby));
            } else if constexpr (std::is_same_v<T, wire::Pace>) {
                paced(m);
            } else if constexpr (std::is_same_v<T, wire::Delivered>) {
                if (state_ != RelayState::InRoom) return;
                e.type = RelayEventType::Call;
                // The sender is looked up when the message is applied; one who is no longer in the
                // list, as can happen with a buffered call, appears with its id and an empty name.
                e.player = player(m.sender);
                e.method = m.method;
                e.args = m.args;
                queue(std::move(e));
            }
        },
        message);
}

}  // namespace eng

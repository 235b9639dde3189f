/*
 * Keeps clients, lobbies and rooms in step and turns requests into messages passed to send_. A
 * client is added first, then its Hello puts it in the lobby of its version; create(), join() and
 * joinRandom() end in enter() when they succeed, and leave() undoes that. rooms_ owns the rooms,
 * while spaces_ and Client::room hold plain pointers that must be dropped together with them.
 * Changes to the room list only mark the space, and lobby clients hear of them at the next
 * flushRoomLists().
 */
#include "engine/net/relay_rooms.h"

#include <algorithm>
#include <type_traits>

namespace eng {

using wire::FailedOp;
using wire::FailReason;

// send runs in the middle of handling, often while a player list or lobby is being walked, so it
// must not call back into handle() or removeClient(). The seed drives only the choice in
// joinRandom().
RelayRooms::RelayRooms(Limits limits, Send send, std::uint32_t seed)
    : limits_(limits), send_(std::move(send)), rng_(seed) {}

// The id must not be in use: an existing entry would be overwritten without leaving its room.
void RelayRooms::addClient(ClientId client) { clients_[client] = Client{}; }

void RelayRooms::removeClient(ClientId client) {
    auto it = clients_.find(client);
    if (it == clients_.end()) return;
    Client& c = it->second;
    // leave() sets the stage to Lobby without adding the client to the lobby set, so the erase
    // below then finds nothing. The clients_ entry goes last because c refers into it.
    if (c.stage == Stage::InRoom) leave(client, c, false);
    if (c.stage == Stage::Lobby) {
        auto s = spaces_.find(c.version);
        if (s != spaces_.end()) s->second.lobby.erase(client);
    }
    clients_.erase(it);
}

RelayRooms::Outcome RelayRooms::handle(ClientId client, const wire::ClientMessage& message) {
    auto it = clients_.find(client);
    if (it == clients_.end()) {
        ++counters_.ignored;
        return Outcome::Ignored;
    }
    Client& c = it->second;
    if (auto* hello = std::get_if<wire::Hello>(&message)) return this->hello(client, c, *hello);
    if (c.stage == Stage::Connected) {  // nothing but Hello before Hello
        ++counters_.ignored;
        return Outcome::Ignored;
    }
    // The result tells whether the stage allowed the message, not whether the request succeeded.
    // Creating or joining from inside a room is answered with Failed and still counts as Handled;
    // leaving, opening or calling outside a room gets no answer and is counted as ignored.
    bool handled = std::visit(
        [&](const auto& m) -> bool {
            using T = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<T, wire::SetName>) {
                setName(client, c, m);
            } else if constexpr (std::is_same_v<T, wire::JoinRandom>) {
                joinRandom(client, c);
            } else if constexpr (std::is_same_v<T, wire::CreateRoom>) {
                create(client, c, m);
            } else if constexpr (std::is_same_v<T, wire::JoinRoom>) {
                join(client, c, m);
            } else if constexpr (std::is_same_v<T, wire::LeaveRoom>) {
                if (c.stage != Stage::InRoom) return false;
                leave(client, c, true);
            } else if constexpr (std::is_same_v<T, wire::SetRoomOpen>) {
                if (c.stage != Stage::InRoom) return false;
                if (c.room->open != m.open) {
                    c.room->open = m.open;
                    markDirty(c.version);
                }
            } else if constexpr (std::is_same_v<T, wire::Call>) {
                if (c.stage != Stage::InRoom) return false;
                call(c, m);
            }
            return true;  // Heartbeat: its arrival is all that matters
        },
        message);
    if (!handled) {
        ++counters_.ignored;
        return Outcome::Ignored;
    }
    return Outcome::Handled;
}

RelayRooms::Outcome RelayRooms::hello(ClientId id, Client& c, const wire::Hello& m) {
    if (c.stage != Stage::Connected) {
        ++counters_.ignored;
        return Outcome::Ignored;
    }
    // On a mismatch the client stays in Connected and nothing is sent; the caller has to act on
    // the outcome.
    if (m.protocol != wire::kProtocol) return Outcome::ProtocolMismatch;
    c.stage = Stage::Lobby;
    c.version = m.version;
    c.name = m.name;
    Space& space = spaces_[c.version];
    space.lobby.insert(id);
    // The first list is sent directly after the Welcome, because a flush sends nothing while the
    // space is unchanged.
    send_(id, wire::Welcome{limits_.heartbeatMs, limits_.maxMessage});
    sendRoomList(id, space);
    return Outcome::Handled;
}

// In the lobby the name is only stored; info() reads it when the client later enters a room.
void RelayRooms::setName(ClientId id, Client& c, const wire::SetName& m) {
    c.name = m.name;
    if (c.stage != Stage::InRoom) return;
    wire::PlayerRenamed renamed{wire::PlayerInfo{c.playerId, c.name}};
    for (const Player& p : c.room->players)
        if (p.client != id) send_(p.client, renamed);
}

void RelayRooms::joinRandom(ClientId id, Client& c) {
    if (c.stage != Stage::Lobby) {
        send_(id, wire::Failed{FailedOp::JoinRandom, FailReason::BadRequest});
        return;
    }
    Space& space = spaces_[c.version];
    // Candidates are gathered in name order, so the same seed and the same requests give the same
    // picks. Hidden rooms are passed over here but can still be entered by name through join().
    std::vector<Room*> candidates;
    for (auto& [name, room] : space.rooms)
        if (room->open && room->visible && room->players.size() < room->maxPlayers)
            candidates.push_back(room);
    if (candidates.empty()) {
        send_(id, wire::Failed{FailedOp::JoinRandom, FailReason::NoOpenRoom});
        return;
    }
    std::uniform_int_distribution<std::size_t> pick(0, candidates.size() - 1);
    enter(id, c, *candidates[pick(rng_)]);
}

void RelayRooms::create(ClientId id, Client& c, const wire::CreateRoom& m) {
    if (c.stage != Stage::Lobby || m.maxPlayers == 0 || m.maxPlayers > wire::kMaxRoomPlayers) {
        send_(id, wire::Failed{FailedOp::Create, FailReason::BadRequest});
        return;
    }
    // This limit counts the rooms of all versions together, while names need to be unique only
    // within one.
    if (rooms_.size() >= limits_.maxRooms) {
        send_(id, wire::Failed{FailedOp::Create, FailReason::TooManyRooms});
        return;
    }
    Space& space = spaces_[c.version];
    std::string name = m.name;
    if (name.empty()) {
        // nameCounter never goes back, so it does not hand out the name of a removed room again.
        // With the counter at 1 and a room that a client named room-2, the loop finds room-2 taken
        // and settles on room-3.
        do {
            name = "room-" + std::to_string(++space.nameCounter);
        } while (space.rooms.count(name) != 0);
    } else if (space.rooms.count(name) != 0) {
        send_(id, wire::Failed{FailedOp::Create, FailReason::NameTaken});
        return;
    }
    auto room = std::make_unique<Room>();
    room->name = name;
    room->version = c.version;
    room->maxPlayers = m.maxPlayers;
    room->open = m.open;
    room->visible = m.visible;
    // Moving the unique_ptr does not move the Room, so raw stays valid for the space and the
    // clients until rooms_ erases it.
    Room* raw = room.get();
    rooms_.emplace(raw, std::move(room));
    space.rooms.emplace(name, raw);
    send_(id, wire::RoomCreated{name});
    enter(id, c, *raw);
}

void RelayRooms::join(ClientId id, Client& c, const wire::JoinRoom& m) {
    if (c.stage != Stage::Lobby) {
        send_(id, wire::Failed{FailedOp::Join, FailReason::BadRequest});
        return;
    }
    Space& space = spaces_[c.version];
    auto it = space.rooms.find(m.name);
    if (it == space.rooms.end()) {
        send_(id, wire::Failed{FailedOp::Join, FailReason::NotFound});
        return;
    }
    Room& room = *it->second;
    // The order of the checks picks the reason: a room that is both closed and full is reported as
    // Closed.
    if (!room.open) {
        send_(id, wire::Failed{FailedOp::Join, FailReason::Closed});
        return;
    }
    if (room.players.size() >= room.maxPlayers) {
        send_(id, wire::Failed{FailedOp::Join, FailReason::Full});
        return;
    }
    enter(id, c, room);
}

// Nothing is checked here: the caller must have made sure that the client is in the lobby and that
// the room has a free place.
void RelayRooms::enter(ClientId id, Client& c, Room& room) {
    Space& space = spaces_[c.version];
    space.lobby.erase(id);
    Player me{id, room.nextId++};
    c.stage = Stage::InRoom;
    c.room = &room;
    c.playerId = me.id;
    if (room.players.empty()) room.masterId = me.id;

    // The others are told before the newcomer is added, so it gets no PlayerEntered about itself.
    // RoomJoined is built afterwards and does list it.
    wire::PlayerEntered entered{info(me)};
    for (const Player& p : room.players) send_(p.client, entered);
    room.players.push_back(me);

    wire::RoomJoined joined{room.name, room.maxPlayers, me.id, room.masterId, {}};
    for (const Player& p : room.players) joined.players.push_back(info(p));
    send_(id, joined);
    // The replay follows RoomJoined, so the newcomer knows its room and id first. Calls stay
    // buffered after their sender has left and may carry an id that is not in the player list.
    for (const wire::Delivered& d : room.buffered) {
        send_(id, d);
        ++counters_.relayed;
    }
    markDirty(c.version);
}

void RelayRooms::leave(ClientId id, Client& c, bool toLobby) {
    Room* room = c.room;
    auto& players = room->players;
    auto pos = std::find_if(players.begin(), players.end(),
                            [&](const Player& p) { return p.client == id; });
    // The index is taken before the erase, after which it points at the follower. With players 1,
    // 2, 3 and master 2 leaving, index 1 of the remaining 1, 3 is player 3; with master 3 leaving,
    // 2 % 2 gives index 0, player 1.
    std::size_t index = static_cast<std::size_t>(pos - players.begin());
    std::int32_t leavingId = c.playerId;
    if (pos != players.end()) players.erase(pos);
    if (!players.empty() && room->masterId == leavingId)
        room->masterId = players[index % players.size()].id;  // the one that followed

    c.stage = Stage::Lobby;
    c.room = nullptr;
    c.playerId = 0;
    Space& space = spaces_[c.version];
    if (players.empty()) {
        // The name entry goes first, since the name is read from the room that the next line
        // frees; players must not be used after that either.
        space.rooms.erase(room->name);
        rooms_.erase(room);
    } else {
        wire::PlayerLeft left{leavingId, room->masterId};
        for (const Player& p : players) send_(p.client, left);
    }
    markDirty(c.version);
    // A client that is being removed gets no message. One that returns to the lobby gets its list
    // at once, already without a room it left empty.
    if (toLobby) {
        space.lobby.insert(id);
        send_(id, wire::RoomLeft{});
        sendRoomList(id, space);
    }
}

void RelayRooms::call(Client& c, const wire::Call& m) {
    Room& room = *c.room;
    wire::Delivered d{c.playerId, m.method, m.args};
    // The master may be the caller itself and then receives its own call, whereas the loop for the
    // other targets skips the sender.
    if (m.target == wire::Target::Master) {
        for (const Player& p : room.players) {
            if (p.id == room.masterId) {
                send_(p.client, d);
                ++counters_.relayed;
            }
        }
        return;
    }
    for (const Player& p : room.players) {
        if (p.id == c.playerId) continue;
        send_(p.client, d);
        ++counters_.relayed;
    }
    if (m.target == wire::Target::OthersBuffered) {
        // The size is that of the encoded server message. With the default limit of 65536 and
        // 65500 bytes held, a call of 40 bytes is not kept, though the players present have
        // already received it.
        std::size_t bytes = wire::encode(wire::ServerMessage{d}).size();
        if (room.buffered.size() < limits_.maxBufferedCalls &&
            room.bufferedBytes + bytes <= limits_.maxBufferedBytes) {
            room.bufferedBytes += bytes;
            room.buffered.push_back(std::move(d));
        } else {
            ++counters_.bufferFull;
        }
    }
}

void RelayRooms::flushRoomLists() {
    for (auto& [version, space] : spaces_) {
        if (!space.listDirty) continue;
        // Several changes between two flushes cost each lobby client one list, not one per change.
        space.listDirty = false;
        for (ClientId id : space.lobby) sendRoomList(id, space);
    }
}

void RelayRooms::sendRoomList(ClientId id, const Space& space) {
    wire::RoomList list;
    // Hidden rooms are skipped and do not count toward the cap, which keeps the first rooms by
    // name. Closed rooms are listed with their flag. The player count fits one byte because
    // maxPlayers does.
    for (const auto& [name, room] : space.rooms) {
        if (!room->visible) continue;
        if (list.rooms.size() >= wire::kMaxListedRooms) break;
        list.rooms.push_back(wire::RoomInfo{name, static_cast<std::uint8_t>(room->players.size()),
                                            room->maxPlayers, room->open});
    }
    send_(id, list);
}

void RelayRooms::markDirty(const std::string& version) { spaces_[version].listDirty = true; }

wire::PlayerInfo RelayRooms::info(const Player& p) const {
    auto it = clients_.find(p.client);
    return wire::PlayerInfo{p.id, it == clients_.end() ? std::string() : it->second.name};
}

const RelayRooms::Room* RelayRooms::lookup(const std::string& version,
                                           const std::string& name) const {
    auto s = spaces_.find(version);
    if (s == spaces_.end()) return nullptr;
    auto r = s->second.rooms.find(name);
    return r == s->second.rooms.end() ? nullptr : r->second;
}

// leave() removes empty rooms, so between requests the result is -1 or at least 1, never 0.
int RelayRooms::playerCount(const std::string& version, const std::string& room) const {
    const Room* r = lookup(version, room);
    return r ? static_cast<int>(r->players.size()) : -1;
}

std::vector<std::int32_t> RelayRooms::playerIds(const std::string& version,
                                                const std::string& room) const {
    std::vector<std::int32_t> ids;
    if (const Room* r = lookup(version, room))
        for (const Player& p : r->players) ids.push_back(p.id);
    return ids;
}

std::int32_t RelayRooms::masterId(const std::string& version, const std::string& room) const {
    const Room* r = lookup(version, room);
    return r ? r->masterId : -1;
}

// Compares rooms_ and clients_ in both directions: a player's client must point back to the same
// room and id, and the stage InRoom must go with a set room pointer. The names and lobby sets in
// spaces_ are not examined.
bool RelayRooms::consistent() const {
    for (const auto& [raw, room] : rooms_) {
        if (room->players.empty() || room->players.size() > room->maxPlayers) return false;
        bool masterFound = false;
        for (std::size_t i = 0; i < room->players.size(); ++i) {
            const Player& p = room->players[i];
            // nextId is one past the last id given out, so with nextId at 4 the valid ids are 1 to
            // 3.
            if (p.id <= 0 || p.id >= room->nextId) return false;
            for (std::size_t j = i + 1; j < room->players.size(); ++j)
                if (room->players[j].id == p.id) return false;
            masterFound = masterFound || p.id == room->masterId;
            auto c = clients_.find(p.client);
            if (c == clients_.end() || c->second.room != raw || c->second.playerId != p.id) return false;
        }
        if (!masterFound) return false;
    }
    for (const auto& [id, c] : clients_)
        if ((c.stage == Stage::InRoom) != (c.room != nullptr)) return false;
    return true;
}

}  // namespace eng

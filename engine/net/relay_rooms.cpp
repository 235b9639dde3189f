/*
 * Groups clients of the same version into rooms and relays their calls to one another. handle()
 * acts on a client's stage: Connected until its Hello, then Lobby, then InRoom and back. Each
 * version has its own Space, so clients of different versions never meet. rooms_ owns the rooms
 * while spaces and clients hold plain pointers to them, so a room may be destroyed only after its
 * last player has let go. Answers leave through send_ during the call, but room list changes
 * gather in the space until flushRoomLists(). With a directory_ set, names and open rooms are also
 * looked up across the other nodes.
 */
#include "engine/net/relay_rooms.h"

#include <algorithm>
#include <type_traits>

namespace eng {

using wire::FailedOp;
using wire::FailReason;

RelayRooms::RelayRooms(Limits limits, Send send, std::uint32_t seed)
    : limits_(limits), send_(std::move(send)), rng_(seed) {}

// Replaces an entry that already exists without running leave(), so an id still in use has to go
// through removeClient() first, or its old room would keep a player nobody stands behind.
void RelayRooms::addClient(ClientId client) { clients_[client] = Client{}; }

// leave() puts the client back to Stage::Lobby, so a client in a room passes through both
// branches. With toLobby false it is sent nothing, while the players who stay still hear
// PlayerLeft.
void RelayRooms::removeClient(ClientId client) {
    auto it = clients_.find(client);
    if (it == clients_.end()) return;
    Client& c = it->second;
    if (c.stage == Stage::InRoom) leave(client, c, false);
    if (c.stage == Stage::Lobby) {
        auto s = spaces_.find(c.version);
        if (s != spaces_.end()) leaveLobby(client, s->second);
    }
    // The version and stage are saved because erasing the entry ends the life of c. A client still
    // in Stage::Connected was never counted in a space, so it has no membership to release.
    std::string version = std::move(c.version);
    bool member = c.stage != Stage::Connected;
    clients_.erase(it);
    if (member) releaseMember(version);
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
    // Returns before the flag below is cleared, so a heartbeat between a failed random join and
    // the create that follows does not undo the matchmaking.
    if (std::holds_alternative<wire::Heartbeat>(message)) return Outcome::Handled;
    bool randomJoinFailed = c.randomJoinFailed;
    c.randomJoinFailed = false;  // only the request right after a failed random join counts
    bool handled = std::visit(
        [&](const auto& m) -> bool {
            using T = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<T, wire::SetName>) {
                setName(client, c, m);
            } else if constexpr (std::is_same_v<T, wire::JoinRandom>) {
                joinRandom(client, c);
            } else if constexpr (std::is_same_v<T, wire::CreateRoom>) {
                // Two clients whose random joins both failed would otherwise each open a room and
                // wait alone. If both then ask for an unnamed, open, visible room for 4, the first
                // creates it and the second enters that same room, with RoomJoined but no
                // RoomCreated.
                bool matchmaking = randomJoinFailed && m.name.empty() && m.open && m.visible && c.stage == Stage::Lobby;
                if (matchmaking) {
                    // Someone may have opened a room since the random join failed.
                    if (Room* room = openRoom(spaces_[c.version], m.maxPlayers)) {
                        enter(client, c, *room);
                        return true;
                    }
                }
                create(client, c, m, matchmaking);
            } else if constexpr (std::is_same_v<T, wire::JoinRoom>) {
                join(client, c, m);
            } else if constexpr (std::is_same_v<T, wire::LeaveRoom>) {
                if (c.stage != Stage::InRoom) return false;
                leave(client, c, true);
            } else if constexpr (std::is_same_v<T, wire::SetRoomOpen>) {
                // Only the master may open or close the room; the request of another player counts
                // as ignored. Setting the value it already has is handled but marks no list
                // change.
                if (c.stage != Stage::InRoom || c.playerId != c.room->masterId) return false;
                if (c.room->open != m.open) {
                    c.room->open = m.open;
                    changed(spaces_[c.version], *c.room);
                    updateOffer(*c.room);
                }
            } else if constexpr (std::is_same_v<T, wire::Call>) {
                if (c.stage != Stage::InRoom) return false;
                call(c, m);
            }
            return true;
        },
        message);
    if (!handled) {
        ++counters_.ignored;
        return Outcome::Ignored;
    }
    return Outcome::Handled;
}

// A version is refused for lack of space only when it would need a new Space; one already present
// admits further clients at the limit. The member count taken here covers time in rooms as well as
// in the lobby and is given back by removeClient(). Welcome goes out before the pace and the room
// list.
RelayRooms::Outcome RelayRooms::hello(ClientId id, Client& c, const wire::Hello& m) {
    if (c.stage != Stage::Connected) {
        ++counters_.ignored;
        return Outcome::Ignored;
    }
    if (m.protocol != wire::kProtocol) return Outcome::ProtocolMismatch;
    if (m.version.size() > limits_.maxVersionBytes ||
        (spaces_.count(m.version) == 0 && spaces_.size() >= limits_.maxVersions))
        return Outcome::BadVersion;
    c.stage = Stage::Lobby;
    c.version = m.version;
    c.askedName = c.name = m.name;
    c.wantsList = m.roomList;
    Space& space = spaces_[c.version];
    ++space.members;
    sendTo(id, wire::Welcome{limits_.heartbeatMs, limits_.maxMessage});
    if (limits_.pace.perSecond > 0) sendTo(id, limits_.pace);
    enterLobby(id, c, space);
    return Outcome::Handled;
}

// askedName keeps the plain wish, so a suffix given in one room is not carried into the next.
// Names may repeat in the lobby; only a room makes them unique. If "Ann" is taken there, the
// client becomes "Ann (2)".
void RelayRooms::setName(ClientId id, Client& c, const wire::SetName& m) {
    c.askedName = c.name = m.name;
    if (c.stage != Stage::InRoom) return;
    c.name = uniqueName(*c.room, m.name, id);
    wire::PlayerRenamed renamed{wire::PlayerInfo{c.playerId, c.name}};
    recipients_.clear();
    // The renamed client hears it too when its name got a suffix.
    for (const Player& p : c.room->players)
        if (p.client != id || c.name != m.name) recipients_.push_back(p.client);
    if (!recipients_.empty()) send_(recipients_.data(), recipients_.size(), renamed);
}

// Picks evenly among the listed rooms that are open and have a free seat, so a room that is not
// visible is never chosen. A maxPlayers of 0 accepts rooms of every size; 4 accepts only rooms
// made for exactly 4.
RelayRooms::Room* RelayRooms::openRoom(Space& space, int maxPlayers) {
    std::vector<Room*> candidates;
    for (auto& [name, room] : space.listed)
        if (room->open && room->players.size() < room->maxPlayers &&
            (maxPlayers == 0 || room->maxPlayers == maxPlayers))
            candidates.push_back(room);
    // The distribution below needs at least one candidate, since size() - 1 would wrap around on
    // an empty list.
    if (candidates.empty()) return nullptr;
    std::uniform_int_distribution<std::size_t> pick(0, candidates.size() - 1);
    return candidates[pick(rng_)];
}

void RelayRooms::joinRandom(ClientId id, Client& c) {
    if (c.stage != Stage::Lobby) {
        sendTo(id, wire::Failed{FailedOp::JoinRandom, FailReason::BadRequest});
        return;
    }
    Room* room = openRoom(spaces_[c.version], 0);
    if (room == nullptr) {
        remoteRandom(id, c);
        return;
    }
    enter(id, c, *room);
}

// Asks the directory once this node has no room to offer. A redirect changes nothing here: the
// client stays in the lobby until it is removed. Only the failure sets randomJoinFailed, which
// lets the client's next request count as matchmaking in handle().
void RelayRooms::remoteRandom(ClientId id, Client& c) {
    if (directory_ != nullptr) {
        if (auto remote = directory_->takeOpenRoom(c.version, 0, nullptr)) {
            sendTo(id, wire::Redirect{remote->address, remote->room, true});
            return;
        }
    }
    c.randomJoinFailed = true;
    sendTo(id, wire::Failed{FailedOp::JoinRandom, FailReason::NoOpenRoom});
}

// The counter moves on before each try and is not turned back when a room closes. If a player has
// already named a room "room-1", a fresh space without a directory skips it and gives "room-2".
std::string RelayRooms::freeName(Space& space) {
    std::string prefix = directory_ != nullptr ? directory_->namePrefix() : std::string("room-");
    std::string name;
    do {
        name = prefix + std::to_string(++space.nameCounter);
    } while (space.rooms.count(name) != 0);
    return name;
}

// Withdrawing is final for a room: offered is set only at creation, so a seat that frees up later
// does not offer it again. A room for 4 is withdrawn when its fourth player enters, when it is
// closed or when it empties. directory_ needs no check here because create() offers a room only
// with a directory present.
void RelayRooms::updateOffer(Room& room) {
    if (!room.offered) return;
    if (room.open && !room.players.empty() && room.players.size() < room.maxPlayers) return;
    room.offered = false;
    directory_->withdraw(room.version, room.name);
}

void RelayRooms::create(ClientId id, Client& c, const wire::CreateRoom& m, bool matchmaking) {
    if (c.stage != Stage::Lobby || m.maxPlayers == 0 || m.maxPlayers > wire::kMaxRoomPlayers) {
        sendTo(id, wire::Failed{FailedOp::Create, FailReason::BadRequest});
        return;
    }
    // Checked before a name is claimed or a room offered, so a refusal here leaves nothing in the
    // directory to undo.
    if (rooms_.size() >= limits_.maxRooms) {
        sendTo(id, wire::Failed{FailedOp::Create, FailReason::TooManyRooms});
        return;
    }
    Space& space = spaces_[c.version];
    std::string name = m.name;
    bool offer = false;
    if (name.empty()) {
        name = freeName(space);
        if (matchmaking && directory_ != nullptr) {
            // Looking for another node's open room and offering this one is
            // one atomic step, so two nodes never both offer.
            if (auto remote = directory_->takeOpenRoom(c.version, m.maxPlayers, &name)) {
                sendTo(id, wire::Redirect{remote->address, remote->room, true});
                return;
            }
            offer = true;
        }
        // Known lobby-wide, so that a join by this name from another node finds it.
        if (directory_ != nullptr) directory_->claimName(c.version, name);
    } else if (space.rooms.count(name) != 0 || (directory_ != nullptr && !directory_->claimName(c.version, name))) {
        sendTo(id, wire::Failed{FailedOp::Create, FailReason::NameTaken});
        return;
    }
    auto room = std::make_unique<Room>();
    room->name = name;
    room->version = c.version;
    room->maxPlayers = m.maxPlayers;
    room->open = m.open;
    room->visible = m.visible;
    room->offered = offer;
    // This pointer is the key in rooms_ and what the space and the clients refer to. The
    // unique_ptr keeps the Room at a fixed address however the containers move.
    Room* raw = room.get();
    rooms_.emplace(raw, std::move(room));
    space.rooms.emplace(name, raw);
    if (raw->visible) space.listed.emplace(name, raw);
    sendTo(id, wire::RoomCreated{name});
    // The room has no players until this call, which makes the creator its master. Nothing may
    // return between the emplace above and here, as only the last player's leave() removes a room.
    enter(id, c, *raw);
}

void RelayRooms::join(ClientId id, Client& c, const wire::JoinRoom& m) {
    if (c.stage != Stage::Lobby) {
        sendTo(id, wire::Failed{FailedOp::Join, FailReason::BadRequest});
        return;
    }
    Space& space = spaces_[c.version];
    auto it = space.rooms.find(m.name);
    if (m.orRandom) {
        // Sent here by another node's random join: this room, or any.
        Room* room = it != space.rooms.end() ? it->second : nullptr;
        // The room may have closed, filled or vanished while the client was on its way here. It
        // then gets another open room, and failing that may be redirected once more.
        if (room == nullptr || !room->open || !room->visible || room->players.size() >= room->maxPlayers)
            room = openRoom(space, 0);
        if (room != nullptr) enter(id, c, *room);
        else remoteRandom(id, c);
        return;
    }
    if (it == space.rooms.end()) {
        if (directory_ != nullptr) {
            if (auto remote = directory_->find(c.version, m.name)) {
                sendTo(id, wire::Redirect{remote->address, remote->room, false});
                return;
            }
        }
        sendTo(id, wire::Failed{FailedOp::Join, FailReason::NotFound});
        return;
    }
    // A join by name ignores visibility, so a hidden room can be entered by those who know its
    // name. A room that is both closed and full answers Closed.
    Room& room = *it->second;
    if (!room.open) {
        sendTo(id, wire::Failed{FailedOp::Join, FailReason::Closed});
        return;
    }
    if (room.players.size() >= room.maxPlayers) {
        sendTo(id, wire::Failed{FailedOp::Join, FailReason::Full});
        return;
    }
    enter(id, c, room);
}

// Finds a name that no other player in the room has, trying " (2)", " (3)" and so on. self is
// skipped, so a client may ask again for the name it already has. The search ends because the room
// holds finitely many names and each number gives a different one.
std::string RelayRooms::uniqueName(const Room& room, const std::string& asked, ClientId self) const {
    auto taken = [&](const std::string& name) {
        for (const Player& p : room.players) {
            if (p.client == self) continue;
            auto it = clients_.find(p.client);
            if (it != clients_.end() && it->second.name == name) return true;
        }
        return false;
    };
    if (!taken(asked)) return asked;
    for (std::size_t n = 2;; ++n) {
        std::string suffix = " (" + std::to_string(n) + ")";
        std::string base = asked;
        if (base.size() + suffix.size() > wire::kMaxNameBytes) {
            base.resize(wire::kMaxNameBytes - suffix.size());
            // Never cut a UTF-8 character in half.
            while (!base.empty() && (static_cast<unsigned char>(base.back()) & 0xC0) == 0x80) base.pop_back();
            // Once the continuation bytes are gone, their lead byte must go too, whether or not
            // the character was complete. A base ending in C3 A9 loses A9 above and C3 here; one
            // cut after C3 loses only C3.
            if (!base.empty() && (static_cast<unsigned char>(base.back()) & 0x80) != 0) base.pop_back();
        }
        if (!taken(base + suffix)) return base + suffix;
    }
}

// The order of steps matters. The name is settled before info() reads it for the announcement; the
// others are told before the newcomer joins the list, so it does not hear of itself; and
// RoomJoined is built afterwards, so it does include the newcomer. Buffered calls follow
// RoomJoined, in the order they were made.
void RelayRooms::enter(ClientId id, Client& c, Room& room) {
    Space& space = spaces_[c.version];
    leaveLobby(id, space);
    c.name = uniqueName(room, c.askedName, id);
    // Ids are not reused within a room: if 4 and 5 are present and 5 leaves, the next player gets
    // 6. A buffered call from a departed player thus never seems to come from a newcomer.
    Player me{id, room.nextId++};
    c.stage = Stage::InRoom;
    c.room = &room;
    c.playerId = me.id;
    if (room.players.empty()) room.masterId = me.id;

    recipients_.clear();
    for (const Player& p : room.players) recipients_.push_back(p.client);
    if (!recipients_.empty()) send_(recipients_.data(), recipients_.size(), wire::PlayerEntered{info(me)});
    room.players.push_back(me);

    wire::RoomJoined joined{room.name, room.maxPlayers, me.id, room.masterId, {}};
    for (const Player& p : room.players) joined.players.push_back(info(p));
    sendTo(id, joined);
    for (const wire::Delivered& d : room.buffered) {
        sendTo(id, d);
        ++counters_.relayed;
    }
    changed(space, room);
    updateOffer(room);
}

void RelayRooms::leave(ClientId id, Client& c, bool toLobby) {
    Room* room = c.room;
    auto& players = room->players;
    auto pos = std::find_if(players.begin(), players.end(), [&](const Player& p) { return p.client == id; });
    // Taken before the erase, the index then points at the player who followed. With ids 1, 2, 3
    // and master 2 leaving, index 1 of the remaining 1, 3 makes 3 the master. If master 3 leaves
    // instead, 2 % 2 is 0 and the role wraps round to 1.
    std::size_t index = static_cast<std::size_t>(pos - players.begin());
    std::int32_t leavingId = c.playerId;
    if (pos != players.end()) players.erase(pos);
    if (!players.empty() && room->masterId == leavingId)
        room->masterId = players[index % players.size()].id;  // the one that followed

    c.stage = Stage::Lobby;
    c.room = nullptr;
    c.playerId = 0;
    c.name = c.askedName;
    Space& space = spaces_[c.version];
    // Both calls read the room, so they come before it can be destroyed. The change is stored by
    // name, which lets flushRoomLists() report a room that no longer exists.
    changed(space, *room);
    updateOffer(*room);
    if (players.empty()) {
        if (directory_ != nullptr && !room->name.empty()) directory_->releaseName(room->version, room->name);
        space.rooms.erase(room->name);
        space.listed.erase(room->name);
        // Destroys the Room, so it comes last: the lines above still read its name and version.
        rooms_.erase(room);
    } else {
        recipients_.clear();
        for (const Player& p : players) recipients_.push_back(p.client);
        send_(recipients_.data(), recipients_.size(), wire::PlayerLeft{leavingId, room->masterId});
    }
    if (toLobby) {
        sendTo(id, wire::RoomLeft{});
        enterLobby(id, c, space);
    }
}

// Sends a call to the master or to everyone but the caller. A master that targets the master gets
// its own call back.
void RelayRooms::call(Client& c, const wire::Call& m) {
    Room& room = *c.room;
    wire::Delivered d{c.playerId, m.method, m.args};
    recipients_.clear();
    for (const Player& p : room.players) {
        bool wanted = m.target == wire::Target::Master ? p.id == room.masterId : p.id != c.playerId;
        if (wanted) recipients_.push_back(p.client);
    }
    if (!recipients_.empty()) {
        send_(recipients_.data(), recipients_.size(), d);
        counters_.relayed += recipients_.size();
    }
    if (m.target == wire::Target::OthersBuffered) {
        // The encoded size counts against the byte limit. With 950 of 1000 bytes used, a call of
        // 60 has already reached the players present but is not kept for later ones. Nothing
        // lowers the total while the room lives.
        std::size_t bytes = wire::encode(wire::ServerMessage{d}).size();
        if (room.buffered.size() < limits_.maxBufferedCalls && room.bufferedBytes + bytes <= limits_.maxBufferedBytes) {
            room.bufferedBytes += bytes;
            room.buffered.push_back(std::move(d));
        } else {
            ++counters_.bufferFull;
        }
    }
}

// Works out who should get a call without sending, buffering or counting it. The result is the
// shared recipients_ list, good only until another method refills it. Null means the client is in
// no room, and sender is then left untouched; a player alone in a room gets an empty list for a
// call to the others.
const std::vector<RelayRooms::ClientId>* RelayRooms::callRecipients(ClientId client, wire::Target target,
                                                                    std::int32_t& sender) {
    auto it = clients_.find(client);
    if (it == clients_.end() || it->second.stage != Stage::InRoom) {
        ++counters_.ignored;
        return nullptr;
    }
    const Client& c = it->second;
    const Room& room = *c.room;
    sender = c.playerId;
    recipients_.clear();
    for (const Player& p : room.players) {
        bool wanted = target == wire::Target::Master ? p.id == room.masterId : p.id != c.playerId;
        if (wanted) recipients_.push_back(p.client);
    }
    return &recipients_;
}

// A new watcher gets the whole list at once and changes from then on. A change still pending may
// repeat what the list showed, which does no harm because it carries the room's full state.
void RelayRooms::enterLobby(ClientId id, Client& c, Space& space) {
    if (!c.wantsList) return;
    space.watchers.insert(id);
    sendRoomList(id, space);
}

void RelayRooms::leaveLobby(ClientId id, Space& space) { space.watchers.erase(id); }

// Keyed by name, so several changes to one room before the next flush become a single entry.
void RelayRooms::changed(Space& space, const Room& room) {
    if (room.visible) space.changes[room.name] = true;
}

// The space goes with its last member once no room is left in it, which frees a place under
// maxVersions.
void RelayRooms::releaseMember(const std::string& version) {
    auto s = spaces_.find(version);
    if (s == spaces_.end()) return;
    if (s->second.members > 0) --s->second.members;
    if (s->second.members == 0 && s->second.rooms.empty()) spaces_.erase(s);
}

void RelayRooms::flushRoomLists() {
    for (auto& [version, space] : spaces_) {
        if (space.changes.empty()) continue;
        // Without watchers the changes can be dropped, since whoever comes later starts from a
        // full list.
        if (space.watchers.empty()) {
            space.changes.clear();
            continue;
        }
        recipients_.assign(space.watchers.begin(), space.watchers.end());
        wire::RoomListChanged delta;
        auto flush = [&] {
            send_(recipients_.data(), recipients_.size(), delta);
            delta.changed.clear();
            delta.removed.clear();
        };
        // The state is read now, not when the change was noted. A room that opened and closed
        // since the last flush is therefore reported as removed, even to watchers who never saw
        // it.
        for (const auto& [name, unused] : space.changes) {
            auto it = space.listed.find(name);
            if (it == space.listed.end()) {
                delta.removed.push_back(name);
            } else {
                const Room& r = *it->second;
                delta.changed.push_back(
                    wire::RoomInfo{name, static_cast<std::uint8_t>(r.players.size()), r.maxPlayers, r.open});
            }
            // Splits a long delta, so that neither list in a message exceeds kMaxListedRooms.
            if (delta.changed.size() >= wire::kMaxListedRooms || delta.removed.size() >= wire::kMaxListedRooms) flush();
        }
        if (!delta.changed.empty() || !delta.removed.empty()) flush();
        space.changes.clear();
    }
}

// Stops at kMaxListedRooms; rooms beyond it are left out until they change.
void RelayRooms::sendRoomList(ClientId id, const Space& space) {
    wire::RoomList list;
    for (const auto& [name, room] : space.listed) {
        if (list.rooms.size() >= wire::kMaxListedRooms) break;
        list.rooms.push_back(
            wire::RoomInfo{name, static_cast<std::uint8_t>(room->players.size()), room->maxPlayers, room->open});
    }
    sendTo(id, list);
}

wire::PlayerInfo RelayRooms::info(const Player& p) const {
    auto it = clients_.find(p.client);
    return wire::PlayerInfo{p.id, it == clients_.end() ? std::string() : it->second.name};
}

const RelayRooms::Room* RelayRooms::lookup(const std::string& version, const std::string& name) const {
    auto s = spaces_.find(version);
    if (s == spaces_.end()) return nullptr;
    auto r = s->second.rooms.find(name);
    return r == s->second.rooms.end() ? nullptr : r->second;
}

// Returns -1 for an unknown version or room, which keeps it apart from a count.
int RelayRooms::playerCount(const std::string& version, const std::string& room) const {
    const Room* r = lookup(version, room);
    return r ? static_cast<int>(r->players.size()) : -1;
}

std::int32_t RelayRooms::masterId(const std::string& version, const std::string& room) const {
    const Room* r = lookup(version, room);
    return r ? r->masterId : -1;
}

// Checks the rules that hold between calls, not in the middle of one: no empty or overfull room, a
// master among the players, unique ids and names, and clients that point back to their room. It
// compares players pairwise and walks all the state.
bool RelayRooms::consistent() const {
    for (const auto& [raw, room] : rooms_) {
        if (room->players.empty() || room->players.size() > room->maxPlayers) return false;
        bool masterFound = false;
        for (std::size_t i = 0; i < room->players.size(); ++i) {
            const Player& p = room->players[i];
            if (p.id <= 0 || p.id >= room->nextId) return false;
            for (std::size_t j = i + 1; j < room->players.size(); ++j)
                if (room->players[j].id == p.id) return false;
            masterFound = masterFound || p.id == room->masterId;
            auto c = clients_.find(p.client);
            if (c == clients_.end() || c->second.room != raw || c->second.playerId != p.id) return false;
            for (std::size_t j = i + 1; j < room->players.size(); ++j) {
                auto other = clients_.find(room->players[j].client);
                if (other != clients_.end() && other->second.name == c->second.name) return false;
            }
        }
        if (!masterFound) return false;
    }
    for (const auto& [id, c] : clients_)
        if ((c.stage == Stage::InRoom) != (c.room != nullptr)) return false;
    for (const auto& [version, space] : spaces_) {
        if (space.members == 0 && space.rooms.empty()) return false;  // should have been dropped
        for (const auto& [name, room] : space.listed)
            if (!room->visible || space.rooms.count(name) == 0) return false;
    }
    return true;
}

}  // namespace eng

#pragma once
// The relay's lobby and rooms, free of any transport: the relay server drives
// it from ENet, the in-process fake relay from direct calls, so both follow
// exactly the same rules.
//
// Rules:
// - A client is "connected" until its Hello arrives, then it is in the lobby
//   of its version string. Clients of different versions never see each
//   other's rooms. A version string longer than `maxVersionBytes`, or a new
//   one while `maxVersions` are in use, is refused (BadVersion). A version
//   with no client left is forgotten.
// - Room names are unique per version; an empty name on create makes the
//   server choose one ("room-<n>").
// - Matchmaking is atomic: a nameless, open, visible room created right
//   after the same client's random join failed is only made when there is
//   still no room that a random join would take; otherwise the client is
//   seated there (JoinedRoom without RoomCreated). Two players who press
//   together therefore meet instead of waiting in two rooms.
// - Random joins only take open, visible rooms with a free seat.
// - Player ids are positive, unique in their room and never reused in it.
//   Display names are unique in a room: a taken name gets " (2)", " (3)", ...
// - The first player of a room is its master; when the master leaves, the
//   player that followed it in the list (join order, wrapping) takes over.
//   Only the master opens or closes its room.
// - Every request is handled completely before the next one, so joining is
//   atomic: a room never holds more than its maximum.
// - A call with target OthersBuffered is also kept (up to per-room limits of
//   count and bytes, so one client cannot pile up memory) and handed, in
//   order, to every player who joins later.
// - An empty room is removed.
// - With a RoomDirectory, several nodes share one lobby: a random join that
//   finds nothing here takes an open room of another node (the client is
//   redirected there), the nameless room after a failed random join is
//   offered to the other nodes in the same atomic step that looks for
//   theirs, room names are claimed lobby-wide, and a join by a name that
//   lives on another node is redirected there.
// - Room lists go only to lobby clients that asked for them (Hello): the
//   visible rooms once on entering the lobby, then at each flushRoomLists()
//   only the rooms that changed since, however often they changed.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/net/relay_wire.h"

namespace eng {

// The rooms of the other nodes that share this lobby (see relay/directory.h).
class RoomDirectory {
public:
    struct Remote {
        std::string address;  // "host:port" of the node
        std::string room;
    };
    virtual ~RoomDirectory() = default;
    // Takes a joinable room of another node for a random join (maxPlayers 0:
    // any size). With `offer`, atomically offers that room of this node
    // instead when there is none.
    virtual std::optional<Remote> takeOpenRoom(const std::string& version, int maxPlayers,
                                               const std::string* offer) = 0;
    // The offered room can no longer be joined (full, closed or gone).
    virtual void withdraw(const std::string& version, const std::string& room) = 0;
    // Claims a room name lobby-wide; false when a live node has it.
    virtual bool claimName(const std::string& version, const std::string& room) = 0;
    virtual void releaseName(const std::string& version, const std::string& room) = 0;
    // Where a named room of another live node is.
    virtual std::optional<Remote> find(const std::string& version, const std::string& room) = 0;
    // Prefix of the names this node gives rooms, unique in the lobby.
    virtual std::string namePrefix() const = 0;
};

class RelayRooms {
public:
    using ClientId = std::uint32_t;
    // Receives every message the rooms send: one message for `count`
    // clients (a call's recipients share it).
    using Send = std::function<void(const ClientId* to, std::size_t count, const wire::ServerMessage& message)>;

    struct Limits {
        std::size_t maxRooms = 10000;
        std::size_t maxBufferedCalls = 256;        // per room; later buffered calls are only relayed
        std::size_t maxBufferedBytes = 64 * 1024;  // per room, counted as encoded
        std::uint32_t heartbeatMs = 10000;         // told to clients in Welcome
        std::uint32_t maxMessage = 4096;           // told to clients in Welcome
        wire::Pace pace;                           // told to clients after Welcome; 0 = no limit
        std::size_t maxVersions = 64;              // version strings in use at once
        std::size_t maxVersionBytes = 32;
    };

    // What became of a handled message.
    enum class Outcome {
        Handled,
        Ignored,           // not allowed in the client's state (e.g. a call outside a room)
        ProtocolMismatch,  // Hello with another protocol number: drop the client
        BadVersion,        // Hello with a refused version string: drop the client
    };

    struct Counters {
        std::uint64_t relayed = 0;     // call deliveries handed to Send
        std::uint64_t bufferFull = 0;  // buffered calls not kept because the buffer was full
        std::uint64_t ignored = 0;
    };

    RelayRooms(Limits limits, Send send, std::uint32_t seed = 1);
    // Shares the lobby with other nodes; null = this node is the whole lobby.
    // The directory must outlive the rooms.
    void setDirectory(RoomDirectory* directory) { directory_ = directory; }

    void addClient(ClientId client);
    void removeClient(ClientId client);  // leaves its room first
    Outcome handle(ClientId client, const wire::ClientMessage& message);
    // The relay's fast path for a call that is not kept for later joiners:
    // who receives it and the sender's id, or null when the client is in no
    // room (the call is then ignored and counted). The list stays valid until
    // the next call into the rooms. The caller sends the delivery and counts
    // it with countRelayed().
    const std::vector<ClientId>* callRecipients(ClientId client, wire::Target target, std::int32_t& sender);
    void countRelayed(std::size_t n) { counters_.relayed += n; }

    // Sends the current room list to lobby clients of every version whose list
    // changed since the last flush.
    void flushRoomLists();

    std::size_t clientCount() const { return clients_.size(); }
    std::size_t roomCount() const { return rooms_.size(); }
    std::size_t versionCount() const { return spaces_.size(); }
    const Counters& counters() const { return counters_; }

    // Inspection for tests and diagnostics; -1 / empty when unknown.
    int playerCount(const std::string& version, const std::string& room) const;
    std::int32_t masterId(const std::string& version, const std::string& room) const;
    // Every room within its size, with unique ids and a present master, and
    // every client where its room says it is (tests and fuzzing).
    bool consistent() const;

private:
    struct Player {
        ClientId client;
        std::int32_t id;
    };
    struct Room {
        std::string name;
        std::string version;
        std::uint8_t maxPlayers = 2;
        bool open = true;
        bool visible = true;
        bool offered = false;  // offered to the other nodes for random joins
        std::int32_t nextId = 1;
        std::int32_t masterId = 0;
        std::vector<Player> players;  // join order
        std::deque<wire::Delivered> buffered;
        std::size_t bufferedBytes = 0;
    };
    enum class Stage { Connected, Lobby, InRoom };
    struct Client {
        Stage stage = Stage::Connected;
        std::string version;
        std::string name;       // as shown in its room (unique there)
        std::string askedName;  // as the client set it
        Room* room = nullptr;
        std::int32_t playerId = 0;
        bool wantsList = true;
        bool randomJoinFailed = false;  // its last request was a failed random join
    };
    struct Space {                              // everything of one version string
        std::map<std::string, Room*> rooms;     // by name
        std::map<std::string, Room*> listed;    // the visible ones
        std::size_t members = 0;                // clients of this version, anywhere
        std::unordered_set<ClientId> watchers;  // lobby clients that asked for lists
        std::map<std::string, bool> changes;    // listed rooms changed since the last flush
        std::uint64_t nameCounter = 0;
    };

    Outcome hello(ClientId id, Client& c, const wire::Hello& m);
    void setName(ClientId id, Client& c, const wire::SetName& m);
    void joinRandom(ClientId id, Client& c);
    void create(ClientId id, Client& c, const wire::CreateRoom& m, bool matchmaking);
    void remoteRandom(ClientId id, Client& c);
    std::string freeName(Space& space);
    void updateOffer(Room& room);
    void join(ClientId id, Client& c, const wire::JoinRoom& m);
    void leave(ClientId id, Client& c, bool toLobby);
    void call(Client& c, const wire::Call& m);

    void enter(ClientId id, Client& c, Room& room);
    void enterLobby(ClientId id, Client& c, Space& space);
    void leaveLobby(ClientId id, Space& space);
    void sendRoomList(ClientId id, const Space& space);
    wire::PlayerInfo info(const Player& p) const;
    std::string uniqueName(const Room& room, const std::string& asked, ClientId self) const;
    Room* openRoom(Space& space, int maxPlayers);  // one a random join may take, or null
    void changed(Space& space, const Room& room);
    void releaseMember(const std::string& version);  // forgets an unused space
    void sendTo(ClientId id, const wire::ServerMessage& message) { send_(&id, 1, message); }
    const Room* lookup(const std::string& version, const std::string& name) const;

    Limits limits_;
    Send send_;
    std::mt19937 rng_;
    std::unordered_map<ClientId, Client> clients_;
    std::unordered_map<std::string, Space> spaces_;
    std::unordered_map<Room*, std::unique_ptr<Room>> rooms_;
    Counters counters_;
    RoomDirectory* directory_ = nullptr;
    std::vector<ClientId> recipients_;  // reused by call()
};

}  // namespace eng

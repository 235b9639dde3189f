#pragma once
// The relay's lobby and rooms, free of any transport: the relay server drives
// it from ENet, the in-process fake relay from direct calls, so both follow
// exactly the same rules.
//
// Rules:
// - A client is "connected" until its Hello arrives, then it is in the lobby
//   of its version string. Clients of different versions never see each
//   other's rooms.
// - Room names are unique per version; an empty name on create makes the
//   server choose one ("room-<n>").
// - Player ids are positive, unique in their room and never reused in it.
// - The first player of a room is its master; when the master leaves, the
//   player that followed it in the list (join order, wrapping) takes over.
// - Every request is handled completely before the next one, so joining is
//   atomic: a room never holds more than its maximum.
// - A call with target OthersBuffered is also kept (up to per-room limits of
//   count and bytes, so one client cannot pile up memory) and handed, in
//   order, to every player who joins later.
// - An empty room is removed.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/net/relay_wire.h"

namespace eng {

class RelayRooms {
public:
    using ClientId = std::uint32_t;
    // Receives every message the rooms want to send to a client.
    using Send = std::function<void(ClientId to, const wire::ServerMessage& message)>;

    struct Limits {
        std::size_t maxRooms = 10000;
        std::size_t maxBufferedCalls = 256;  // per room; later buffered calls are only relayed
        std::size_t maxBufferedBytes = 64 * 1024;  // per room, counted as encoded
        std::uint32_t heartbeatMs = 10000;    // told to clients in Welcome
        std::uint32_t maxMessage = 4096;      // told to clients in Welcome
    };

    // What became of a handled message.
    enum class Outcome {
        Handled,
        Ignored,           // not allowed in the client's state (e.g. a call outside a room)
        ProtocolMismatch,  // Hello with another protocol number: drop the client
    };

    struct Counters {
        std::uint64_t relayed = 0;       // call deliveries handed to Send
        std::uint64_t bufferFull = 0;    // buffered calls not kept because the buffer was full
        std::uint64_t ignored = 0;
    };

    RelayRooms(Limits limits, Send send, std::uint32_t seed = 1);

    void addClient(ClientId client);
    void removeClient(ClientId client);  // leaves its room first
    Outcome handle(ClientId client, const wire::ClientMessage& message);

    // Sends the current room list to lobby clients of every version whose list
    // changed since the last flush.
    void flushRoomLists();

    std::size_t clientCount() const { return clients_.size(); }
    std::size_t roomCount() const { return rooms_.size(); }
    const Counters& counters() const { return counters_; }

    // Inspection for tests and diagnostics; -1 / empty when unknown.
    int playerCount(const std::string& version, const std::string& room) const;
    std::vector<std::int32_t> playerIds(const std::string& version, const std::string& room) const;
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
        std::int32_t nextId = 1;
        std::int32_t masterId = 0;
        std::vector<Player> players;      // join order
        std::deque<wire::Delivered> buffered;
        std::size_t bufferedBytes = 0;
    };
    enum class Stage { Connected, Lobby, InRoom };
    struct Client {
        Stage stage = Stage::Connected;
        std::string version;
        std::string name;
        Room* room = nullptr;
        std::int32_t playerId = 0;
    };
    struct Space {  // everything of one version string
        std::map<std::string, Room*> rooms;  // by name
        std::unordered_set<ClientId> lobby;
        std::uint64_t nameCounter = 0;
        bool listDirty = false;
    };

    Outcome hello(ClientId id, Client& c, const wire::Hello& m);
    void setName(ClientId id, Client& c, const wire::SetName& m);
    void joinRandom(ClientId id, Client& c);
    void create(ClientId id, Client& c, const wire::CreateRoom& m);
    void join(ClientId id, Client& c, const wire::JoinRoom& m);
    void leave(ClientId id, Client& c, bool toLobby);
    void call(Client& c, const wire::Call& m);

    void enter(ClientId id, Client& c, Room& room);
    void sendRoomList(ClientId id, const Space& space);
    wire::PlayerInfo info(const Player& p) const;
    void markDirty(const std::string& version);
    const Room* lookup(const std::string& version, const std::string& name) const;

    Limits limits_;
    Send send_;
    std::mt19937 rng_;
    std::unordered_map<ClientId, Client> clients_;
    std::unordered_map<std::string, Space> spaces_;
    std::unordered_map<Room*, std::unique_ptr<Room>> rooms_;
    Counters counters_;
};

}  // namespace eng

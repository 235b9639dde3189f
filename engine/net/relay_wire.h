#pragma once
// Wire format between relay clients and the relay server.
//
// One ENet packet carries one message. A message is a type byte followed by
// its fields; integers are little-endian, texts are a u16 byte count plus the
// bytes, lists are a u16 count plus the entries. Decoding checks every length
// against the bytes that remain and every value against its range, rejects
// trailing bytes, and never reads past the buffer: a packet either decodes
// completely or not at all.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace eng::wire {

// Bumped whenever the layout below changes; the server refuses other values.
constexpr std::uint8_t kProtocol = 2;

// Decoder bounds. They hold for every server; a server may set a smaller
// overall message size on top.
constexpr std::size_t kMaxNameBytes = 64;  // version, display, room and method names
constexpr std::size_t kMaxArgs = 32;       // positional arguments of one call
constexpr std::size_t kMaxTextArgBytes = 65535;
constexpr std::size_t kMaxRoomPlayers = 64;   // largest room a client may ask for
constexpr std::size_t kMaxListedRooms = 256;  // entries of one room-list message

// Who receives a remote call.
enum class Target : std::uint8_t {
    Others = 0,          // every other player of the room
    OthersBuffered = 1,  // the same, and kept for players who join later
    Master = 2,          // the room's master (even when that is the sender)
};

// How a message travels on its connection (the transport's own matter: the
// bytes are the same either way, so peers that only ever send Reliable read
// both).
// - Reliable: the transport acknowledges it and sends it again until it is.
// - ConfirmedByGame: the game answers it with its own receipt and sends it
//   again until that comes (online/rpc_turn_based_controller.h), so the
//   transport sends it once, with no acknowledgement of its own. It stays in
//   order behind the reliable messages sent before it; a late one that a
//   newer one overtook is dropped, the game's repeat replaces it. The relay
//   forwards a call the way it came.
enum class Delivery : std::uint8_t { Reliable, ConfirmedByGame };

// A positional argument of a remote call: a 32-bit integer or a text.
using Arg = std::variant<std::int32_t, std::string>;

// Why a request was refused.
enum class FailReason : std::uint8_t {
    NoOpenRoom = 0,    // join random: nothing to join
    NotFound = 1,      // join by name: no such room for this version
    Full = 2,          // join by name: no free seat
    Closed = 3,        // join by name: the room is closed
    NameTaken = 4,     // create: a room of this name exists
    TooManyRooms = 5,  // create: the server's room limit is reached
    BadRequest = 6,    // invalid parameters, or not allowed in the current state
};

// Which request failed.
enum class FailedOp : std::uint8_t { JoinRandom = 0, Join = 1, Create = 2 };

// Reason codes carried by the ENet disconnect of the server.
enum class DisconnectReason : std::uint32_t {
    None = 0,
    ServerFull = 1,
    TimedOut = 2,
    ProtocolMismatch = 3,
    Shutdown = 4,
    Flooding = 5,            // kept sending well over its message rate
    SlowReader = 6,          // did not take its messages; its queue hit the cap
    BadVersion = 7,          // version string refused (too long, or too many versions in use)
    TooManyFromAddress = 8,  // its IP address already has as many clients as one may
};
const char* disconnectReasonName(std::uint32_t reason);

// ---- client to server -------------------------------------------------------

struct Hello {  // first message after the connection is up
    std::uint8_t protocol = kProtocol;
    std::string version;   // only clients of the same version meet
    std::string name;      // display name
    bool roomList = true;  // wants the lobby's room list and its changes
    bool operator==(const Hello&) const = default;
};
struct SetName {
    std::string name;
    bool operator==(const SetName&) const = default;
};
struct JoinRandom {
    bool operator==(const JoinRandom&) const = default;
};
struct CreateRoom {
    std::string name;  // "" lets the server choose one
    std::uint8_t maxPlayers = 2;
    bool open = true;
    bool visible = true;
    bool operator==(const CreateRoom&) const = default;
};
struct JoinRoom {
    std::string name;
    // Sent after a redirect from a random join: when the room can no longer
    // be joined, the server treats the request as a random join.
    bool orRandom = false;
    bool operator==(const JoinRoom&) const = default;
};
struct LeaveRoom {
    bool operator==(const LeaveRoom&) const = default;
};
struct SetRoomOpen {
    bool open = false;
    bool operator==(const SetRoomOpen&) const = default;
};
struct Call {  // the sender is never part of it: the server stamps it
    Target target = Target::Others;
    std::string method;
    std::vector<Arg> args;
    bool operator==(const Call&) const = default;
};
struct Heartbeat {  // keeps a quiet client from timing out
    bool operator==(const Heartbeat&) const = default;
};

using ClientMessage =
    std::variant<Hello, SetName, JoinRandom, CreateRoom, JoinRoom, LeaveRoom, SetRoomOpen, Call, Heartbeat>;

// ---- server to client -------------------------------------------------------

struct Welcome {                    // answer to Hello; the client is in its version's lobby
    std::uint32_t heartbeatMs = 0;  // send something at least this often
    std::uint32_t maxMessage = 0;   // largest packet the server accepts
    bool operator==(const Welcome&) const = default;
};
struct RoomInfo {
    std::string name;
    std::uint8_t players = 0;
    std::uint8_t maxPlayers = 0;
    bool open = true;
    bool operator==(const RoomInfo&) const = default;
};
struct RoomList {  // visible rooms of the lobby, at most kMaxListedRooms
    std::vector<RoomInfo> rooms;
    bool operator==(const RoomList&) const = default;
};
struct RoomListChanged {               // what changed in the lobby since the last list or change
    std::vector<RoomInfo> changed;     // new rooms and rooms whose seats or state changed
    std::vector<std::string> removed;  // rooms that are gone
    bool operator==(const RoomListChanged&) const = default;
};
struct PlayerInfo {
    std::int32_t id = 0;
    std::string name;
    bool operator==(const PlayerInfo&) const = default;
};
struct RoomCreated {
    std::string name;
    bool operator==(const RoomCreated&) const = default;
};
struct RoomJoined {  // the whole room picture, players in join order
    std::string name;
    std::uint8_t maxPlayers = 0;
    std::int32_t localId = 0;
    std::int32_t masterId = 0;
    std::vector<PlayerInfo> players;
    bool operator==(const RoomJoined&) const = default;
};
struct Failed {
    FailedOp op = FailedOp::Join;
    FailReason reason = FailReason::BadRequest;
    bool operator==(const Failed&) const = default;
};
struct PlayerEntered {
    PlayerInfo player;
    bool operator==(const PlayerEntered&) const = default;
};
struct PlayerLeft {  // masterId is the master after the departure
    std::int32_t id = 0;
    std::int32_t masterId = 0;
    bool operator==(const PlayerLeft&) const = default;
};
struct PlayerRenamed {
    PlayerInfo player;
    bool operator==(const PlayerRenamed&) const = default;
};
struct RoomLeft {  // answer to LeaveRoom; the client is back in the lobby
    bool operator==(const RoomLeft&) const = default;
};
struct Delivered {  // a remote call, stamped with its sender by the server
    std::int32_t sender = 0;
    std::string method;
    std::vector<Arg> args;
    bool operator==(const Delivered&) const = default;
};

struct Redirect {         // the room to join is on another node of this lobby
    std::string address;  // "host:port" of that node
    std::string room;
    bool orRandom = false;  // came from a random join (see JoinRoom)
    bool operator==(const Redirect&) const = default;
};

// Sent right after Welcome by a server that limits how fast a client may
// send: a client that keeps under it is never dropped for flooding. Clients
// that do not know the message drop it as malformed and go on.
struct Pace {
    std::uint32_t perSecond = 0;  // messages a client may send per second, on average
    std::uint32_t burst = 0;      // and at most at once
    bool operator==(const Pace&) const = default;
};

using ServerMessage = std::variant<Welcome, RoomList, RoomCreated, RoomJoined, Failed, PlayerEntered, PlayerLeft,
                                   PlayerRenamed, RoomLeft, Delivered, RoomListChanged, Redirect, Pace>;

// Encoders produce exactly the bytes the matching decoder accepts.
std::vector<std::uint8_t> encode(const ClientMessage& message);
std::vector<std::uint8_t> encode(const ServerMessage& message);

std::optional<ClientMessage> decodeClient(const std::uint8_t* data, std::size_t size);

// The relay's fast path for remote calls, without building strings: the
// target of a packet that decodes as a Call (nothing otherwise), and the
// Delivered bytes for it, which are the Call's bytes after its target behind
// a header of kDeliveredHeaderBytes.
std::optional<Target> peekCall(const std::uint8_t* data, std::size_t size);
constexpr std::size_t kCallHeaderBytes = 2;       // type, target
constexpr std::size_t kDeliveredHeaderBytes = 5;  // type, sender
void writeDeliveredHeader(std::uint8_t* out, std::int32_t sender);
std::optional<ServerMessage> decodeServer(const std::uint8_t* data, std::size_t size);
inline std::optional<ClientMessage> decodeClient(const std::vector<std::uint8_t>& bytes) {
    return decodeClient(bytes.data(), bytes.size());
}
inline std::optional<ServerMessage> decodeServer(const std::vector<std::uint8_t>& bytes) {
    return decodeServer(bytes.data(), bytes.size());
}

}  // namespace eng::wire

// What the relay's fuzz target gives the one replay driver
// (base/fuzz_replay_main.cpp): the bytes its packets are made of, its longest
// input, and seed inputs made from the wire types.
#include <string>
#include <utility>
#include <vector>

#include "base/fuzz_target.h"
#include "engine/net/relay_wire.h"
#include "relay/fuzz/fuzz_parser.h"

namespace wire = eng::wire;
using Bytes = std::vector<std::uint8_t>;

// The frame header's client numbers, lengths at their edges, and the letters
// of the message and call names.
const char* fuzzAlphabet() { return "\x01\x02\x03\x7f\x80\x81\xfe\xff@ GameMessageReceiptMOVETURNORDER0123456789:,"; }
// A session is one input, so all its frames together share these 8192 bytes.
std::size_t fuzzMaxInput() { return 8192; }

// One example of every message, plus sessions that reach rooms and calls.
std::vector<std::pair<std::string, Bytes>> fuzzSeeds() {
    std::vector<std::pair<std::string, Bytes>> out;
    // The parameter type turns each bare struct into a ClientMessage before encode sees it. The
    // sessions below call encode directly and so have to wrap theirs by hand.
    auto client = [&](const std::string& name, const wire::ClientMessage& m) {
        out.emplace_back(name, wire::encode(m));
    };
    auto server = [&](const std::string& name, const wire::ServerMessage& m) {
        out.emplace_back(name, wire::encode(m));
    };
    client("c-hello", wire::Hello{wire::kProtocol, "1.0", "Ann"});
    client("c-setname", wire::SetName{"Bob"});
    client("c-joinrandom", wire::JoinRandom{});
    client("c-create", wire::CreateRoom{"table", 2, true, true});
    client("c-join", wire::JoinRoom{"table"});
    client("c-leave", wire::LeaveRoom{});
    client("c-setopen", wire::SetRoomOpen{false});
    // Mixes string and integer arguments. The server decodes an OthersBuffered call in full and
    // hands it to the rooms, while calls to other targets are relayed by their bytes.
    client("c-call",
           wire::Call{wire::Target::OthersBuffered, "GameMessage", {std::string("MOVE"), std::string("60399"), 7}});
    client("c-heartbeat", wire::Heartbeat{});
    // Spells out the last field, which c-hello leaves at its default; c-join-or-random does the
    // same for c-join.
    client("c-hello-quiet", wire::Hello{wire::kProtocol, "1.0", "Ann", false});
    client("c-join-or-random", wire::JoinRoom{"room-3", true});
    server("s-welcome", wire::Welcome{10000, 4096});
    server("s-roomlist", wire::RoomList{{{"table", 1, 2, true}, {"room-2", 2, 2, false}}});
    server("s-created", wire::RoomCreated{"room-1"});
    server("s-joined", wire::RoomJoined{"room-1", 2, 2, 1, {{1, "Ann"}, {2, "Bob"}}});
    server("s-failed", wire::Failed{wire::FailedOp::JoinRandom, wire::FailReason::NoOpenRoom});
    server("s-entered", wire::PlayerEntered{{2, "Bob"}});
    server("s-left", wire::PlayerLeft{1, 2});
    server("s-renamed", wire::PlayerRenamed{{2, "Robert"}});
    server("s-roomleft", wire::RoomLeft{});
    server("s-delivered", wire::Delivered{2, "ReceiptGameMessage", {12, 5}});
    // Two lists of different element types in one message: whole room entries, then bare names.
    server("s-listchanged", wire::RoomListChanged{{{"table", 2, 2, false}}, {"room-2"}});
    server("s-redirect", wire::Redirect{"127.0.0.1:27016", "room-x1-3", true});

    using relay::fuzz::appendFrame;
    // Frames run in order, each under its client's number. Clients 0, 1 and 2 all say hello before
    // the first room request.
    Bytes session;
    appendFrame(session, 0, wire::encode(wire::ClientMessage{wire::Hello{wire::kProtocol, "1.0", "Ann"}}));
    appendFrame(session, 1, wire::encode(wire::ClientMessage{wire::Hello{wire::kProtocol, "1.0", "Bob"}}));
    appendFrame(session, 2, wire::encode(wire::ClientMessage{wire::Hello{wire::kProtocol, "1.0", "Cid"}}));
    // Comes before any CreateRoom frame, so this session has made no room to join yet; client 1
    // sends the same request once there is one.
    appendFrame(session, 0, wire::encode(wire::ClientMessage{wire::JoinRandom{}}));
    appendFrame(session, 0, wire::encode(wire::ClientMessage{wire::CreateRoom{"", 2, true, true}}));
    appendFrame(session, 1, wire::encode(wire::ClientMessage{wire::JoinRandom{}}));
    // Asks by name where client 1 took any room. The room was created with 2, and client 2 is the
    // third to want in.
    appendFrame(session, 2, wire::encode(wire::ClientMessage{wire::JoinRoom{"room-1"}}));
    appendFrame(
        session, 0,
        wire::encode(wire::ClientMessage{wire::Call{
            wire::Target::OthersBuffered, "GameMessage", {std::string("TURNORDER"), std::string("1:1,2"), 1}}}));
    appendFrame(session, 1,
                wire::encode(wire::ClientMessage{wire::Call{wire::Target::Master, "ReceiptGameMessage", {1, 2}}}));
    // 0x80 is client number 0 with the top bit set, and the frame carries no packet bytes. No
    // later frame here comes from client 0.
    appendFrame(session, 0x80, {});  // the master goes
    // Has to stay behind the master's going: earlier, this would be a request from a client that
    // did not create the room.
    appendFrame(session, 1, wire::encode(wire::ClientMessage{wire::SetRoomOpen{false}}));
    appendFrame(session, 2, wire::encode(wire::ClientMessage{wire::CreateRoom{"table", 3, true, false}}));
    appendFrame(session, 1, wire::encode(wire::ClientMessage{wire::LeaveRoom{}}));
    out.emplace_back("session-room", session);

    // Same names in one room, renames, the master's rights, rooms toggled.
    Bytes names;
    // All three give the same name; c != 2 makes the last field true for clients 0 and 1 and false
    // for client 2.
    for (std::uint8_t c = 0; c < 3; ++c)
        appendFrame(names, c, wire::encode(wire::ClientMessage{wire::Hello{wire::kProtocol, "1.0", "Guest", c != 2}}));
    // Created with 3, to match the three clients that use the room.
    appendFrame(names, 0, wire::encode(wire::ClientMessage{wire::CreateRoom{"t", 3, true, true}}));
    appendFrame(names, 1, wire::encode(wire::ClientMessage{wire::JoinRoom{"t"}}));
    appendFrame(names, 2, wire::encode(wire::ClientMessage{wire::JoinRoom{"t", true}}));
    // Client 1 did not create the room and client 0 did, so the same kind of request comes from
    // both sides of the master's rights.
    appendFrame(names, 1, wire::encode(wire::ClientMessage{wire::SetRoomOpen{true}}));
    appendFrame(names, 0, wire::encode(wire::ClientMessage{wire::SetRoomOpen{false}}));
    appendFrame(names, 2, wire::encode(wire::ClientMessage{wire::SetName{"Guest (2)"}}));
    // Client 0 asks for the name it already gave in its hello.
    appendFrame(names, 0, wire::encode(wire::ClientMessage{wire::SetName{"Guest"}}));
    // Client 3 first appears here, with a version of 40 characters where the others send the 3 of
    // "1.0". Being last, it leaves the frames before it undisturbed if it is refused.
    appendFrame(names, 3, wire::encode(wire::ClientMessage{wire::Hello{wire::kProtocol, std::string(40, 'v'), "V"}}));
    out.emplace_back("session-names", names);
    return out;
}

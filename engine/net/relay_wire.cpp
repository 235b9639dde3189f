/*
 * Turns relay messages into packet bytes and back. The encode overloads visit the message variant
 * and fill a Writer that starts with the type byte; decodeClient and decodeServer switch on that
 * byte, read the fields through a Reader and let finish() decide whether the result counts. Field
 * order is written down twice, in the encoder lambda and in the decoder case, so the two must
 * change together. peekCall and writeDeliveredHeader let a Call be passed on as Delivered without
 * decoding it into strings. No state outlives a call: it sits in the local Writer or Reader.
 */
#include "engine/net/relay_wire.h"

#include <limits>
#include <type_traits>

namespace eng::wire {

namespace {

// Type bytes. Client and server messages use separate ranges so that a packet
// sent in the wrong direction never decodes.
enum : std::uint8_t {
    // Names without a value count on from the one before, so kCall is 0x08 and kDelivered is 0x8A.
    // A new type belongs at the end of its range; one put in the middle renumbers those after it
    // and changes the wire format.
    kHello = 0x01,
    kSetName,
    kJoinRandom,
    kCreateRoom,
    kJoinRoom,
    kLeaveRoom,
    kSetRoomOpen,
    kCall,
    kHeartbeat,
    kWelcome = 0x81,
    kRoomList,
    kRoomCreated,
    kRoomJoined,
    kFailed,
    kPlayerEntered,
    kPlayerLeft,
    kPlayerRenamed,
    kRoomLeft,
    kDelivered,
    kRoomListChanged,
    kRedirect,
    kPace,
};
// Tag byte in front of each call argument. Reader::args and Reader::skipArgs must know the same
// tags as Writer::args, since an unknown one fails the whole packet.
enum : std::uint8_t { kArgInt = 0, kArgText = 1 };

// Appends fields to one growing buffer. The constructor takes the type, so no message can start
// without it, and take() has to come last because it moves the buffer out.
class Writer {
public:
    explicit Writer(std::uint8_t type) { out_.push_back(type); }
    void u8(std::uint8_t v) { out_.push_back(v); }
    void flag(bool v) { u8(v ? 1 : 0); }
    // Low byte first: 0x1234 goes out as 34 12. The casts keep the lowest eight bits of what they
    // are given.
    void u16(std::uint16_t v) {
        out_.push_back(static_cast<std::uint8_t>(v));
        out_.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    void u32(std::uint32_t v) {
        // Shifts by 0, 8, 16 and 24 bits, so the low byte goes first and the result does not
        // depend on the host's byte order.
        for (int i = 0; i < 4; ++i) out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    // Goes through the unsigned form, which makes -1 four bytes of FF; Reader::i32 turns that back
    // into -1.
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    // Texts longer than a field allows are cut so that the output stays
    // decodable; callers validate lengths where a cut would matter.
    void text(const std::string& s, std::size_t limit) {
        // With a limit of 64, a text of 70 bytes is written as the count 64 and its first 64
        // bytes. The limit must not exceed 65535, or the count would no longer fit its u16.
        std::size_t n = s.size() < limit ? s.size() : limit;
        u16(static_cast<std::uint16_t>(n));
        out_.insert(out_.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
    }
    void args(const std::vector<Arg>& args) {
        // Arguments past the limit are dropped, and the count is taken after the cut: 40 arguments
        // are written as the count 32 and the first 32 entries.
        std::size_t n = args.size() < kMaxArgs ? args.size() : kMaxArgs;
        u8(static_cast<std::uint8_t>(n));
        for (std::size_t i = 0; i < n; ++i) {
            // get_if gives null when the argument holds a text, so the std::get in the other
            // branch matches what is stored.
            if (const auto* v = std::get_if<std::int32_t>(&args[i])) {
                u8(kArgInt);
                i32(*v);
            } else {
                u8(kArgText);
                text(std::get<std::string>(args[i]), kMaxTextArgBytes);
            }
        }
    }
    std::vector<std::uint8_t> take() { return std::move(out_); }

private:
    std::vector<std::uint8_t> out_;
};

// Every read checks the remaining length first; after the first failure all
// further reads fail too, so decoders can read a whole record and check once.
class Reader {
public:
    // Borrows the bytes, which must outlive the reader. The decoders hand it the packet without
    // its type byte.
    Reader(const std::uint8_t* data, std::size_t size) : p_(data), left_(size) {}
    bool ok() const { return ok_; }
    // Stricter than ok(): a record that read well but left bytes over is not done.
    bool done() const { return ok_ && left_ == 0; }

    std::uint8_t u8() {
        if (!need(1)) return 0;
        std::uint8_t v = p_[0];
        skip(1);
        return v;
    }
    bool flag() {
        std::uint8_t v = u8();
        // Only 0 and 1 are accepted, so a flag has one encoding for each value. After a failed
        // read u8() gives 0 and the flag comes back false.
        if (v > 1) ok_ = false;
        return v == 1;
    }
    std::uint16_t u16() {
        if (!need(2)) return 0;
        std::uint16_t v = static_cast<std::uint16_t>(p_[0] | (p_[1] << 8));
        skip(2);
        return v;
    }
    std::uint32_t u32() {
        if (!need(4)) return 0;
        std::uint32_t v = 0;
        // The cast comes before the shift because a plain byte would be promoted to a signed int,
        // and a top byte of 0x80 or more shifted by 24 would run into its sign bit.
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(p_[i]) << (8 * i);
        skip(4);
        return v;
    }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    std::string text(std::size_t limit) {
        std::uint16_t n = u16();
        // Clearing ok_ here makes the need() below fail too, so a count of 65 against a limit of
        // 64 builds no string. An empty text passes: need(0) succeeds while the reader is still
        // good.
        if (n > limit) ok_ = false;
        if (!need(n)) return {};
        std::string s(reinterpret_cast<const char*>(p_), n);
        skip(n);
        return s;
    }
    std::vector<Arg> args() {
        std::vector<Arg> out;
        std::uint8_t n = u8();
        if (n > kMaxArgs) ok_ = false;
        // Testing ok_ on each round ends the loop at the first bad entry, and keeps it from
        // starting when the count is over the limit.
        for (std::uint8_t i = 0; ok_ && i < n; ++i) {
            std::uint8_t tag = u8();
            if (tag == kArgInt) {
                // A failed read still appends a zero here. That does no harm, since ok_ is then
                // false and finish() throws the whole message away.
                out.emplace_back(i32());
            } else if (tag == kArgText) {
                out.emplace_back(text(kMaxTextArgBytes));
            } else {
                ok_ = false;
            }
        }
        return out;
    }
    // Lets decoders reject a value that was read correctly but is out of range. It has the same
    // lasting effect as running out of bytes.
    void fail() { ok_ = false; }
    // Checks a text or the arguments like text() and args(), keeping nothing.
    std::uint16_t skipText(std::size_t limit) {
        std::uint16_t n = u16();
        if (n > limit) ok_ = false;
        if (need(n)) skip(n);
        return n;
    }
    // Must accept exactly what args() accepts. peekCall relies on it to agree with decodeClient
    // about which packets are calls.
    void skipArgs() {
        std::uint8_t n = u8();
        if (n > kMaxArgs) ok_ = false;
        for (std::uint8_t i = 0; ok_ && i < n; ++i) {
            std::uint8_t tag = u8();
            if (tag == kArgInt) i32();
            else if (tag == kArgText) skipText(kMaxTextArgBytes);
            else ok_ = false;
        }
    }

private:
    bool need(std::size_t n) {
        // Compares the count with what is left instead of moving the pointer first, so a huge
        // count cannot take p_ past the end. A failure stays set, as nothing in the class sets ok_
        // back to true.
        if (!ok_ || left_ < n) {
            ok_ = false;
            return false;
        }
        return true;
    }
    // Call it after need(n) has returned true; otherwise left_ would wrap around to a huge value.
    void skip(std::size_t n) {
        p_ += n;
        left_ -= n;
    }
    const std::uint8_t* p_;
    std::size_t left_;
    bool ok_ = true;
};

// Joins several lambdas into one object whose call operators overload each other, so std::visit
// picks the one for the type held. A message type without a matching lambda fails to compile.
template <class... Ts>
struct Overload : Ts... {
    using Ts::operator()...;
};
// Lets Overload{...} work out its template arguments from the lambdas, whose types cannot be
// written down.
template <class... Ts>
Overload(Ts...) -> Overload<Ts...>;

void writePlayer(Writer& w, const PlayerInfo& p) {
    w.i32(p.id);
    w.text(p.name, kMaxNameBytes);
}
PlayerInfo readPlayer(Reader& r) {
    PlayerInfo p;
    p.id = r.i32();
    p.name = r.text(kMaxNameBytes);
    // Player ids start at 1. A failed read leaves 0 here, which merely fails the reader again.
    if (p.id <= 0) r.fail();
    return p;
}

void writeRoom(Writer& w, const RoomInfo& room) {
    w.text(room.name, kMaxNameBytes);
    w.u8(room.players);
    w.u8(room.maxPlayers);
    w.flag(room.open);
}
RoomInfo readRoom(Reader& r) {
    RoomInfo info;
    info.name = r.text(kMaxNameBytes);
    info.players = r.u8();
    info.maxPlayers = r.u8();
    info.open = r.flag();
    return info;
}

// Last step of the decoder cases: the value survives if no read or range check failed and no byte
// is left over. Callers name the variant as T, which converts the single message type to it.
template <class T>
std::optional<T> finish(Reader& r, T value) {
    if (!r.done()) return std::nullopt;
    return value;
}

}  // namespace

// Takes the raw number because it may be one that this build does not know. The cast is well
// defined for any 32-bit value, as the enum has that fixed underlying type, and an unlisted number
// drops out of the switch to "unknown". The strings are literals and need no freeing.
const char* disconnectReasonName(std::uint32_t reason) {
    switch (static_cast<DisconnectReason>(reason)) {
        case DisconnectReason::None: return "none";
        case DisconnectReason::ServerFull: return "server full";
        case DisconnectReason::TimedOut: return "timed out";
        case DisconnectReason::ProtocolMismatch: return "protocol mismatch";
        case DisconnectReason::Shutdown: return "server shutdown";
        case DisconnectReason::Flooding: return "too many messages";
        case DisconnectReason::SlowReader: return "too slow to receive";
        case DisconnectReason::BadVersion: return "version refused";
        case DisconnectReason::TooManyFromAddress: return "too many connections from this address";
    }
    return "unknown";
}

// Every lambda returns the same vector type, as std::visit demands. A message without fields, such
// as LeaveRoom, becomes a single type byte.
std::vector<std::uint8_t> encode(const ClientMessage& message) {
    // clang-format off
    return std::visit(
        Overload{
            [](const Hello& m) {
                Writer w(kHello);
                w.u8(m.protocol);
                w.text(m.version, kMaxNameBytes);
                w.text(m.name, kMaxNameBytes);
                w.flag(m.roomList);
                return w.take();
            },
            [](const SetName& m) {
                Writer w(kSetName);
                w.text(m.name, kMaxNameBytes);
                return w.take();
            },
            [](const JoinRandom&) { return Writer(kJoinRandom).take(); },
            [](const CreateRoom& m) {
                Writer w(kCreateRoom);
                w.text(m.name, kMaxNameBytes);
                w.u8(m.maxPlayers);
                w.flag(m.open);
                w.flag(m.visible);
                return w.take();
            },
            [](const JoinRoom& m) {
                Writer w(kJoinRoom);
                w.text(m.name, kMaxNameBytes);
                w.flag(m.orRandom);
                return w.take();
            },
            [](const LeaveRoom&) { return Writer(kLeaveRoom).take(); },
            [](const SetRoomOpen& m) {
                Writer w(kSetRoomOpen);
                w.flag(m.open);
                return w.take();
            },
            [](const Call& m) {
                Writer w(kCall);
                // The target has to stay right behind the type: peekCall reads it there, and
                // kCallHeaderBytes counts these two bytes as the part that is replaced on
                // forwarding.
                w.u8(static_cast<std::uint8_t>(m.target));
                w.text(m.method, kMaxNameBytes);
                w.args(m.args);
                return w.take();
            },
            [](const Heartbeat&) { return Writer(kHeartbeat).take(); },
        },
        message);
    // clang-format on
}

std::vector<std::uint8_t> encode(const ServerMessage& message) {
    // clang-format off
    return std::visit(
        Overload{
            [](const Welcome& m) {
                Writer w(kWelcome);
                w.u32(m.heartbeatMs);
                w.u32(m.maxMessage);
                return w.take();
            },
            [](const RoomList& m) {
                Writer w(kRoomList);
                // The count on the wire comes from the clamped n, so it matches the entries that
                // follow: 300 rooms are sent as the count 256 and the first 256 rooms.
                std::size_t n = m.rooms.size() < kMaxListedRooms ? m.rooms.size() : kMaxListedRooms;
                w.u16(static_cast<std::uint16_t>(n));
                for (std::size_t i = 0; i < n; ++i) writeRoom(w, m.rooms[i]);
                return w.take();
            },
            [](const RoomCreated& m) {
                Writer w(kRoomCreated);
                w.text(m.name, kMaxNameBytes);
                return w.take();
            },
            [](const RoomJoined& m) {
                Writer w(kRoomJoined);
                w.text(m.name, kMaxNameBytes);
                w.u8(m.maxPlayers);
                w.i32(m.localId);
                w.i32(m.masterId);
                // The player count is a single byte, unlike the u16 of the room lists. That works
                // as long as kMaxRoomPlayers stays at 255 or below.
                std::size_t n = m.players.size() < kMaxRoomPlayers ? m.players.size() : kMaxRoomPlayers;
                w.u8(static_cast<std::uint8_t>(n));
                for (std::size_t i = 0; i < n; ++i) writePlayer(w, m.players[i]);
                return w.take();
            },
            [](const Failed& m) {
                Writer w(kFailed);
                w.u8(static_cast<std::uint8_t>(m.op));
                w.u8(static_cast<std::uint8_t>(m.reason));
                return w.take();
            },
            [](const PlayerEntered& m) {
                Writer w(kPlayerEntered);
                writePlayer(w, m.player);
                return w.take();
            },
            [](const PlayerLeft& m) {
                Writer w(kPlayerLeft);
                w.i32(m.id);
                w.i32(m.masterId);
                return w.take();
            },
            [](const PlayerRenamed& m) {
                Writer w(kPlayerRenamed);
                writePlayer(w, m.player);
                return w.take();
            },
            [](const RoomLeft&) { return Writer(kRoomLeft).take(); },
            [](const Delivered& m) {
                Writer w(kDelivered);
                w.i32(m.sender);
                // From here on the layout must equal that of Call after its target, because the
                // fast path puts those bytes behind a new header unchanged.
                w.text(m.method, kMaxNameBytes);
                w.args(m.args);
                return w.take();
            },
            [](const RoomListChanged& m) {
                Writer w(kRoomListChanged);
                // The two lists are clamped separately, so one message can carry up to 256 changed
                // rooms and 256 removed names.
                std::size_t n = m.changed.size() < kMaxListedRooms ? m.changed.size() : kMaxListedRooms;
                w.u16(static_cast<std::uint16_t>(n));
                for (std::size_t i = 0; i < n; ++i) writeRoom(w, m.changed[i]);
                n = m.removed.size() < kMaxListedRooms ? m.removed.size() : kMaxListedRooms;
                w.u16(static_cast<std::uint16_t>(n));
                for (std::size_t i = 0; i < n; ++i) w.text(m.removed[i], kMaxNameBytes);
                return w.take();
            },
            [](const Redirect& m) {
                Writer w(kRedirect);
                w.text(m.address, kMaxNameBytes);
                w.text(m.room, kMaxNameBytes);
                w.flag(m.orRandom);
                return w.take();
            },
            [](const Pace& m) {
                Writer w(kPace);
                w.u32(m.perSecond);
                w.u32(m.burst);
                return w.take();
            },
        },
        message);
    // clang-format on
}

std::optional<Target> peekCall(const std::uint8_t* data, std::size_t size) {
    // The size test stands before data[0], so an empty packet is turned away without being read.
    if (data == nullptr || size < kCallHeaderBytes || data[0] != kCall) return std::nullopt;
    Reader r(data + 1, size - 1);
    std::uint8_t target = r.u8();
    if (target > static_cast<std::uint8_t>(Target::Master)) return std::nullopt;
    // Zero means an empty name or a count that could not be read. A nonzero count with too few
    // bytes behind it gets past this line and is caught by done() below.
    if (r.skipText(kMaxNameBytes) == 0) return std::nullopt;  // a method is required
    r.skipArgs();
    if (!r.done()) return std::nullopt;
    return static_cast<Target>(target);
}

// The caller provides kDeliveredHeaderBytes of space; nothing is checked here. Sender 258 gives 8A
// 02 01 00 00. A Call to "Hi" without arguments has 7 bytes; without its first two and behind this
// header it becomes a Delivered of 10.
void writeDeliveredHeader(std::uint8_t* out, std::int32_t sender) {
    out[0] = kDelivered;
    for (int i = 0; i < 4; ++i) out[1 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(sender) >> (8 * i));
}

std::optional<ClientMessage> decodeClient(const std::uint8_t* data, std::size_t size) {
    if (data == nullptr || size == 0) return std::nullopt;
    // A one-byte packet leaves the reader with nothing to read, which is just right for messages
    // without fields.
    Reader r(data + 1, size - 1);
    switch (data[0]) {
        case kHello: {
            Hello m;
            // The number is passed on unchecked, so a Hello with another protocol value still
            // decodes if its fields fit, and comparing it with kProtocol is left to the caller.
            m.protocol = r.u8();
            m.version = r.text(kMaxNameBytes);
            m.name = r.text(kMaxNameBytes);
            m.roomList = r.flag();
            return finish<ClientMessage>(r, m);
        }
        case kSetName: {
            SetName m;
            m.name = r.text(kMaxNameBytes);
            return finish<ClientMessage>(r, m);
        }
        // finish() still matters without fields: a single byte after the type makes done() false
        // and the packet is refused.
        case kJoinRandom: return finish<ClientMessage>(r, JoinRandom{});
        case kCreateRoom: {
            CreateRoom m;
            m.name = r.text(kMaxNameBytes);
            m.maxPlayers = r.u8();
            m.open = r.flag();
            m.visible = r.flag();
            // Accepts 1 to 64 seats; 0 and 65 are refused.
            if (m.maxPlayers == 0 || m.maxPlayers > kMaxRoomPlayers) r.fail();
            return finish<ClientMessage>(r, m);
        }
        case kJoinRoom: {
            JoinRoom m;
            m.name = r.text(kMaxNameBytes);
            m.orRandom = r.flag();
            return finish<ClientMessage>(r, m);
        }
        case kLeaveRoom: return finish<ClientMessage>(r, LeaveRoom{});
        case kSetRoomOpen: {
            SetRoomOpen m;
            m.open = r.flag();
            return finish<ClientMessage>(r, m);
        }
        case kCall: {
            Call m;
            std::uint8_t target = r.u8();
            // Master is the highest target. A target added after it needs this bound changed, and
            // the one in peekCall with it.
            if (target > static_cast<std::uint8_t>(Target::Master)) r.fail();
            m.target = static_cast<Target>(target);
            m.method = r.text(kMaxNameBytes);
            // peekCall refuses an empty method as well; the two have to agree on what a valid call
            // is.
            if (m.method.empty()) r.fail();
            m.args = r.args();
            return finish<ClientMessage>(r, m);
        }
        case kHeartbeat: return finish<ClientMessage>(r, Heartbeat{});
        default: return std::nullopt;
    }
}

std::optional<ServerMessage> decodeServer(const std::uint8_t* data, std::size_t size) {
    if (data == nullptr || size == 0) return std::nullopt;
    Reader r(data + 1, size - 1);
    switch (data[0]) {
        case kWelcome: {
            Welcome m;
            m.heartbeatMs = r.u32();
            m.maxMessage = r.u32();
            return finish<ServerMessage>(r, m);
        }
        case kRoomList: {
            RoomList m;
            std::uint16_t n = r.u16();
            // Checked before the loop, so a count over the limit reads no entry. A count within it
            // but larger than the data stops at the first entry that fails.
            if (n > kMaxListedRooms) r.fail();
            for (std::uint16_t i = 0; r.ok() && i < n; ++i) m.rooms.push_back(readRoom(r));
            return finish<ServerMessage>(r, m);
        }
        case kRoomCreated: {
            RoomCreated m;
            m.name = r.text(kMaxNameBytes);
            return finish<ServerMessage>(r, m);
        }
        case kRoomJoined: {
            RoomJoined m;
            m.name = r.text(kMaxNameBytes);
            m.maxPlayers = r.u8();
            m.localId = r.i32();
            m.masterId = r.i32();
            std::uint8_t n = r.u8();
            if (n > kMaxRoomPlayers) r.fail();
            for (std::uint8_t i = 0; r.ok() && i < n; ++i) m.players.push_back(readPlayer(r));
            // Ids must be positive, including the master's: a joined room has at least the local
            // player in it.
            if (m.localId <= 0 || m.masterId <= 0) r.fail();
            return finish<ServerMessage>(r, m);
        }
        case kFailed: {
            Failed m;
            std::uint8_t op = r.u8();
            std::uint8_t reason = r.u8();
            // Create and BadRequest are the last values of their enums, so these bounds must move
            // when a value is added behind them.
            if (op > static_cast<std::uint8_t>(FailedOp::Create) ||
                reason > static_cast<std::uint8_t>(FailReason::BadRequest))
                r.fail();
            m.op = static_cast<FailedOp>(op);
            m.reason = static_cast<FailReason>(reason);
            return finish<ServerMessage>(r, m);
        }
        case kPlayerEntered: {
            PlayerEntered m;
            m.player = readPlayer(r);
            return finish<ServerMessage>(r, m);
        }
        case kPlayerLeft: {
            PlayerLeft m;
            m.id = r.i32();
            m.masterId = r.i32();
            // A masterId of 0 is accepted here, while RoomJoined refuses it.
            if (m.id <= 0 || m.masterId < 0) r.fail();
            return finish<ServerMessage>(r, m);
        }
        case kPlayerRenamed: {
            PlayerRenamed m;
            m.player = readPlayer(r);
            return finish<ServerMessage>(r, m);
        }
        case kRoomLeft: return finish<ServerMessage>(r, RoomLeft{});
        case kDelivered: {
            Delivered m;
            m.sender = r.i32();
            m.method = r.text(kMaxNameBytes);
            // Failing before the arguments are read makes args() return an empty list at once.
            if (m.sender <= 0 || m.method.empty()) r.fail();
            m.args = r.args();
            return finish<ServerMessage>(r, m);
        }
        case kRoomListChanged: {
            RoomListChanged m;
            std::uint16_t n = r.u16();
            if (n > kMaxListedRooms) r.fail();
            for (std::uint16_t i = 0; r.ok() && i < n; ++i) m.changed.push_back(readRoom(r));
            // Reuses n for the second list. If the first list failed, u16() returns 0 and the
            // second loop does not run.
            n = r.u16();
            if (n > kMaxListedRooms) r.fail();
            for (std::uint16_t i = 0; r.ok() && i < n; ++i) m.removed.push_back(r.text(kMaxNameBytes));
            return finish<ServerMessage>(r, m);
        }
        case kRedirect: {
            Redirect m;
            m.address = r.text(kMaxNameBytes);
            m.room = r.text(kMaxNameBytes);
            m.orRandom = r.flag();
            // Both texts are required, since a redirect without a node or a room gives the client
            // nothing to join.
            if (m.address.empty() || m.room.empty()) r.fail();
            return finish<ServerMessage>(r, m);
        }
        case kPace: {
            Pace m;
            m.perSecond = r.u32();
            m.burst = r.u32();
            // A zero would allow no sending at all, so it counts as malformed.
            if (m.perSecond == 0 || m.burst == 0) r.fail();
            return finish<ServerMessage>(r, m);
        }
        default: return std::nullopt;
    }
}

}  // namespace eng::wire

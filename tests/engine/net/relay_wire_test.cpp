/*
 * Checks the relay's byte format from both sides: what encode() writes, the decoders must read
 * back unchanged, and whatever is damaged they must refuse. Two sample lists, one for each
 * direction, feed the round trip, the comparison of peekCall() with the full decoder, and the
 * random mutations. Hand-made cases then break single fields at known byte offsets, so a change of
 * layout means changing those offsets too. The decoders report a refusal as an empty optional.
 */
#include "engine/net/relay_wire.h"

#include <gtest/gtest.h>

#include <random>

namespace wire = eng::wire;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Samples lean on the edges: empty strings, names and text at their maximum length, the largest
// room, both int32 extremes and a call without arguments. A message type that is missing here is
// not covered by the tests that loop over this list.
std::vector<wire::ClientMessage> clientSamples() {
    return {
        wire::Hello{wire::kProtocol, "1.0", "Ann"},
        wire::Hello{wire::kProtocol, "", ""},
        wire::Hello{wire::kProtocol, "1.0", "Quiet", false},
        wire::SetName{std::string(wire::kMaxNameBytes, 'n')},
        wire::JoinRandom{},
        wire::CreateRoom{"", 2, true, true},
        wire::CreateRoom{"table", static_cast<std::uint8_t>(wire::kMaxRoomPlayers), false, false},
        wire::JoinRoom{"table"},
        wire::JoinRoom{"room-3", true},
        wire::LeaveRoom{},
        wire::SetRoomOpen{false},
        wire::SetRoomOpen{true},
        wire::Call{wire::Target::Others, "ChatMessage", {std::string("hi")}},
        wire::Call{wire::Target::OthersBuffered,
                   "GameMessage",
                   {std::string("MOVE"), std::string("60399"), INT32_MIN, INT32_MAX, -1}},
        wire::Call{wire::Target::Master, "ReceiptGameMessage", {}},
        wire::Call{wire::Target::Others, "x", {std::string(wire::kMaxTextArgBytes, 'a')}},
        wire::Heartbeat{},
    };
}

// Includes empty and filled lists, both values of the flags, and PlayerLeft with 0 as its second
// field, so that a decoder that is too strict about zero fails the round trip.
std::vector<wire::ServerMessage> serverSamples() {
    return {
        wire::Welcome{10000, 4096},
        wire::RoomList{},
        wire::RoomList{{{"a", 1, 2, true}, {"room-7", 2, 2, false}}},
        wire::RoomCreated{"room-1"},
        wire::RoomJoined{"room-1", 2, 2, 1, {{1, "Ann"}, {2, "Bob"}}},
        wire::Failed{wire::FailedOp::JoinRandom, wire::FailReason::NoOpenRoom},
        wire::Failed{wire::FailedOp::Create, wire::FailReason::BadRequest},
        wire::PlayerEntered{{5, "Bob"}},
        wire::PlayerLeft{1, 2},
        wire::PlayerLeft{3, 0},
        wire::PlayerRenamed{{2, "Robert"}},
        wire::RoomLeft{},
        wire::Delivered{2, "GameMessage", {std::string("PLAYERTURN"), std::string("5"), 12}},
        wire::RoomListChanged{},
        wire::RoomListChanged{{{"a", 2, 2, false}}, {"gone", "also-gone"}},
        wire::Redirect{"10.0.0.2:27016", "room-n2-5", true},
        wire::Redirect{"relay.example:27015", "K7QW3P", false},
        wire::Pace{100, 100},
    };
}

}  // namespace

TEST(RelayWire, TheRelaysFastPathForCallsAgreesWithTheDecoder) {
    for (const auto& m : clientSamples()) {
        Bytes b = wire::encode(m);
        const auto* call = std::get_if<wire::Call>(&m);
        auto target = wire::peekCall(b.data(), b.size());
        // peekCall() must recognise calls and nothing else, so for the other samples an empty
        // result is the right answer.
        ASSERT_EQ(target.has_value(), call != nullptr) << "type byte " << int(b[0]);
        if (call == nullptr) continue;
        EXPECT_EQ(*target, call->target);
        // After their headers Call and Delivered share one layout, the method and then the
        // arguments. A relay can therefore swap the header and copy the rest without decoding it,
        // and the sizes differ only by the two header lengths.
        Bytes d(wire::kDeliveredHeaderBytes + b.size() - wire::kCallHeaderBytes);
        wire::writeDeliveredHeader(d.data(), 42);
        std::copy(b.begin() + wire::kCallHeaderBytes, b.end(), d.begin() + wire::kDeliveredHeaderBytes);
        EXPECT_EQ(wire::decodeServer(d),
                  std::optional<wire::ServerMessage>(wire::Delivered{42, call->method, call->args}));
        // Every shorter prefix has to be refused, even one that still holds the target, so
        // peekCall() has to check the message to its end and not just its header.
        for (std::size_t n = 0; n < b.size(); ++n) EXPECT_FALSE(wire::peekCall(b.data(), n)) << "cut at " << n;
    }
}

TEST(RelayWire, EveryMessageRoundTripsAndRejectsEveryTruncation) {
    for (const auto& m : clientSamples()) {
        Bytes b = wire::encode(m);
        auto back = wire::decodeClient(b);
        ASSERT_TRUE(back.has_value()) << "type byte " << int(b[0]);
        EXPECT_EQ(*back, m);
        // The two directions must not be confused: no sample of one may decode as a message of the
        // other.
        EXPECT_FALSE(wire::decodeServer(b).has_value()) << "client message read as server message";
        for (std::size_t n = 0; n < b.size(); ++n)
            EXPECT_FALSE(wire::decodeClient(b.data(), n).has_value()) << "truncated to " << n;
        Bytes longer = b;
        // A decoder has to use up the buffer exactly, so one extra zero after a valid message is
        // an error.
        longer.push_back(0);
        EXPECT_FALSE(wire::decodeClient(longer).has_value()) << "trailing byte accepted";
    }
    for (const auto& m : serverSamples()) {
        Bytes b = wire::encode(m);
        auto back = wire::decodeServer(b);
        ASSERT_TRUE(back.has_value()) << "type byte " << int(b[0]);
        EXPECT_EQ(*back, m);
        EXPECT_FALSE(wire::decodeClient(b).has_value());
        for (std::size_t n = 0; n < b.size(); ++n)
            EXPECT_FALSE(wire::decodeServer(b.data(), n).has_value()) << "truncated to " << n;
        Bytes longer = b;
        longer.push_back(0);
        EXPECT_FALSE(wire::decodeServer(longer).has_value());
    }
}

TEST(RelayWire, FieldsOutOfRangeAreRejected) {
    // Each case starts from a valid encoding and breaks one field.
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // Encodes as type, target, a two-byte length with the low byte first, 'm', the argument count,
    // then a tag and the value. This puts the target at 1, the count at 5 and the first tag at 6.
    Bytes call = wire::encode(wire::ClientMessage{wire::Call{wire::Target::Others, "m", {7}}});
    Bytes create = wire::encode(wire::ClientMessage{wire::CreateRoom{"r", 2, true, true}});
    Bytes joined = wire::encode(wire::ServerMessage{wire::RoomJoined{"r", 2, 1, 1, {{1, "a"}}}});
    Bytes delivered = wire::encode(wire::ServerMessage{wire::Delivered{3, "m", {}}});
    Bytes failed = wire::encode(wire::ServerMessage{wire::Failed{}});

    std::vector<Case> client;
    Bytes b = call;
    b[1] = 3;  // target past Master
    client.push_back({"unknown target", b});
    b = call;
    b[6] = 2;  // argument tag (after type, target, len16, 'm', count)
    client.push_back({"unknown argument tag", b});
    b = call;
    b[5] = static_cast<std::uint8_t>(wire::kMaxArgs + 1);
    client.push_back({"too many arguments", b});
    b = call;
    b[2] = 0;                // method length 0 ...
    // Removing the byte keeps the rest in step with the length of 0, which leaves the empty method
    // as the only thing wrong.
    b.erase(b.begin() + 4);  // ... and no method byte
    client.push_back({"empty method", b});
    b = create;
    b[4] = 0;  // maxPlayers
    client.push_back({"room for nobody", b});
    b = create;
    b[4] = static_cast<std::uint8_t>(wire::kMaxRoomPlayers + 1);
    client.push_back({"room too large", b});
    b = create;
    b[5] = 2;  // open flag
    client.push_back({"flag neither 0 nor 1", b});
    b = wire::encode(wire::ClientMessage{wire::SetName{"x"}});
    b[1] = static_cast<std::uint8_t>(wire::kMaxNameBytes + 1);
    // Three bytes of type and length, then the full over-long name, so the limit itself is tested
    // and not a short buffer. Only the low length byte is set, which works while the limit plus
    // one fits in a byte.
    b.resize(3 + wire::kMaxNameBytes + 1, 'x');
    client.push_back({"name over the limit", b});
    b = wire::encode(wire::ClientMessage{wire::JoinRoom{"abc"}});
    b[1] = 0xFF;
    b[2] = 0xFF;  // length far beyond the buffer
    client.push_back({"length beyond the buffer", b});
    client.push_back({"unknown type", Bytes{0x7F}});
    client.push_back({"empty packet", Bytes{}});
    for (const Case& c : client) EXPECT_FALSE(wire::decodeClient(c.bytes).has_value()) << c.what;

    std::vector<Case> server;
    b = joined;
    // The id is 1 and stored low byte first, so clearing this one byte makes the whole field 0.
    b[5] = 0;  // localId 0 (after type, len16, 'r', maxPlayers)
    server.push_back({"local id 0", b});
    b = delivered;
    b[1] = 0;
    server.push_back({"sender 0", b});
    b = delivered;
    // Offset 4 is the highest byte of the sender, so 3 becomes 0x80000003, which is negative as an
    // int32.
    b[4] = 0x80;  // sender negative
    server.push_back({"negative sender", b});
    b = failed;
    b[2] = 99;
    server.push_back({"unknown fail reason", b});
    b = wire::encode(wire::ServerMessage{wire::RoomList{}});
    // The room count takes two bytes, low byte first, and is set to one more than the limit.
    b[1] = static_cast<std::uint8_t>((wire::kMaxListedRooms + 1) & 0xFF);
    b[2] = static_cast<std::uint8_t>((wire::kMaxListedRooms + 1) >> 8);
    server.push_back({"room list too long", b});
    for (const Case& c : server) EXPECT_FALSE(wire::decodeServer(c.bytes).has_value()) << c.what;
}

TEST(RelayWire, OversizedFieldsAreCutSoTheOutputStillDecodes) {
    // The encoder never produces bytes its own decoder refuses.
    wire::Hello h{wire::kProtocol, std::string(300, 'v'), std::string(70000, 'n')};
    auto back = wire::decodeClient(wire::encode(wire::ClientMessage{h}));
    ASSERT_TRUE(back.has_value());
    const auto& got = std::get<wire::Hello>(*back);
    EXPECT_EQ(got.version, std::string(wire::kMaxNameBytes, 'v'));
    EXPECT_EQ(got.name, std::string(wire::kMaxNameBytes, 'n'));

    // Five arguments too many: the encoder keeps the first kMaxArgs and writes a count that
    // matches.
    wire::Call c{wire::Target::Others, "m", std::vector<wire::Arg>(wire::kMaxArgs + 5, 1)};
    auto call = wire::decodeClient(wire::encode(wire::ClientMessage{c}));
    ASSERT_TRUE(call.has_value());
    EXPECT_EQ(std::get<wire::Call>(*call).args.size(), wire::kMaxArgs);
}

TEST(RelayWire, RandomBytesNeverCrashAndWhatDecodesIsCanonical) {
    // The fixed seed makes a failing input come up again on the next run.
    std::mt19937 rng(42);
    std::vector<Bytes> bases;
    for (const auto& m : clientSamples()) bases.push_back(wire::encode(m));
    for (const auto& m : serverSamples()) bases.push_back(wire::encode(m));
    int decoded = 0;
    for (int i = 0; i < 20000; ++i) {
        Bytes b = bases[rng() % bases.size()];
        // A sample cut here is already truncated before any byte is changed.
        if (b.size() > 512) b.resize(512);
        int flips = 1 + static_cast<int>(rng() % 3);
        // The new value may equal the old one, so some inputs stay valid.
        for (int f = 0; f < flips && !b.empty(); ++f) b[rng() % b.size()] = static_cast<std::uint8_t>(rng());
        // One input in four is shortened. Taking the remainder by size + 1 allows every length
        // from 0 to the full size and avoids dividing by zero when b is empty.
        if (rng() % 4 == 0) b.resize(rng() % (b.size() + 1));
        if (auto m = wire::decodeClient(b)) {
            ++decoded;
            // A message may have only one accepted encoding. If a flag byte of 2 were read as
            // true, it would be written back as 1 and differ from the input.
            EXPECT_EQ(wire::encode(*m), b);
        }
        if (auto m = wire::decodeServer(b)) {
            ++decoded;
            EXPECT_EQ(wire::encode(*m), b);
        }
    }
    EXPECT_GT(decoded, 0);  // the mutations also reach the accepting paths
}

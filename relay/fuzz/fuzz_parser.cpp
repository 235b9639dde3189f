/*
 * Checks the relay's packet codec and room rules against arbitrary bytes. checkCanonical tries the
 * whole input as one packet, then runSession cuts the same bytes into frames and plays them to a
 * new RelayRooms with four clients. Either one ends the process through broken at the first
 * property that fails, so a normal return means that the input passed.
 */
#include "relay/fuzz/fuzz_parser.h"

#include <cstdio>
#include <cstdlib>

#include "engine/net/relay_rooms.h"
#include "engine/net/relay_wire.h"

namespace wire = eng::wire;

namespace {

[[noreturn]] void broken(const char* what) {
    std::fprintf(stderr, "relay fuzz: property broken: %s\n", what);
    std::abort();
}

void checkCanonical(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> input(data, data + size);
    auto m = wire::decodeClient(data, size);
    if (m) {
        if (wire::encode(*m) != input) broken("client message does not re-encode to its bytes");
    }
    // The relay's fast path for calls agrees with the decoder, and its
    // Delivered bytes decode to what the slow path would have sent.
    const auto* call = m ? std::get_if<wire::Call>(&*m) : nullptr;
    std::optional<wire::Target> target = wire::peekCall(data, size);
    if (target.has_value() != (call != nullptr)) broken("peekCall disagrees with the decoder");
    if (call != nullptr) {
        if (*target != call->target) broken("peekCall found another target");
        // A delivery is the call with its header exchanged and the bytes after it untouched; 7 is
        // just a number that both sides of the comparison share.
        std::vector<std::uint8_t> delivered(wire::kDeliveredHeaderBytes + size - wire::kCallHeaderBytes);
        wire::writeDeliveredHeader(delivered.data(), 7);
        std::copy(data + wire::kCallHeaderBytes, data + size, delivered.begin() + wire::kDeliveredHeaderBytes);
        auto d = wire::decodeServer(delivered);
        if (!d || !(*d == wire::ServerMessage{wire::Delivered{7, call->method, call->args}}))
            broken("a call's bytes do not make its delivery");
    }
    if (auto m = wire::decodeServer(data, size)) {
        if (wire::encode(*m) != input) broken("server message does not re-encode to its bytes");
    }
}

void runSession(const std::uint8_t* data, std::size_t size) {
    eng::RelayRooms::Limits limits;
    // Small limits, so that short inputs can reach them.
    limits.maxRooms = 4;
    limits.maxBufferedCalls = 8;
    eng::RelayRooms rooms(limits, [](const eng::RelayRooms::ClientId*, std::size_t, const wire::ServerMessage& m) {
        std::vector<std::uint8_t> bytes = wire::encode(m);
        auto back = wire::decodeServer(bytes);
        if (!back || !(*back == m)) broken("the server sent a message that does not decode");
    });
    constexpr std::uint8_t kClients = 4;
    bool connected[kClients] = {false, false, false, false};
    std::size_t pos = 0;
    while (pos + 3 <= size) {
        std::uint8_t who = data[pos];
        // Low byte first: 0x05, 0x01 gives 5 + 256 = 261.
        std::size_t len = static_cast<std::size_t>(data[pos + 1] | (data[pos + 2] << 8));
        pos += 3;
        // A length past the end is cut to what is left, so damaged lengths still feed a packet.
        if (len > size - pos) len = size - pos;
        std::uint8_t client = who % kClients;
        if (who & 0x80) {  // the high bit disconnects the client instead
            if (connected[client]) rooms.removeClient(client);
            connected[client] = false;
        } else {
            // A client connects with its first frame, and again with the next one after a
            // disconnect.
            if (!connected[client]) rooms.addClient(client);
            connected[client] = true;
            if (auto m = wire::decodeClient(data + pos, len)) rooms.handle(client, *m);
        }
        pos += len;
        // Called after each frame, so that whatever it sends goes through the callback's check
        // before the next frame.
        rooms.flushRoomLists();
        if (rooms.roomCount() > limits.maxRooms) broken("room limit exceeded");
        if (!rooms.consistent()) broken("rooms inconsistent");
    }
}

}  // namespace

namespace relay::fuzz {
// Only the low 16 bits of the size are written, so a packet may hold at most 65535 bytes; 300
// bytes gives 44, 1.
void appendFrame(std::vector<std::uint8_t>& out, std::uint8_t client, const std::vector<std::uint8_t>& packet) {
    out.push_back(client);
    out.push_back(static_cast<std::uint8_t>(packet.size()));
    out.push_back(static_cast<std::uint8_t>(packet.size() >> 8));
    out.insert(out.end(), packet.begin(), packet.end());
}
}  // namespace relay::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    checkCanonical(data, size);
    runSession(data, size);
    return 0;
}

// relay-fuzz-replay: runs the relay fuzz entry point without libFuzzer.
//
//   relay-fuzz-replay CORPUS_DIR [--mutations N] [--seconds S] [--seed N]
//   relay-fuzz-replay --write-seeds DIR
//
// Replays every file of the corpus, then N seeded random mutations of them
// (or as many as fit in S seconds, whichever ends first). A broken property
// aborts the process; the mutated input that broke it is written to
// "relay-fuzz-crash.bin" in the working directory first.
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/net/relay_wire.h"
#include "relay/fuzz/fuzz_parser.h"

namespace fs = std::filesystem;
namespace wire = eng::wire;
using Bytes = std::vector<std::uint8_t>;

namespace {

// A file that cannot be opened gives an empty result, which is then replayed as an empty input.
Bytes readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// One example of every message, plus sessions that reach rooms and calls.
std::vector<std::pair<std::string, Bytes>> seeds() {
    // The first of each pair becomes a file name in main, so two seeds with the same name would
    // leave one file.
    std::vector<std::pair<std::string, Bytes>> out;
    // The parameter type does the work: a plain struct such as wire::Hello converts to the
    // ClientMessage that encode takes.
    auto client = [&](const std::string& name, const wire::ClientMessage& m) { out.emplace_back(name, wire::encode(m)); };
    auto server = [&](const std::string& name, const wire::ServerMessage& m) { out.emplace_back(name, wire::encode(m)); };
    client("c-hello", wire::Hello{wire::kProtocol, "1.0", "Ann"});
    client("c-setname", wire::SetName{"Bob"});
    client("c-joinrandom", wire::JoinRandom{});
    client("c-create", wire::CreateRoom{"table", 2, true, true});
    client("c-join", wire::JoinRoom{"table"});
    client("c-leave", wire::LeaveRoom{});
    client("c-setopen", wire::SetRoomOpen{false});
    client("c-call", wire::Call{wire::Target::OthersBuffered, "GameMessage", {std::string("MOVE"), std::string("60399"), 7}});
    client("c-heartbeat", wire::Heartbeat{});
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
    server("s-listchanged", wire::RoomListChanged{{{"table", 2, 2, false}}, {"room-2"}});
    server("s-redirect", wire::Redirect{"127.0.0.1:27016", "room-x1-3", true});

    using relay::fuzz::appendFrame;
    // The frames are played in the order they are appended, so each one finds the rooms as the
    // frames before it left them; moving one changes what the rest reach.
    Bytes session;
    appendFrame(session, 0, wire::encode(wire::ClientMessage{wire::Hello{wire::kProtocol, "1.0", "Ann"}}));
    appendFrame(session, 1, wire::encode(wire::ClientMessage{wire::Hello{wire::kProtocol, "1.0", "Bob"}}));
    appendFrame(session, 2, wire::encode(wire::ClientMessage{wire::Hello{wire::kProtocol, "1.0", "Cid"}}));
    appendFrame(session, 0, wire::encode(wire::ClientMessage{wire::JoinRandom{}}));
    appendFrame(session, 0, wire::encode(wire::ClientMessage{wire::CreateRoom{"", 2, true, true}}));
    appendFrame(session, 1, wire::encode(wire::ClientMessage{wire::JoinRandom{}}));
    appendFrame(session, 2, wire::encode(wire::ClientMessage{wire::JoinRoom{"room-1"}}));
    appendFrame(session, 0, wire::encode(wire::ClientMessage{wire::Call{wire::Target::OthersBuffered, "GameMessage", {std::string("TURNORDER"), std::string("1:1,2"), 1}}}));
    appendFrame(session, 1, wire::encode(wire::ClientMessage{wire::Call{wire::Target::Master, "ReceiptGameMessage", {1, 2}}}));
    // 0x80 has the disconnect bit set and 0x80 % 4 is 0, so client 0 leaves here. The packet of
    // such a frame is skipped, hence the empty one.
    appendFrame(session, 0x80, {});  // the master goes
    appendFrame(session, 1, wire::encode(wire::ClientMessage{wire::SetRoomOpen{false}}));
    appendFrame(session, 2, wire::encode(wire::ClientMessage{wire::CreateRoom{"table", 3, true, false}}));
    appendFrame(session, 1, wire::encode(wire::ClientMessage{wire::LeaveRoom{}}));
    out.emplace_back("session-room", session);

    // Same names in one room, renames, the master's rights, rooms toggled.
    Bytes names;
    for (std::uint8_t c = 0; c < 3; ++c)
        appendFrame(names, c, wire::encode(wire::ClientMessage{wire::Hello{wire::kProtocol, "1.0", "Guest", c != 2}}));
    appendFrame(names, 0, wire::encode(wire::ClientMessage{wire::CreateRoom{"t", 3, true, true}}));
    appendFrame(names, 1, wire::encode(wire::ClientMessage{wire::JoinRoom{"t"}}));
    appendFrame(names, 2, wire::encode(wire::ClientMessage{wire::JoinRoom{"t", true}}));
    // The same request comes first from client 1, which joined, and then from client 0, which
    // created the room.
    appendFrame(names, 1, wire::encode(wire::ClientMessage{wire::SetRoomOpen{true}}));
    appendFrame(names, 0, wire::encode(wire::ClientMessage{wire::SetRoomOpen{false}}));
    appendFrame(names, 2, wire::encode(wire::ClientMessage{wire::SetName{"Guest (2)"}}));
    appendFrame(names, 0, wire::encode(wire::ClientMessage{wire::SetName{"Guest"}}));
    appendFrame(names, 3, wire::encode(wire::ClientMessage{wire::Hello{wire::kProtocol, std::string(40, 'v'), "V"}}));
    out.emplace_back("session-names", names);
    return out;
}

// Returns a changed copy of base. Every choice comes from rng, so the same seed and the same
// corpus order give the same inputs; corpus must not be empty, because a splice picks from it.
Bytes mutate(const Bytes& base, const std::vector<Bytes>& corpus, std::mt19937& rng) {
    Bytes b = base;
    // Uniform over 0 to n - 1. n must not be 0, or n - 1 wraps to the largest size_t; hence the
    // checks for empty input below.
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
    static const std::uint8_t interesting[] = {0x00, 0x01, 0x02, 0x7F, 0x80, 0x81, 0xFE, 0xFF, 0x40, 0x20};
    // One to four edits, each applied to the result of the one before.
    int rounds = 1 + static_cast<int>(pick(4));
    for (int r = 0; r < rounds; ++r) {
        switch (pick(8)) {
            case 0:  // flip a bit
                if (!b.empty()) b[pick(b.size())] ^= static_cast<std::uint8_t>(1u << pick(8));
                break;
            case 1:  // a random byte
                if (!b.empty()) b[pick(b.size())] = static_cast<std::uint8_t>(rng());
                break;
            case 2:  // an interesting byte
                if (!b.empty()) b[pick(b.size())] = interesting[pick(sizeof interesting)];
                break;
            case 3:  // insert
                // One more position than there are bytes, so the new byte can also go at the end
                // or into an empty input.
                b.insert(b.begin() + static_cast<std::ptrdiff_t>(pick(b.size() + 1)), static_cast<std::uint8_t>(rng()));
                break;
            case 4:  // delete
                if (!b.empty()) b.erase(b.begin() + static_cast<std::ptrdiff_t>(pick(b.size())));
                break;
            case 5:  // truncate
                // The new length is 0 to size - 1, so at least one byte goes and the input may
                // become empty.
                if (!b.empty()) b.resize(pick(b.size()));
                break;
            case 6: {  // splice the tail of another input
                const Bytes& other = corpus[pick(corpus.size())];
                if (other.empty()) break;
                // Keeps the first at bytes and appends the other input starting at from: with at
                // 4, from 2 and 6 bytes there, the result has 4 + 4 = 8.
                std::size_t at = pick(b.size() + 1);
                std::size_t from = pick(other.size());
                b.resize(at);
                b.insert(b.end(), other.begin() + static_cast<std::ptrdiff_t>(from), other.end());
                break;
            }
            case 7: {  // duplicate a chunk
                if (b.empty()) break;
                std::size_t from = pick(b.size());
                // One to 16 bytes, never past the end: with size 20 and from 15, pick gets 5 and
                // len is 1 to 5.
                std::size_t len = 1 + pick(std::min<std::size_t>(16, b.size() - from));
                // Copied out first, because a vector must not insert a range of its own elements.
                Bytes chunk(b.begin() + static_cast<std::ptrdiff_t>(from),
                            b.begin() + static_cast<std::ptrdiff_t>(from + len));
                b.insert(b.begin() + static_cast<std::ptrdiff_t>(pick(b.size() + 1)), chunk.begin(), chunk.end());
                break;
            }
        }
    }
    // Splices and duplicates can make the input grow in every round; the cap also shortens a
    // longer corpus file.
    if (b.size() > 8192) b.resize(8192);
    return b;
}

// The mutated input now being run, or null. The pointer itself is volatile so that the compiler
// keeps both stores around the call, which only the signal handler reads.
const Bytes* volatile current = nullptr;

// Writes with plain open and write, since file streams may not be used in a signal handler.
// Nothing is written when current is null.
void onCrash(int sig) {
    if (const Bytes* b = current) {
        int fd = ::open("relay-fuzz-crash.bin", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            ssize_t ignored = ::write(fd, b->data(), b->size());
            (void)ignored;
            ::close(fd);
        }
    }
    // The default action is put back first, so that raising the signal again ends the process with
    // it instead of calling this handler once more.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

int usage() {
    std::fputs("usage: relay-fuzz-replay CORPUS_DIR [--mutations N] [--seconds S] [--seed N]\n"
               "       relay-fuzz-replay --write-seeds DIR\n",
               stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    std::string first = argv[1];
    if (first == "--write-seeds") {
        if (argc != 3) return usage();
        fs::create_directories(argv[2]);
        for (const auto& [name, bytes] : seeds()) writeFile(fs::path(argv[2]) / (name + ".bin"), bytes);
        return 0;
    }
    unsigned long mutations = 10000;
    double seconds = 0;  // 0 = no time bound
    unsigned long seed = 1;
    for (int i = 2; i + 1 < argc; i += 2) {
        std::string flag = argv[i];
        if (flag == "--mutations") mutations = std::strtoul(argv[i + 1], nullptr, 10);
        else if (flag == "--seconds") seconds = std::strtod(argv[i + 1], nullptr);
        else if (flag == "--seed") seed = std::strtoul(argv[i + 1], nullptr, 10);
        else return usage();
    }

    std::vector<Bytes> corpus;
    std::error_code ec;
    // With ec, a missing directory yields an empty range instead of an exception and is reported
    // below.
    for (const auto& entry : fs::directory_iterator(first, ec))
        if (entry.is_regular_file()) corpus.push_back(readFile(entry.path()));
    if (ec || corpus.empty()) {
        std::fprintf(stderr, "relay-fuzz-replay: no corpus in %s\n", first.c_str());
        return 1;
    }
    // Runs before the handlers are set: an input that breaks here is already a file in the corpus
    // and needs no copy.
    for (const Bytes& b : corpus) LLVMFuzzerTestOneInput(b.data(), b.size());

    std::signal(SIGABRT, onCrash);
    std::signal(SIGSEGV, onCrash);
    std::mt19937 rng(static_cast<std::uint32_t>(seed));
    auto start = std::chrono::steady_clock::now();
    unsigned long done = 0;
    for (; done < mutations; ++done) {
        // Looked at before each mutation, so the run may pass the bound by one input.
        if (seconds > 0 && std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > seconds)
            break;
        Bytes input = mutate(corpus[std::uniform_int_distribution<std::size_t>(0, corpus.size() - 1)(rng)], corpus, rng);
        // Cleared again after the call, as input dies at the end of each pass.
        current = &input;
        LLVMFuzzerTestOneInput(input.data(), input.size());
        current = nullptr;
    }
    // Reached only when nothing aborted; done is below mutations if the time ran out first.
    std::printf("relay-fuzz-replay: %zu corpus inputs, %lu mutations, no property broken\n", corpus.size(), done);
    return 0;
}

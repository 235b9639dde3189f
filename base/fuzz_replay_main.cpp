// Replays a fuzz target's seed corpus through its entry point, then seeded
// random mutations of it, so that the target is fuzzed on every test run
// without libFuzzer.
//
//   <target>-replay CORPUS_DIR [--mutations N] [--seconds S] [--seed N]
//   <target>-replay --write-seeds DIR
//
// N mutations (10000 by default), or as many as fit in S seconds, whichever
// ends first. A broken property aborts the process; the mutated input that
// broke it is written to "fuzz-crash.bin" in the working directory first.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "base/fuzz_target.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// One to four edits: byte-level ones for binary formats, the target's own
// characters, numbers at their limits and long runs for text formats.
Bytes mutate(Bytes b, const std::vector<Bytes>& corpus, std::mt19937& rng) {
    const std::string alphabet = fuzzAlphabet();
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % (n ? n : 1)); };
    auto at = [&](std::size_t n) { return b.begin() + static_cast<std::ptrdiff_t>(pick(n)); };
    auto letter = [&] { return static_cast<std::uint8_t>(alphabet.empty() ? rng() : alphabet[pick(alphabet.size())]); };
    static const std::uint8_t kInteresting[] = {0x00, 0x01, 0x02, 0x7F, 0x80, 0x81, 0xFE, 0xFF, 0x40, 0x20};
    static const char* const kLimits[] = {"2147483648",          "-2147483649", "4294967296", "1e39", "1e300",
                                          "9223372036854775808", "-0",          "+2",         "1.0"};
    int steps = 1 + static_cast<int>(rng() % 4);
    for (int s = 0; s < steps; ++s) {
        switch (rng() % 11) {
            case 0:  // a random byte
                if (!b.empty()) b[pick(b.size())] = static_cast<std::uint8_t>(rng());
                break;
            case 1:  // one of the target's characters
                b.insert(at(b.size() + 1), letter());
                break;
            case 2:  // delete
                if (!b.empty()) b.erase(at(b.size()));
                break;
            case 3:  // a digit
                if (!b.empty()) b[pick(b.size())] = static_cast<std::uint8_t>('0' + rng() % 10);
                break;
            case 4:  // truncate
                b.resize(pick(b.size() + 1));
                break;
            case 5: {  // duplicate a chunk
                if (b.empty()) break;
                std::size_t from = pick(b.size()), len = 1 + pick(b.size() - from);
                Bytes chunk(b.begin() + static_cast<std::ptrdiff_t>(from),
                            b.begin() + static_cast<std::ptrdiff_t>(from + len));
                b.insert(at(b.size() + 1), chunk.begin(), chunk.end());
                break;
            }
            case 6: {  // a number at a limit
                std::string n = kLimits[pick(std::size(kLimits))];
                b.insert(at(b.size() + 1), n.begin(), n.end());
                break;
            }
            case 7:  // a long run, to reach the length limits
                b.insert(at(b.size() + 1), 1 + pick(300), letter());
                break;
            case 8:  // flip a bit
                if (!b.empty()) b[pick(b.size())] ^= static_cast<std::uint8_t>(1u << pick(8));
                break;
            case 9:  // a byte at a boundary
                if (!b.empty()) b[pick(b.size())] = kInteresting[pick(sizeof kInteresting)];
                break;
            case 10: {  // the tail of another input spliced in
                const Bytes& other = corpus[pick(corpus.size())];
                if (other.empty()) break;
                std::size_t cut = pick(b.size() + 1), from = pick(other.size());
                b.resize(cut);
                b.insert(b.end(), other.begin() + static_cast<std::ptrdiff_t>(from), other.end());
                break;
            }
        }
    }
    if (b.size() > fuzzMaxInput()) b.resize(fuzzMaxInput());
    return b;
}

const Bytes* volatile current = nullptr;

void onCrash(int sig) {
    if (const Bytes* b = current) {
        int fd = ::open("fuzz-crash.bin", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            ssize_t ignored = ::write(fd, b->data(), b->size());
            (void)ignored;
            ::close(fd);
        }
    }
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

int usage(const char* program) {
    std::fprintf(stderr,
                 "usage: %s CORPUS_DIR [--mutations N] [--seconds S] [--seed N]\n"
                 "       %s --write-seeds DIR\n",
                 program, program);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage(argv[0]);
    std::string first = argv[1];
    if (first == "--write-seeds") {
        if (argc != 3 || !fuzzSeeds) return usage(argv[0]);
        fs::create_directories(argv[2]);
        for (const auto& [name, bytes] : fuzzSeeds()) writeFile(fs::path(argv[2]) / (name + ".bin"), bytes);
        return 0;
    }
    unsigned long mutations = 10000;
    double seconds = 0;  // 0 = no time bound
    unsigned long seed = 1;
    for (int i = 2; i < argc; i += 2) {
        std::string flag = argv[i];
        if (i + 1 >= argc) return usage(argv[0]);
        if (flag == "--mutations") mutations = std::strtoul(argv[i + 1], nullptr, 10);
        else if (flag == "--seconds") seconds = std::strtod(argv[i + 1], nullptr);
        else if (flag == "--seed") seed = std::strtoul(argv[i + 1], nullptr, 10);
        else return usage(argv[0]);
    }

    std::vector<Bytes> corpus;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(first, ec))
        if (entry.is_regular_file()) corpus.push_back(readFile(entry.path()));
    if (ec || corpus.empty()) {
        std::fprintf(stderr, "%s: no corpus in %s\n", argv[0], first.c_str());
        return 2;
    }
    std::signal(SIGABRT, onCrash);
    std::signal(SIGSEGV, onCrash);
    for (const Bytes& b : corpus) {
        current = &b;
        LLVMFuzzerTestOneInput(b.data(), b.size());
    }
    std::mt19937 rng(static_cast<std::uint32_t>(seed));
    auto start = std::chrono::steady_clock::now();
    unsigned long done = 0;
    for (; done < mutations; ++done) {
        if (seconds > 0 && std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > seconds)
            break;
        Bytes input = mutate(corpus[rng() % corpus.size()], corpus, rng);
        current = &input;
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    current = nullptr;
    std::printf("%s: %zu corpus inputs, %lu mutations (seed %lu): no fault\n", argv[0], corpus.size(), done, seed);
    return 0;
}

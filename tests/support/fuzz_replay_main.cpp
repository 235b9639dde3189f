// Replays a fuzz target's seed corpus through its entry point, then a
// bounded number of seeded random mutations of it, so that the target is
// fuzzed on every test run without libFuzzer.
//   <target>_replay CORPUS_DIR [--seed N] [--mutations N]
// The target names the characters its inputs are made of (fuzzAlphabet), so
// that mutations reach past the first checks, and the longest input worth
// trying (fuzzMaxInput: past its own length limits).
// One driver for every target of the tree (engine, online payloads, services).
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
const char* fuzzAlphabet();
std::size_t fuzzMaxInput();

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes mutate(Bytes b, std::mt19937& rng) {
    const std::string alphabet = fuzzAlphabet();
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % (n ? n : 1)); };
    auto at = [&](std::size_t n) { return b.begin() + static_cast<long>(pick(n)); };
    int steps = 1 + static_cast<int>(rng() % 4);
    for (int s = 0; s < steps; ++s) {
        switch (rng() % 8) {
            case 0:
                if (!b.empty()) b[pick(b.size())] = static_cast<std::uint8_t>(rng());
                break;
            case 1:
                b.insert(at(b.size() + 1), static_cast<std::uint8_t>(alphabet[pick(alphabet.size())]));
                break;
            case 2:
                if (!b.empty()) b.erase(at(b.size()));
                break;
            case 3:
                if (!b.empty()) b[pick(b.size())] = static_cast<std::uint8_t>('0' + rng() % 10);
                break;
            case 4:
                b.resize(pick(b.size() + 1));
                break;
            case 5: {
                if (b.empty()) break;
                std::size_t from = pick(b.size()), len = 1 + pick(b.size() - from);
                Bytes chunk(b.begin() + static_cast<long>(from), b.begin() + static_cast<long>(from + len));
                b.insert(at(b.size() + 1), chunk.begin(), chunk.end());
                break;
            }
            case 6: {  // a number at a limit
                static const char* const kLimits[] = {"2147483648", "-2147483649", "4294967296", "1e39",
                                                      "1e300", "9223372036854775808", "-0", "+2", "1.0"};
                std::string n = kLimits[pick(std::size(kLimits))];
                b.insert(at(b.size() + 1), n.begin(), n.end());
                break;
            }
            case 7:  // a long run, to reach the length limits
                b.insert(at(b.size() + 1), 1 + pick(300), static_cast<std::uint8_t>(alphabet[pick(alphabet.size())]));
                break;
        }
    }
    if (b.size() > fuzzMaxInput()) b.resize(fuzzMaxInput());
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR [--seed N] [--mutations N]\n", argv[0]);
        return 2;
    }
    std::uint32_t seed = 1;
    long mutations = 10000;
    for (int i = 2; i + 1 < argc; i += 2) {
        std::string opt = argv[i];
        if (opt == "--seed") seed = static_cast<std::uint32_t>(std::stoul(argv[i + 1]));
        else if (opt == "--mutations") mutations = std::stol(argv[i + 1]);
    }
    std::vector<Bytes> corpus;
    for (const auto& entry : std::filesystem::directory_iterator(argv[1])) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (corpus.empty()) {
        std::fprintf(stderr, "no corpus in %s\n", argv[1]);
        return 2;
    }
    for (const Bytes& b : corpus) LLVMFuzzerTestOneInput(b.data(), b.size());
    std::mt19937 rng(seed);
    for (long i = 0; i < mutations; ++i) {
        Bytes b = mutate(corpus[rng() % corpus.size()], rng);
        LLVMFuzzerTestOneInput(b.data(), b.size());
    }
    std::printf("%s: %zu corpus entries, %ld mutations (seed %u): no fault\n", argv[0], corpus.size(), mutations,
                seed);
    return 0;
}

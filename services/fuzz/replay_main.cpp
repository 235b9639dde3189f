// Replays the seed corpus through the fuzz entry point, then a bounded
// number of seeded random mutations of it, so that the parsing is fuzzed on
// every test run without libFuzzer.
//   services-fuzz-replay CORPUS_DIR [--seed N] [--mutations N]
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {
using Bytes = std::vector<std::uint8_t>;

// Characters the formats are made of, so mutations reach deep.
const char kAlphabet[] = "=&%+0123456789abcdefABCDEF ratingidappgidpflv\x01\x7f";

// Takes its input by value, so the corpus entry stays as loaded. One to four edits are applied in
// turn, each to the result of the one before.
Bytes mutate(Bytes b, std::mt19937& rng) {
    // Gives an index from 0 to n - 1; for n = 0 it gives 0 instead of dividing by zero.
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % (n ? n : 1)); };
    int steps = 1 + static_cast<int>(rng() % 4);
    for (int s = 0; s < steps; ++s) {
        switch (rng() % 6) {
            case 0:
                if (!b.empty()) b[pick(b.size())] = static_cast<std::uint8_t>(rng());
                break;
            case 1:
                // pick(b.size() + 1) can also choose the end, so this appends too and works on an
                // empty input. The - 1 leaves out the terminating NUL of kAlphabet.
                b.insert(b.begin() + static_cast<long>(pick(b.size() + 1)),
                         static_cast<std::uint8_t>(kAlphabet[pick(sizeof kAlphabet - 1)]));
                break;
            case 2:
                if (!b.empty()) b.erase(b.begin() + static_cast<long>(pick(b.size())));
                break;
            case 3:
                b.resize(pick(b.size() + 1));
                break;
            case 4: {
                if (b.empty()) break;
                // from + len stays within the input: with 10 bytes and from = 7, len is 1 to 3.
                std::size_t from = pick(b.size()), len = 1 + pick(b.size() - from);
                // The chunk is copied out first, because inserting a vector's own range into
                // itself is not allowed.
                Bytes chunk(b.begin() + static_cast<long>(from), b.begin() + static_cast<long>(from + len));
                b.insert(b.begin() + static_cast<long>(pick(b.size() + 1)), chunk.begin(), chunk.end());
                break;
            }
            case 5:  // a long run, to reach the length limits
                b.insert(b.begin() + static_cast<long>(pick(b.size() + 1)), 1 + pick(300), 'a');
                break;
        }
    }
    if (b.size() > 4096) b.resize(4096);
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
    // Options are read in pairs: an unknown one is skipped with its value, and a last one without
    // a value is ignored.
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
    // An empty corpus would make the modulo below divide by zero, and the replay would have tested
    // nothing.
    if (corpus.empty()) {
        std::fprintf(stderr, "no corpus in %s\n", argv[1]);
        return 2;
    }
    // The unchanged entries go first, so a failure here does not depend on the seed.
    for (const Bytes& b : corpus) LLVMFuzzerTestOneInput(b.data(), b.size());
    // The same seed repeats the same mutations as long as the corpus is loaded in the same order.
    std::mt19937 rng(seed);
    for (long i = 0; i < mutations; ++i) {
        Bytes b = mutate(corpus[rng() % corpus.size()], rng);
        LLVMFuzzerTestOneInput(b.data(), b.size());
    }
    // Reached only when no input broke a property, since the entry point aborts on one.
    std::printf("services replay: %zu corpus entries, %ld mutations (seed %u): no fault\n", corpus.size(), mutations,
                seed);
    return 0;
}

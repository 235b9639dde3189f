// Checks of the shipped sound files: each is well-formed 16-bit mono PCM with
// consistent header sizes, sound effects fade in and out, and every music
// piece loops without a jump where its end meets its start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Result of parseWav. Check problem first: after a failure samples is empty, but rate may already
// hold the value from the fmt chunk.
struct Pcm {
    int rate = 0;
    std::vector<int16_t> samples;
    std::string problem;  // empty when the file is valid
};

// Reads four bytes, lowest first: 44 AC 00 00 gives 0xAC44, which is 44100. The top byte is cast
// before the shift because a value of 0x80 or more would not fit a signed int. The caller must
// make sure that at + 3 is inside the buffer.
uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t u16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

// Walks the RIFF chunks and accepts only 16-bit mono PCM at 22.05 or 44.1 kHz
// whose sizes add up exactly to the file length.
Pcm parseWav(const std::vector<uint8_t>& b) {
    Pcm pcm;
    // Drops samples already collected, so a file that fails late never hands out half its sound.
    auto fail = [&](const std::string& why) {
        pcm.problem = why;
        pcm.samples.clear();
        return pcm;
    };
    if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
        std::string(b.begin() + 8, b.begin() + 12) != "WAVE")
        return fail("not a RIFF/WAVE file");
    // The RIFF size leaves out its own tag and size field, hence the 8. The ull suffix makes the
    // sum 64 bits wide, so a size near the 32-bit limit cannot wrap round and match by accident.
    if (u32(b, 4) + 8ull != b.size()) return fail("RIFF size does not match the file length");
    bool haveFmt = false, haveData = false;
    size_t at = 12;
    while (at < b.size()) {
        if (at + 8 > b.size()) return fail("truncated chunk header");
        std::string id(b.begin() + at, b.begin() + at + 4);
        // Kept in 64 bits so that body + size cannot wrap in the bounds check below.
        uint64_t size = u32(b, at + 4);
        size_t body = at + 8;
        if (body + size > b.size()) return fail("chunk " + id + " runs past the end");
        if (id == "fmt ") {
            // Together with the bounds check above, this keeps the reads up to body + 15 inside
            // the buffer.
            if (size < 16) return fail("short fmt chunk");
            uint16_t format = u16(b, body), channels = u16(b, body + 2), align = u16(b, body + 12),
                     bits = u16(b, body + 14);
            uint32_t rate = u32(b, body + 4), byteRate = u32(b, body + 8);
            if (format != 1) return fail("not PCM");
            if (channels != 1) return fail("not mono");
            if (bits != 16 || align != 2) return fail("not 16-bit");
            if (rate != 22050 && rate != 44100) return fail("unexpected sample rate");
            // One channel of two bytes per sample: 22050 Hz must state 44100 bytes per second.
            if (byteRate != rate * 2) return fail("byte rate does not match");
            pcm.rate = static_cast<int>(rate);
            haveFmt = true;
        } else if (id == "data") {
            if (!haveFmt) return fail("data before fmt");
            if (size % 2) return fail("odd data size");
            for (size_t i = 0; i < size; i += 2) pcm.samples.push_back(static_cast<int16_t>(u16(b, body + i)));
            haveData = true;
        }
        // Chunks with other ids are stepped over here too. A size of 5 moves on by 6.
        at = body + size + (size & 1);  // chunks are padded to even length
    }
    // The position can only overshoot: an odd last chunk without its padding byte leaves it one
    // past the end.
    if (at != b.size()) return fail("chunks do not end at the file end");
    if (!haveFmt || !haveData) return fail("missing fmt or data chunk");
    return pcm;
}

// A file that cannot be opened gives an empty vector, which parseWav then reports as not being a
// RIFF/WAVE file.
std::vector<uint8_t> readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// With the error code, a missing folder gives an empty list instead of an exception, so callers
// must check the count. Subfolders are not searched. Sorting gives a fixed order, as directory
// order is unspecified.
std::vector<fs::path> wavFiles(const fs::path& dir) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.path().extension() == ".wav") out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

const fs::path kSound = fs::path(LUDO_SOURCE_DIR) / "assets" / "Sound";
const fs::path kAudio = fs::path(LUDO_SOURCE_DIR) / "assets" / "Audio";
constexpr int kFullScale = 32767;
// Integer division: 32767 / 100 is 327.
constexpr int kOnePercent = kFullScale / 100;

// Widening to int lets -32768 count as 32768, which is above kFullScale and so still counts as
// clipping. An empty input gives 0.
int peak(const std::vector<int16_t>& s) {
    int m = 0;
    for (int16_t v : s) m = std::max(m, std::abs(static_cast<int>(v)));
    return m;
}

// A minimal valid file to prove the parser rejects each kind of damage.
std::vector<uint8_t> makeWav(uint16_t channels, uint32_t rate, const std::vector<int16_t>& samples) {
    std::vector<uint8_t> b;
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto put16 = [&](uint16_t v) {
        b.push_back(v & 0xFF);
        b.push_back(v >> 8);
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(t[i]));
    };
    uint32_t data = static_cast<uint32_t>(samples.size() * 2);
    tag("RIFF");
    // The 36 bytes are 4 for WAVE, 24 for the fmt chunk with its header and 8 for the data header.
    put32(36 + data);
    tag("WAVE");
    tag("fmt ");
    put32(16);
    put16(1);
    put16(channels);
    put32(rate);
    put32(rate * 2 * channels);
    put16(static_cast<uint16_t>(2 * channels));
    put16(16);
    tag("data");
    put32(data);
    for (int16_t s : samples) put16(static_cast<uint16_t>(s));
    return b;
}

TEST(WavParser, AcceptsGoodFilesAndRejectsDamagedOnes) {
    const std::vector<int16_t> samples{0, 100, -100, 0};
    auto good = makeWav(1, 22050, samples);
    Pcm ok = parseWav(good);
    EXPECT_EQ(ok.problem, "");
    EXPECT_EQ(ok.samples, samples);

    auto shortRiff = good;
    // Four samples make 8 data bytes and a RIFF size of 44. Taking 2 off leaves 42, which no
    // longer fits the 52-byte file.
    shortRiff[4] -= 2;
    auto longData = good;
    // The data size grows from 8 to 16 while the RIFF size still fits, so only the check for a
    // chunk running past the end can catch it.
    longData[40] += 8;
    auto truncated = good;
    truncated.resize(good.size() - 2);
    // The byte rate is computed from the same odd rate, so the header is consistent and only the
    // list of accepted rates rejects it.
    auto oddRate = makeWav(1, 16000, samples);
    auto stereo = makeWav(2, 22050, samples);
    auto notPcm = good;
    notPcm[20] = 3;
    for (const auto& bad : {shortRiff, longData, truncated, oddRate, stereo, notPcm})
        EXPECT_NE(parseWav(bad).problem, "");
}

TEST(SoundAssets, EffectsForEveryIdAreShortCleanPcm) {
    for (int id = 0; id <= 6; ++id) {
        const fs::path p = kSound / ("sfx" + std::to_string(id) + ".wav");
        ASSERT_TRUE(fs::exists(p)) << p;
        Pcm pcm = parseWav(readAll(p));
        ASSERT_EQ(pcm.problem, "") << p;
        const double seconds = static_cast<double>(pcm.samples.size()) / pcm.rate;
        EXPECT_GT(seconds, 0.03) << p;
        EXPECT_LT(seconds, 3.0) << p;
        const int top = peak(pcm.samples);
        EXPECT_GT(top, kFullScale / 10) << p << " is nearly silent";
        EXPECT_LT(top, kFullScale) << p << " clips";
        // Faded in and out: no click when playback starts or stops.
        EXPECT_LE(std::abs(pcm.samples.front()), kOnePercent) << p;
        EXPECT_LE(std::abs(pcm.samples.back()), kOnePercent) << p;
    }
}

TEST(SoundAssets, EveryWavFileParses) {
    auto files = wavFiles(kSound);
    auto music = wavFiles(kAudio);
    files.insert(files.end(), music.begin(), music.end());
    // Seven effects and two music pieces make nine. Without this floor, empty folders would pass
    // the loop below.
    ASSERT_GE(files.size(), 9u);
    for (const auto& p : files) EXPECT_EQ(parseWav(readAll(p)).problem, "") << p;
}

TEST(MusicAssets, PiecesLoopWithoutAJump) {
    auto files = wavFiles(kAudio);
    ASSERT_GE(files.size(), 2u);
    for (const auto& p : files) {
        Pcm pcm = parseWav(readAll(p));
        ASSERT_EQ(pcm.problem, "") << p;
        const auto& s = pcm.samples;
        const double seconds = static_cast<double>(s.size()) / pcm.rate;
        EXPECT_GE(seconds, 20.0) << p;
        EXPECT_LE(seconds, 40.0) << p;
        EXPECT_LT(peak(s), kFullScale) << p << " clips";
        EXPECT_GT(peak(s), kFullScale / 4) << p << " is too quiet";
        ASSERT_GE(s.size(), 3u);
        const int last = s[s.size() - 1], beforeLast = s[s.size() - 2], first = s[0];
        // The step from the last sample to the first is no bigger than a
        // quiet ordinary step, and the waveform keeps its slope across it.
        EXPECT_LE(std::abs(first - last), kOnePercent) << p;
        // Extends the last step in a straight line: with 80 then 100 at the end, 120 is expected,
        // so a first sample of 130 is off by 10, well within 327.
        EXPECT_LE(std::abs(first - (2 * last - beforeLast)), kOnePercent) << p;
    }
}

TEST(AssetSize, TextsFlagsAndSoundsStaySmall) {
    // The iterators below take no error code, so a missing folder throws and fails the test
    // instead of counting as zero bytes.
    uintmax_t total = 0;
    for (const char* dir : {"texts", "Flags", "Sound", "Audio"})
        for (const auto& e : fs::recursive_directory_iterator(fs::path(LUDO_SOURCE_DIR) / "assets" / dir))
            if (e.is_regular_file()) total += e.file_size();
    EXPECT_LT(total, 8u * 1024 * 1024);
}

}  // namespace

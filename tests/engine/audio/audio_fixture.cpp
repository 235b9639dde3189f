/*
 * Builds sound files byte by byte in memory and gives each audio test a private assets root to
 * read them from. The put helpers append little-endian values, which the WAV and Ogg builders
 * chain into headers followed by filler audio. Set-up starts the base engine first, then audio,
 * then swaps the resource root; tear-down puts the old root back before deleting the folder.
 */
#include "tests/engine/audio/audio_fixture.h"

#include <fstream>
#include <random>

#include "engine/audio/audio_clip.h"
#include "engine/res/resources.h"

namespace audiotest {

void put16(Bytes& b, unsigned v) {
    b.push_back(v & 0xff);
    b.push_back((v >> 8) & 0xff);
}
void put32(Bytes& b, std::uint32_t v) {
    put16(b, v & 0xffff);
    put16(b, v >> 16);
}
void put64(Bytes& b, std::uint64_t v) {
    put32(b, static_cast<std::uint32_t>(v));
    put32(b, static_cast<std::uint32_t>(v >> 32));
}
// Byte by byte: g++ 12 misreads a range insert into an empty vector as an
// overflow (-Wstringop-overflow).
void putTag(Bytes& b, const char* tag) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(tag[i]));
}

// With no LIST chunk the "fmt " body starts at byte 20, block align sits at 32 and "data" at 36;
// sound_file_test.cpp cuts and patches at these offsets, so the layout must hold.
Bytes wavBytes(const WavSpec& s) {
    unsigned block = s.channels * s.bits / 8;
    std::uint32_t dataBytes = s.frames * block;
    Bytes b;
    putTag(b, "RIFF");
    put32(b, 0);  // patched below
    putTag(b, "WAVE");
    if (s.listChunkFirst) {
        putTag(b, "LIST");
        // The size leaves out the pad byte, so a reader has to skip 6 bytes, not 5, to land on
        // "fmt ".
        put32(b, 5);
        b.insert(b.end(), {'I', 'N', 'F', 'O', 'x', 0});  // 5 bytes + pad
    }
    putTag(b, "fmt ");
    put32(b, 16);
    put16(b, 1);
    put16(b, s.channels);
    put32(b, s.rate);
    put32(b, s.rate * block);
    put16(b, block);
    put16(b, s.bits);
    putTag(b, "data");
    // An override changes this field alone; the bytes appended and the RIFF size still follow the
    // frame count.
    put32(b, s.dataSizeField >= 0 ? static_cast<std::uint32_t>(s.dataSizeField) : dataBytes);
    b.resize(b.size() + dataBytes, 0);
    // The RIFF size excludes the tag and the size field itself: 4410 mono 16-bit frames make 8864
    // bytes, so 8856 is stored.
    std::uint32_t riff = static_cast<std::uint32_t>(b.size() - 8);
    for (int i = 0; i < 4; ++i) b[4 + i] = (riff >> (8 * i)) & 0xff;
    return b;
}

namespace {
void oggPage(Bytes& b, std::uint8_t type, std::uint64_t granule, std::uint32_t seq, const Bytes& packet) {
    putTag(b, "OggS");
    b.push_back(0);
    b.push_back(type);
    put64(b, granule);
    put32(b, 0x1234);  // serial
    put32(b, seq);
    put32(b, 0);  // checksum: not checked by the reader
    b.push_back(1);
    // One segment length describes the whole packet, so it must stay below 255 bytes; here packets
    // are 30 and 40.
    b.push_back(static_cast<std::uint8_t>(packet.size()));
    b.insert(b.end(), packet.begin(), packet.end());
}
}  // namespace

Bytes oggBytes(int rate, int channels, std::uint64_t samples) {
    Bytes id{1, 'v', 'o', 'r', 'b', 'i', 's'};
    put32(id, 0);
    id.push_back(static_cast<std::uint8_t>(channels));
    put32(id, rate);
    put32(id, 0);
    put32(id, 128000);
    put32(id, 0);
    id.push_back(0xb8);
    id.push_back(1);
    Bytes b;
    oggPage(b, 2, 0, 0, id);
    oggPage(b, 0, samples / 2, 1, Bytes(40, 0x55));
    // Type 4 marks the last page, as 2 marks the first. Its granule gives the length: 132300
    // samples at 44100 Hz is 3 seconds.
    oggPage(b, 4, samples, 2, Bytes(40, 0x55));
    return b;
}

void writeFile(const std::filesystem::path& file, const Bytes& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace audiotest

void AudioTest::SetUp() {
    HeadlessEngineTest::SetUp();
    eng::audio::init(true);
    std::random_device rd;
    assets = std::filesystem::temp_directory_path() / ("ludo-audio-" + std::to_string(rd()));
    std::filesystem::create_directories(assets);
    oldRoot = eng::Resources::root();
    eng::Resources::setRoot(assets.string());
}

void AudioTest::TearDown() {
    HeadlessEngineTest::TearDown();
    eng::Resources::setRoot(oldRoot);
    std::error_code ec;
    std::filesystem::remove_all(assets, ec);
}

void AudioTest::addWav(const std::string& relPath, double seconds) {
    audiotest::WavSpec s;
    // Adding 0.5 rounds to the nearest frame, so a product just under a whole number doesn't lose
    // one.
    s.frames = static_cast<std::uint32_t>(seconds * s.rate + 0.5);
    audiotest::writeFile(assets / relPath, audiotest::wavBytes(s));
}

int AudioTest::logCount(const std::string& part) {
    int n = 0;
    // Counts log entries, not occurrences: an entry holding the text twice adds one.
    for (const auto& e : eng::Log::peek()) n += e.text.find(part) != std::string::npos ? 1 : 0;
    return n;
}

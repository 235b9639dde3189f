#pragma once
// A fresh headless run per test, with an assets folder of its own in a
// temporary directory, and writers for small sound files.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "tests/support/headless_engine.h"

namespace audiotest {

using Bytes = std::vector<std::uint8_t>;

void put16(Bytes& b, unsigned v);
void put32(Bytes& b, std::uint32_t v);
void put64(Bytes& b, std::uint64_t v);
void putTag(Bytes& b, const char* tag);

// A PCM WAV: `frames` sample frames of silence. `dataSizeField` overrides
// the size written in the data chunk header (to fake a cut-short file).
struct WavSpec {
    int rate = 44100;
    int channels = 1;
    int bits = 16;
    std::uint32_t frames = 22050;
    bool listChunkFirst = false;  // an odd-sized LIST chunk before "fmt "
    long long dataSizeField = -1;
};
Bytes wavBytes(const WavSpec& spec);
// An Ogg Vorbis stream skeleton: identification header page, then a last
// page whose granule position is `samples`.
Bytes oggBytes(int rate, int channels, std::uint64_t samples);

void writeFile(const std::filesystem::path& file, const Bytes& bytes);

}  // namespace audiotest

class AudioTest : public ludotest::HeadlessEngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a WAV of that many seconds (44.1 kHz mono) under the assets folder.
    void addWav(const std::string& relPath, double seconds);
    int logCount(const std::string& part);

    std::filesystem::path assets;
    std::string oldRoot;
};

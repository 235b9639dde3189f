// Lengths read from file headers, with no device.
#include <gtest/gtest.h>

#include "engine/audio/sound_file.h"
#include "tests/engine/audio/audio_fixture.h"

using namespace eng;
using audiotest::WavSpec;

namespace {

struct WavCase {
    const char* name;
    WavSpec spec;
    double seconds;
};

TEST(SoundFile, WavLengthFromHeader) {
    const WavCase cases[] = {
        {"mono 16-bit", {44100, 1, 16, 22050, false, -1}, 0.5},
        {"stereo 16-bit", {44100, 2, 16, 88200, false, -1}, 2.0},
        {"stereo 8-bit 22 kHz", {22050, 2, 8, 11025, false, -1}, 0.5},
        {"odd-sized chunk before fmt", {48000, 1, 16, 12000, true, -1}, 0.25},
        // A size larger than the file (cut short or a streaming placeholder):
        // only the bytes present count.
        {"data size past the end", {44100, 1, 16, 4410, false, 1000000}, 0.1},
        {"data size placeholder", {44100, 1, 16, 4410, false, 0xFFFFFFFFll}, 0.1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SoundFileInfo info = parseSoundFile(audiotest::wavBytes(c.spec));
        ASSERT_TRUE(info.valid) << info.error;
        EXPECT_EQ(info.format, "wav");
        EXPECT_EQ(info.sampleRate, c.spec.rate);
        EXPECT_EQ(info.channels, c.spec.channels);
        EXPECT_NEAR(info.seconds, c.seconds, 1e-9);
    }
}

TEST(SoundFile, BrokenWavHeadersAreRejected) {
    audiotest::Bytes good = audiotest::wavBytes({});
    audiotest::Bytes notRiff = good;
    notRiff[0] = 'X';
    audiotest::Bytes noData(good.begin(), good.begin() + 36);  // header up to the end of "fmt "
    audiotest::Bytes zeroBlock = good;
    zeroBlock[32] = zeroBlock[33] = 0;  // block align
    audiotest::Bytes shortFmt(good.begin(), good.begin() + 24);
    for (const auto* b : {&notRiff, &noData, &zeroBlock, &shortFmt}) {
        SoundFileInfo info = parseSoundFile(*b);
        EXPECT_FALSE(info.valid);
        EXPECT_FALSE(info.error.empty());
    }
    EXPECT_FALSE(parseSoundFile({}).valid);
}

TEST(SoundFile, OggVorbisLengthFromLastGranule) {
    SoundFileInfo info = parseSoundFile(audiotest::oggBytes(44100, 2, 44100 * 3));
    ASSERT_TRUE(info.valid) << info.error;
    EXPECT_EQ(info.format, "ogg");
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.sampleRate, 44100);
    EXPECT_NEAR(info.seconds, 3.0, 1e-9);

    // An Ogg stream that is not Vorbis (the identification packet differs).
    audiotest::Bytes other = audiotest::oggBytes(44100, 2, 1000);
    other[29] = 'X';
    EXPECT_FALSE(parseSoundFile(other).valid);
}

}  // namespace

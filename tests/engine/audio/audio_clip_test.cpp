// Clips by asset path: extensions, cache, missing and unreadable files.
#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"
#include "tests/engine/audio/audio_fixture.h"

using namespace eng;

// Each sound exists in one format only, so the song can be found only by going on to Ogg.
TEST_F(AudioTest, ClipLoadsByPathTryingWavThenOgg) {
    addWav("Sound/click.wav", 0.25);
    audiotest::writeFile(assets / "Audio/song.ogg", audiotest::oggBytes(22050, 1, 22050 * 4));

    AudioClipRef click = AudioClip::load("Sound/click");
    ASSERT_TRUE(click);
    EXPECT_EQ(click->path, "Sound/click");
    EXPECT_NEAR(click->length, 0.25, 1e-4);

    AudioClipRef song = AudioClip::load("Audio/song");
    ASSERT_TRUE(song);
    EXPECT_EQ(song->format, "ogg");
    // 22050 * 4 samples at 22050 per second.
    EXPECT_NEAR(song->length, 4.0, 1e-9);

    EXPECT_TRUE(AudioClip::load("Sound/click.wav"));
    // Compares handles, so a second load with equal contents would fail.
    EXPECT_EQ(AudioClip::load("Sound/click"), click) << "loaded once, then cached";
}

TEST_F(AudioTest, MissingOrUnreadableClipGivesEmptyHandleAndOneLogLine) {
    EXPECT_EQ(AudioClip::load("Sound/nothing"), nullptr);
    EXPECT_EQ(logCount("Sound/nothing"), 1);

    // The file exists but does not begin with a RIFF tag, so the refusal has to come from reading
    // it, not from the search.
    audiotest::writeFile(assets / "Sound/noise.wav", {'j', 'u', 'n', 'k', 0, 1, 2, 3, 4, 5, 6, 7});
    Log::clear();
    EXPECT_EQ(AudioClip::load("Sound/noise"), nullptr);
    EXPECT_EQ(logCount("Sound/noise"), 1);
}

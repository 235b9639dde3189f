// AudioSource timing, one-shots, the play record and the music report, on
// the silent device with 20 ms frames.
#include "engine/audio/audio_source.h"
#include "engine/core/time.h"
#include "tests/engine/audio/audio_fixture.h"

using namespace eng;

namespace {

// One source on the object "Speaker" and three clips of 0.1, 0.5 and 1 s. A frame is 0.02 s, so 50
// frames make a second.
class SourceTest : public AudioTest {
protected:
    void SetUp() override {
        // Comes first, as it creates the folder that addWav writes to and load reads from.
        AudioTest::SetUp();
        addWav("Sound/half.wav", 0.5);
        addWav("Sound/click.wav", 0.1);
        addWav("Audio/song.wav", 1.0);
        half = AudioClip::load("Sound/half");
        click = AudioClip::load("Sound/click");
        song = AudioClip::load("Audio/song");
        ASSERT_TRUE(half && click && song);
        src = scene().create("Speaker")->addComponent<AudioSource>();
        audio::playedSince();  // start each test with an empty record
    }
    AudioClipRef half, click, song;
    AudioSource* src = nullptr;
};

TEST_F(SourceTest, ClipPlaysForItsLengthInRealTime) {
    src->setClip(half);
    src->play();
    EXPECT_TRUE(src->isPlaying());
    frames(10);  // 0.2 s
    EXPECT_TRUE(src->isPlaying());
    EXPECT_NEAR(src->time(), 0.2, 1e-6);
    // The checks lie one frame before and one frame after the end at 0.5 s, so rounding on the
    // 25th frame does not matter.
    frames(14);  // 0.48 s
    EXPECT_TRUE(src->isPlaying());
    frames(2);  // 0.52 s
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(src->time(), 0);
    EXPECT_EQ(audio::device().activeVoices(), 0) << "the finished voice is released";
}

TEST_F(SourceTest, PausedGameDoesNotHoldSound) {
    // Stops game time only. The 26 frames are still 0.52 s of real time, enough for the clip to
    // end; on game time it would play on.
    Time::timeScale = 0;
    src->setClip(half);
    src->play();
    frames(26);
    EXPECT_FALSE(src->isPlaying());
}

TEST_F(SourceTest, LoopPlaysUntilStopped) {
    src->setClip(half);
    src->setLoop(true);
    src->play();
    frames(160);  // 3.2 s: six passes and a bit
    EXPECT_TRUE(src->isPlaying());
    // 3.2 s are six passes of 0.5 s, which leaves 0.2 s into the seventh.
    EXPECT_NEAR(src->time(), 0.2, 1e-6);
    src->stop();
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(audio::device().activeVoices(), 0);
}

// Clearing the loop must not cut the sound at once: the second pass runs to its end at 1.0 s, with
// checks at 0.98 s and 1.02 s.
TEST_F(SourceTest, LoopSwitchedOffEndsAtTheEndOfThePass) {
    src->setClip(half);
    src->setLoop(true);
    src->play();
    frames(35);  // 0.7 s: 0.2 s into the second pass
    src->setLoop(false);
    frames(14);  // 0.48 s into it
    EXPECT_TRUE(src->isPlaying());
    frames(2);
    EXPECT_FALSE(src->isPlaying());
}

TEST_F(SourceTest, LoopSwitchedOnDuringAPassKeepsPlaying) {
    src->setClip(half);
    src->play();
    frames(10);
    src->setLoop(true);
    frames(50);  // 1.2 s
    EXPECT_TRUE(src->isPlaying());
    // 1.2 s are two passes and 0.2 s. Had the clip begun again at the switch, the position would
    // be 0 here, after exactly two passes.
    EXPECT_NEAR(src->time(), 0.2, 1e-6);
    EXPECT_EQ(audio::device().activeVoices(), 1) << "one looping voice took over from the single pass";
    EXPECT_EQ(audio::playedSince().size(), 1u) << "still one play";
}

TEST_F(SourceTest, OneShotPlaysOnTopWithoutStoppingTheClip) {
    src->setClip(song);
    src->setVolume(0.8f);
    src->play();
    frames(10);
    src->playOneShot(click, 0.5f);
    src->playOneShot(click, 0.5f);
    EXPECT_EQ(audio::device().activeVoices(), 3) << "the clip and two overlapping one-shots";
    EXPECT_NEAR(src->time(), 0.2, 1e-6) << "the clip was not restarted";
    // 0.12 s, just longer than the click.
    frames(6);
    EXPECT_EQ(audio::device().activeVoices(), 1) << "one-shots end after their own length";
    EXPECT_TRUE(src->isPlaying());

    // Kept in a variable because reading the record empties it; the entries stand in the order in
    // which the sounds started.
    auto played = audio::playedSince();
    ASSERT_EQ(played.size(), 3u);
    EXPECT_EQ(played[0].clip, "Audio/song");
    EXPECT_FALSE(played[0].oneShot);
    EXPECT_FLOAT_EQ(played[0].volume, 0.8f);
    EXPECT_EQ(played[1].clip, "Sound/click");
    EXPECT_TRUE(played[1].oneShot);
    EXPECT_FLOAT_EQ(played[1].volume, 0.4f) << "source volume times the scale";
    EXPECT_EQ(played[1].object, "Speaker");
    EXPECT_TRUE(audio::playedSince().empty()) << "drained";
}

TEST_F(SourceTest, OneShotAloneCountsAsPlaying) {
    src->playOneShot(click);
    EXPECT_TRUE(src->isPlaying());
    frames(6);
    EXPECT_FALSE(src->isPlaying());
    // A null clip is reported in the log and starts nothing.
    src->playOneShot(nullptr);
    EXPECT_EQ(logCount("without a clip"), 1);
    EXPECT_FALSE(src->isPlaying());
}

TEST_F(SourceTest, StopEndsOneShotsTooAndPlayRestarts) {
    src->setClip(half);
    src->play();
    // The one-shot lasts 1 s and is still running at the second play, which restarts the clip
    // alone: hence two voices, not one or three.
    src->playOneShot(song);
    frames(10);
    src->play();
    EXPECT_NEAR(src->time(), 0, 1e-9) << "play restarts the clip";
    EXPECT_EQ(audio::device().activeVoices(), 2);
    src->stop();
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(audio::device().activeVoices(), 0);
}

TEST_F(SourceTest, PauseHoldsThePosition) {
    src->setClip(half);
    src->play();
    frames(10);
    src->pause();
    EXPECT_FALSE(src->isPlaying());
    // 1 s, twice the length of the clip, so a pause that let the time run on would be seen.
    frames(50);
    EXPECT_NEAR(src->time(), 0.2, 1e-6);
    src->unPause();
    // The 0.28 s add to the 0.2 s from before the pause.
    frames(14);  // 0.48 s played
    EXPECT_TRUE(src->isPlaying());
    frames(2);
    EXPECT_FALSE(src->isPlaying());
}

TEST_F(SourceTest, VolumeIsClampedAndReported) {
    src->setVolume(1.7f);
    EXPECT_EQ(src->volume(), 1.0f);
    src->setVolume(-1);
    EXPECT_EQ(src->volume(), 0.0f);

    src->setClip(song);
    src->setLoop(true);
    src->setVolume(0.3f);
    src->play();
    // Changed after play to tell the two reports apart: the current music follows the source to
    // 0.6, the play record stays at 0.3.
    src->setVolume(0.6f);
    auto music = audio::currentMusic();
    ASSERT_TRUE(music);
    EXPECT_TRUE(music->playing);
    EXPECT_EQ(music->clip, "Audio/song");
    EXPECT_EQ(music->object, "Speaker");
    EXPECT_FLOAT_EQ(music->volume, 0.6f);
    EXPECT_FLOAT_EQ(audio::playedSince().at(0).volume, 0.3f) << "the record keeps the volume it started at";
}

// Both sources loop from the middle on. While both play, the one started later wins; when both are
// stopped, one is still reported, with `playing` false.
TEST_F(SourceTest, CurrentMusicIsTheLoopingSourceThatPlayedLast) {
    EXPECT_FALSE(audio::currentMusic());
    src->setClip(click);
    src->play();
    EXPECT_FALSE(audio::currentMusic()) << "a sound that does not loop is not music";

    auto* other = scene().create("Music")->addComponent<AudioSource>();
    other->setClip(song);
    other->setLoop(true);
    other->play();
    src->setClip(half);
    src->setLoop(true);
    src->play();
    EXPECT_EQ(audio::currentMusic()->object, "Speaker");
    src->stop();
    EXPECT_EQ(audio::currentMusic()->object, "Music") << "a playing one beats a stopped one";
    other->stop();
    auto music = audio::currentMusic();
    ASSERT_TRUE(music);
    EXPECT_FALSE(music->playing);
}

TEST_F(SourceTest, NewClipStopsTheOldOne) {
    src->setClip(half);
    src->play();
    src->setClip(song);
    // Setting a clip ends the old sound but does not start the new one; that takes another play.
    EXPECT_FALSE(src->isPlaying());
    src->play();
    EXPECT_TRUE(src->isPlaying());
}

TEST_F(SourceTest, InactiveSourceRefusesAndDeactivationStops) {
    src->setClip(half);
    src->setLoop(true);
    src->play();
    src->gameObject()->setActive(false);
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(audio::device().activeVoices(), 0);
    // Refused with a log line and no voice. The count of 1 also shows that the deactivation before
    // it did not log the same message.
    src->play();
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(logCount("cannot play"), 1);
}

TEST_F(SourceTest, DestroyedSourceSilencesItsVoices) {
    src->setClip(half);
    src->setLoop(true);
    src->play();
    src->playOneShot(click);
    scene().destroy(src->gameObject());
    // One frame lets the destruction take effect. It is shorter than the 0.1 s of the click, and
    // the clip loops, so neither voice could have ended by itself.
    frames(1);
    EXPECT_EQ(audio::device().activeVoices(), 0);
    EXPECT_FALSE(audio::currentMusic());
}

TEST_F(SourceTest, SceneDataCreatesAndConfiguresSources) {
    ASSERT_TRUE(scene().loadText(R"({"objects": [
        {"name": "Music", "components": [{"type": "AudioSource", "values":
            {"clip": "Audio/song", "volume": 0.4, "loop": true, "playOnAwake": true}}]},
        {"name": "Sfx", "components": [{"type": "AudioSource", "values": {"clip": "Sound/click"}}]}
    ]})"));
    auto* music = scene().find("Music")->getComponent<AudioSource>();
    auto* sfx = scene().find("Sfx")->getComponent<AudioSource>();
    ASSERT_TRUE(music && sfx);
    // No frame has run since loadText, so `playOnAwake` has to act during the load.
    EXPECT_TRUE(music->isPlaying());
    EXPECT_TRUE(music->loop());
    EXPECT_FLOAT_EQ(music->volume(), 0.4f);
    EXPECT_FALSE(sfx->isPlaying()) << "playOnAwake is off by default";
    // Asserted because the path is read through this handle next.
    ASSERT_TRUE(sfx->clip());
    EXPECT_EQ(sfx->clip()->path, "Sound/click");
}

}  // namespace

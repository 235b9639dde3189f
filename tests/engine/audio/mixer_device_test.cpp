// The SDL2_mixer device on SDL's dummy driver (no sound card needed), and
// the fall-back to the silent device when no device opens.
#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/audio/audio_source.h"
#include "tests/engine/audio/audio_fixture.h"

using namespace eng;

namespace {

class MixerTest : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        const char* old = std::getenv("SDL_AUDIODRIVER");
        hadDriver = old != nullptr;
        if (old) oldDriver = old;
    }
    void TearDown() override {
        audio::init(true);  // closes the mixer
        if (hadDriver) setenv("SDL_AUDIODRIVER", oldDriver.c_str(), 1);
        else unsetenv("SDL_AUDIODRIVER");
        AudioTest::TearDown();
    }
    bool hadDriver = false;
    std::string oldDriver;
};

TEST_F(MixerTest, PlaysThroughSdlMixerOnTheDummyDriver) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    audio::init(false);
    ASSERT_EQ(audio::deviceName(), "SDL2_mixer");
    // Long enough that the mixer, which runs on the wall clock, cannot finish
    // it while the test runs.
    addWav("Sound/tone.wav", 5.0);
    auto* src = scene().create("Speaker")->addComponent<AudioSource>();
    src->setClip(AudioClip::load("Sound/tone"));
    src->setLoop(true);
    src->play();
    EXPECT_EQ(audio::device().activeVoices(), 1);
    // More voices than the channels allocated at the start.
    for (int i = 0; i < 20; ++i) src->playOneShot(src->clip(), 0.5f);
    EXPECT_EQ(audio::device().activeVoices(), 21);
    src->pause();
    EXPECT_EQ(audio::device().activeVoices(), 0);
    src->unPause();
    frames(2);  // the frame hook keeps volumes in step
    EXPECT_EQ(audio::device().activeVoices(), 21);
    src->stop();
    EXPECT_EQ(audio::device().activeVoices(), 0);
}

TEST_F(MixerTest, NoDeviceFallsBackToSilenceWithOneWarning) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    audio::init(false);
    EXPECT_EQ(audio::deviceName(), "silent");
    EXPECT_EQ(logCount("No audio device"), 1);
    addWav("Sound/tone.wav", 0.5);
    auto* src = scene().create("Speaker")->addComponent<AudioSource>();
    src->setClip(AudioClip::load("Sound/tone"));
    src->play();
    EXPECT_TRUE(src->isPlaying()) << "timing goes on without sound";
    EXPECT_EQ(audio::playedSince().size(), 1u);
}

// Opened on a thread from the end of the first frame: until it is open
// sources play silently; a looping one still playing then goes on through
// the mixer.
TEST_F(MixerTest, OpensAfterTheFirstFrameWhenAskedAndKeepsTheMusic) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    audio::init(false, true);
    EXPECT_EQ(audio::deviceName(), "silent");
    addWav("Sound/tone.wav", 5.0);
    auto* src = scene().create("Speaker")->addComponent<AudioSource>();
    src->setClip(AudioClip::load("Sound/tone"));
    src->setLoop(true);
    src->play();
    frames(1);
    for (int i = 0; i < 500 && audio::deviceName() != "SDL2_mixer"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        frames(1);
    }
    ASSERT_EQ(audio::deviceName(), "SDL2_mixer");
    EXPECT_EQ(logCount("Audio device open"), 1);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_EQ(audio::device().activeVoices(), 1);
}

// Stopping, or choosing the device again, while it is still being opened
// waits for the opening and leaves the silent device (or the new choice).
TEST_F(MixerTest, ADeviceStillOpeningIsDroppedCleanly) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    audio::init(false, true);
    frames(1);
    audio::shutdown();
    EXPECT_EQ(audio::deviceName(), "silent");
    frames(2);
    EXPECT_EQ(audio::deviceName(), "silent") << "the dropped device came back";
    audio::init(false, true);
    frames(1);
    audio::init(false);
    EXPECT_EQ(audio::deviceName(), "SDL2_mixer");
    frames(2);
    EXPECT_EQ(audio::deviceName(), "SDL2_mixer");
}

}  // namespace

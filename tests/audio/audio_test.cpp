// The sound-effect and music controllers on the silent device of a fresh
// in-process run: stored levels, switching, queues and fades.
#include <gtest/gtest.h>

#include <filesystem>

#include "audio/audio_controller.h"
#include "audio/music_controller.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/prefs/preferences.h"
#include "match/match_calls.h"
#include "shell/register_shell.h"
#include "tests/support/driver_process.h"

namespace ludo {
namespace {
using eng::Preferences;

// Each test gets a run of its own at 60 frames a second, with an empty preferences folder. A test
// stores the levels it needs, then calls load, then runs frames so that the controllers start.
class AudioRun : public ::testing::Test {
protected:
    eng::HeadlessBackend backend{{540, 960}, 1.0 / 60.0};
    std::string dir;
    void SetUp() override {
        // The log setting and the silent device are set up once for the whole process; the steps
        // after this block run before each test.
        static bool ready = false;
        if (!ready) {
            ready = true;
            eng::Log::setEchoToStderr(false);
            eng::audio::init(true);
        }
        registerShellComponents();
        dir = ludotest::makeTempDir("audio-unit");
        eng::Application::get().setBackend(&backend);
        // Follows the registration, which ties the class-wide audio state to this reset, so that
        // no values of an earlier test are left.
        eng::Application::get().resetRun();
        Preferences::open(dir);
        eng::Log::clear();
    }
    void TearDown() override {
        eng::Application::get().resetRun();
        Preferences::close();
        // With an error code, a folder that cannot be removed does not throw out of the teardown.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // The arguments are JSON objects pasted into the scene text as the controllers' field values;
    // "{}" keeps the defaults.
    void load(const std::string& audioValues = "{}", const std::string& musicValues = "{}") {
        ASSERT_TRUE(eng::Scene::current().loadText(
            R"({"objects":[{"name":"AudioController","components":[{"type":"AudioController","values":)" + audioValues +
            R"(}]},{"name":"MusicController","components":[{"type":"MusicController","values":)" + musicValues +
            R"(}]}]})"));
    }
    void frames(int n = 1) { eng::Application::get().runFrames(n); }
    // Compares the whole line, so a new wording in a controller must be copied into these tests.
    bool logged(const std::string& text) {
        for (const auto& e : eng::Log::peek())
            if (e.text == text) return true;
        return false;
    }
    // Dereferenced without a check: load has to come first.
    AudioController& sfx() { return *AudioController::inst; }
    MusicController& music() { return *MusicController::inst; }
};

TEST_F(AudioRun, SoundLevelAppliedOrDefaulted) {
    load();
    frames();
    // Nothing was stored, so 0.7 is the controller's own default, which it also writes to the
    // preferences.
    EXPECT_FLOAT_EQ(Preferences::getFloat("SoundLevel"), 0.7f);
    EXPECT_FLOAT_EQ(sfx().source()->volume(), 0.7f);
    EXPECT_TRUE(sfx().on);

    Preferences::setFloat("SoundLevel", 0);
    // Initialize reads the stored level again, so a call follows each change. Level 0 acts as a
    // switch: `on` goes false and the source is not touched.
    sfx().Initialize();
    EXPECT_FALSE(sfx().on);
    sfx().PlaySound(0);
    EXPECT_TRUE(AudioController::drainPlayed().empty());
    EXPECT_FLOAT_EQ(sfx().source()->volume(), 0.7f);  // left as it was

    Preferences::setFloat("SoundLevel", 0.4f);
    sfx().Initialize();
    EXPECT_TRUE(sfx().on);
    sfx().PlaySound(4);
    sfx().PlaySound(4);  // overlapping one-shots
    // Draining also empties the record, which is why the next check sees the 6 alone.
    EXPECT_EQ(AudioController::drainPlayed(), (std::vector<int>{4, 4}));
    EXPECT_TRUE(sfx().source()->isPlaying());
    // The match's sounds arrive through the hook.
    playSound(kSoundOtherWon);
    EXPECT_EQ(AudioController::drainPlayed(), (std::vector<int>{6}));
}

TEST_F(AudioRun, MissingSoundsWarnAndPlayNothing) {
    // Seven entries with a gap at 1, for three kinds of failure: number 7 is past the end, number
    // 1 has an empty name, and "nope" matches no entry.
    load(R"({"sounds":["Sound/sfx0","","Sound/sfx2","Sound/sfx3","Sound/sfx4","Sound/sfx5","Sound/sfx6"]})");
    frames();
    sfx().PlaySound(7);
    EXPECT_TRUE(logged("THIS SHOULD NOT HAPPEN: SoundID 7 not available - array too short!"));
    sfx().PlaySound(1);
    EXPECT_TRUE(logged("THIS SHOULD NOT HAPPEN: SoundID 1 not fount"));
    sfx().PlaySound(std::string("nope"));
    EXPECT_TRUE(logged("THIS SHOULD NOT HAPPEN: Soundfile nope not fount"));
    sfx().PlayBackgroundSound(1);
    EXPECT_TRUE(AudioController::drainPlayed().empty());
    EXPECT_FALSE(sfx().source()->isPlaying());
}

TEST_F(AudioRun, VoiceSoundsIgnoreTheSwitch) {
    load();
    frames();
    sfx().SwitchAudioOff();
    // The second argument marks a voice, which plays although the audio is off; the same name
    // without the mark stays silent. Voices have a switch of their own, `voiceOff`.
    sfx().PlaySound(std::string("sfx3"), true);
    EXPECT_TRUE(sfx().source()->isPlaying());
    // Otherwise the voice still running would make the next check fail.
    sfx().source()->stop();
    sfx().PlaySound(std::string("sfx3"), false);
    EXPECT_FALSE(sfx().source()->isPlaying());
    sfx().voiceOff = true;
    sfx().PlaySound(std::string("sfx3"), true);
    EXPECT_FALSE(sfx().source()->isPlaying());
}

// The checks come at whole seconds after queueing, so the wait is the clip's length rounded up: a
// clip of 1.3 s would hold the next sound back for 2 s.
TEST_F(AudioRun, QueuedSoundWaitsForSilenceCheckingEverySecond) {
    load();
    frames();
    sfx().QueueSound(3);  // silent source: starts at once
    EXPECT_EQ(sfx().source()->clip(), sfx().sound[3]);
    EXPECT_TRUE(sfx().source()->isPlaying());
    double length = sfx().sound[3]->length;
    // With a length of 0 the lower limit on the wait would prove nothing.
    ASSERT_GT(length, 0);
    sfx().QueueSound(5);
    // Waiting is limited to 10 s of game time, so a queue that does not move cannot hang the test.
    double start = eng::Time::time;
    while (sfx().source()->clip() != sfx().sound[5] && eng::Time::time - start < 10) frames();
    double waited = eng::Time::time - start;
    // The first check after the clip ended, on a whole second.
    EXPECT_GE(waited, length);
    EXPECT_LT(waited, length + 1.05);
    EXPECT_NEAR(waited, std::ceil(length), 0.05);

    // Switched off while waiting: dropped at play time.
    sfx().QueueSound(2);
    // Set directly because SwitchAudioOff would also stop the source; sound 5 has to play on so
    // that the queued sound gets its turn and is refused then.
    sfx().on = false;
    frames(600);
    EXPECT_NE(sfx().source()->clip(), sfx().sound[2]);
}

TEST_F(AudioRun, StopAndSwitchOnOff) {
    load();
    frames();
    sfx().PlayBackgroundSound(2);
    sfx().SetLooping(true);
    EXPECT_TRUE(sfx().source()->loop());
    // With true, StopSound also switches the audio off, besides taking the clip from the source.
    sfx().StopSound(true);
    EXPECT_FALSE(sfx().on);
    EXPECT_EQ(sfx().source()->clip(), nullptr);
    sfx().PlayBackgroundSound(2);  // refused while off
    EXPECT_FALSE(sfx().source()->isPlaying());
    sfx().SwitchAudioOn();
    sfx().PlayBackgroundSound(2);
    EXPECT_TRUE(sfx().source()->isPlaying());
    sfx().SwitchAudioOff();
    EXPECT_FALSE(sfx().source()->isPlaying());
}

TEST_F(AudioRun, MusicStartsHalfASecondAfterStartAtTheStoredLevel) {
    Preferences::setFloat("MusicLevel", 0.5f);
    load();
    // 10 frames are 0.17 s, before the half second; the 40 that follow make it 0.83 s, after it.
    frames(10);
    EXPECT_FALSE(music().playing());
    frames(40);
    EXPECT_TRUE(music().playing());
    EXPECT_TRUE(music().on);
    EXPECT_EQ(music().currentSong(), "Audio/music1");
    EXPECT_FLOAT_EQ(music().volume(), 0.5f);
    EXPECT_TRUE(music().source()->loop());

    // A new level while playing: only the volume changes.
    double pos = music().source()->time();
    Preferences::setFloat("MusicLevel", 0.8f);
    music().Initialize();
    EXPECT_FLOAT_EQ(music().volume(), 0.8f);
    // No frame runs in between, so an unchanged position is enough, while a restart would fall
    // back to 0.
    EXPECT_GE(music().source()->time(), pos);

    // Level 0 stops and switches off; raising it again restarts the song.
    Preferences::setFloat("MusicLevel", 0);
    music().Initialize();
    EXPECT_FALSE(music().playing());
    EXPECT_FALSE(music().on);
    Preferences::setFloat("MusicLevel", 0.5f);
    music().Initialize();
    // The song starts within the call here, without the half second of the first start.
    EXPECT_TRUE(music().playing());
    EXPECT_FLOAT_EQ(music().volume(), 0.5f);
}

// A missing music level is not replaced by a default that plays, unlike the sound level. 60 frames
// are 1 s, twice the start delay.
TEST_F(AudioRun, MusicWithoutALevelStaysOff) {
    load();
    frames(60);
    EXPECT_FALSE(music().playing());
    EXPECT_FALSE(music().on);
}

TEST_F(AudioRun, SongChoiceAndErrors) {
    Preferences::setFloat("MusicLevel", 0.5f);
    load("{}", R"({"songNames":["music1","","nosuchsong"]})");
    // 0.67 s, so the start delay is over and a song is playing before the choices begin.
    frames(40);
    music().StartMusic(9);  // beyond the list: ignored
    EXPECT_TRUE(music().playing());
    music().StartMusic(2);
    // An unknown file leaves the current song playing, while the empty name below ends it and
    // clears `on`.
    EXPECT_TRUE(logged("THIS SHOULD NOT HAPPEN: Soundfile nosuchsong not fount (MusicController)"));
    EXPECT_TRUE(music().playing());
    music().StartMusic(1);  // an empty name stops
    EXPECT_FALSE(music().playing());
    EXPECT_FALSE(music().on);
}

// The volume falls from 1 to 0.625, jumps up to 0.75 and then falls until the music stops.
TEST_F(AudioRun, FadeOutTakesAboutThreeSecondsInTwoPhases) {
    Preferences::setFloat("MusicLevel", 1.0f);
    load();
    frames(40);
    ASSERT_TRUE(music().playing());
    music().FadeOutMusic();
    double start = eng::Time::time;
    float minFirst = 1, jump = 0;
    float prev = music().volume();
    while (music().playing() && eng::Time::time - start < 6) {
        frames();
        float v = music().volume();
        if (v > prev + 0.05f) jump = v;  // the second phase starts higher
        // Only the first 1.3 s count, so that the lower values of the second phase stay out of the
        // minimum.
        if (eng::Time::time - start < 1.3) minFirst = std::min(minFirst, v);
        prev = v;
    }
    double took = eng::Time::time - start;
    // 2 * 0.75 * 1.9 + 0.2 is 3.05 s; anything from 2.7 to 3.4 s passes.
    EXPECT_NEAR(took, 2 * 0.75 * 1.9 + 0.2, 0.35);
    EXPECT_NEAR(minFirst, 0.625f, 0.06f);  // five eighths at the end of phase one
    EXPECT_NEAR(jump, 0.75f, 0.06f);
    EXPECT_FALSE(music().playing());
    EXPECT_EQ(music().source()->clip(), nullptr);
}

}  // namespace
}  // namespace ludo

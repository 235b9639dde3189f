/*
 * Plays one song at a time through an audio source added in awake(), with its volume taken from
 * the stored music level. start() delays the first Initialize(), which then decides between
 * stopping, starting a song and only changing the volume of the one already playing. `on` gates
 * both StartMusic forms: Initialize() sets it, and StopMusic() clears it when it stops a playing
 * song. A fade runs as a routine that lowers the volume in steps and ends in StopMusic(true).
 */
#include "audio/music_controller.h"

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/field_table.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/params.h"
#include "engine/core/scene.h"
#include "engine/prefs/preferences.h"

namespace ludo {
namespace {
constexpr const char* kMusicLevelKey = "MusicLevel";
}

void MusicController::configure(const eng::Params& values) {
    // clang-format off
    static const eng::FieldTable<MusicController> table = eng::FieldTable<MusicController>()
        .param("songNames", &MusicController::songNames)
        .param("on", &MusicController::on)
        .param("autoStart", &MusicController::autoStart)
        .param("autoStartWithID", &MusicController::autoStartWithID)
        .param("loop", &MusicController::loop_);
    // clang-format on
    table.configure(*this, values);
}

void MusicController::awake() {
    source_ = gameObject()->addComponent<eng::AudioSource>();
    source_->setLoop(loop_);
    auto all = eng::Scene::current().findAll<MusicController>();
    // Every controller that wakes stores the first one the scene finds, so `inst` does not depend
    // on which wakes last.
    inst = all.empty() ? this : all.front();
    if (!inst)
        eng::Log::error(
            "Could not locate a MusicController object. You have to have exactly one MusicController in the scene.");
    bind("Initialize", [this] { Initialize(); });
    bind("ReInitialize", [this] { ReInitialize(); });
    bind("StartMusic", [this](const eng::Value& v) {
        if (v.isNone()) StartMusic();
        else StartMusic(v.asInt());
    });
    bind("StopMusic", [this](const eng::Value& v) { StopMusic(v.asBool()); });
    bind("FadeOutMusic", [this](const eng::Value& v) {
        if (v.isNone()) FadeOutMusic();
        else startRoutine(FadeOutMusic(v.asFloat()));
    });
    bind("ChangeVolume", [this](const eng::Value& v) { ChangeVolume(v.asFloat()); });
}

// The shell stores the default level during its own start-up; waiting half
// a second leaves it the time to do so.
eng::Routine MusicController::initializeLater() {
    co_await eng::WaitForSeconds{0.5f};
    Initialize();
}

void MusicController::start() { startRoutine(initializeLater()); }

void MusicController::onApplicationQuit() { inst = nullptr; }

void MusicController::onDestroy() {
    if (inst == this) inst = nullptr;
}

void MusicController::Initialize() {
    // The negated comparison treats a level of 0, a negative one and NaN alike as music off.
    if (!eng::Preferences::hasKey(kMusicLevelKey) || !(eng::Preferences::getFloat(kMusicLevelKey) > 0)) {
        StopMusic();
        return;
    }
    on = true;
    source_->setVolume(eng::Preferences::getFloat(kMusicLevelKey));
    // A song already playing is never restarted, so storing a new level only changes its volume.
    // Without `autoStart`, the source plays whatever clip it already holds.
    if (autoStart && !source_->isPlaying()) {
        StartMusic(autoStartWithID);
        return;
    }
    if (source_->isPlaying()) return;
    StartMusic();
}

void MusicController::StartMusic() {
    if (on) source_->play();
}

void MusicController::StartMusic(int id) {
    // A number outside the list is ignored without a warning and leaves the current song alone,
    // while an empty name below stops it.
    if (!on || id < 0 || id >= static_cast<int>(songNames.size())) return;
    const std::string& name = songNames[id];
    if (name.empty()) {
        StopMusic();
        return;
    }
    eng::AudioClipRef clip = eng::AudioClip::load("Audio/" + name);
    if (!clip) {
        eng::Log::warning("THIS SHOULD NOT HAPPEN: Soundfile " + name + " not fount (" + gameObject()->name() + ")");
        return;
    }
    source_->setClip(clip);
    source_->play();
}

void MusicController::StopMusic(bool empty) {
    if (!source_->isPlaying()) return;
    source_->stop();
    if (empty) source_->setClip(nullptr);
    on = false;
}

eng::Routine MusicController::FadeOutMusic(float sec) {
    // With music switched off there is nothing to fade, so a source still playing is stopped at
    // once and its clip dropped.
    if (!on) {
        StopMusic(true);
        co_return;
    }
    // Each step scales this starting volume, not the current one, so the steps do not compound:
    // from 0.8, a factor of 0.75 gives 0.6.
    float startVolume = source_->volume();
    double s = sec - 0.1;
    i = s;
    while (i >= s * 0.25) {
        source_->setVolume(static_cast<float>(startVolume * (0.5 + 0.5 * i / s)));
        co_await eng::WaitForSeconds{0.1f};
        i -= 0.1;
    }
    i = s * 0.75;
    while (i >= 0) {
        source_->setVolume(static_cast<float>(startVolume * i / s));
        co_await eng::WaitForSeconds{0.1f};
        i -= 0.1;
    }
    source_->setVolume(0);
    // Leaves the volume at 0, the clip removed and `on` false, so StartMusic() stays silent until
    // Initialize() restores the level and `on`.
    StopMusic(true);
}

void MusicController::FadeOutMusic() { startRoutine(FadeOutMusic(2.0f)); }

void MusicController::ChangeVolume(float vol) { source_->setVolume(vol); }

std::string MusicController::currentSong() const {
    // The source is null until awake(), so this and the two getters below then answer with an
    // empty text, false and 0.
    return source_ && source_->clip() ? source_->clip()->path : std::string();
}
bool MusicController::playing() const { return source_ && source_->isPlaying(); }
float MusicController::volume() const { return source_ ? source_->volume() : 0.0f; }

}  // namespace ludo

/*
 * Plays the numbered effects and named sound files through one audio source that awake() adds to
 * the controller's own object. Clips are loaded once into `sound`, and the sound hook forwards
 * numbers to whichever controller `inst` names. Short effects go out as one-shots, while
 * background and queued sounds become the source's own clip through PlayThisSound. The `on` and
 * `voiceOff` flags decide what may play. awake() has to run first, since start() and the play
 * methods use the source without checking it.
 */
#include "audio/audio_controller.h"

#include "audio/sound_effects.h"
#include "engine/audio/audio_source.h"
#include "engine/core/field_table.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/params.h"
#include "engine/core/scene.h"
#include "engine/prefs/preferences.h"

namespace ludo {
namespace {
constexpr const char* kSoundLevelKey = "SoundLevel";
constexpr int kGameSounds = 7;

std::string notFound(const std::string& name) { return "THIS SHOULD NOT HAPPEN: Soundfile " + name + " not fount"; }

// Class-wide list behind drainPlayed(), filled only by the numbered PlaySound; sounds played by
// file name leave no entry.
std::vector<int>& played() {
    static std::vector<int> ids;
    return ids;
}
}  // namespace

std::vector<int> AudioController::drainPlayed() {
    std::vector<int> out;
    // Swapping with an empty vector hands over the ids and clears the list in one step, so each id
    // is reported once.
    out.swap(played());
    return out;
}

void AudioController::resetClassState() {
    inst = nullptr;
    played().clear();
}

void AudioController::configure(const eng::Params& values) {
    // clang-format off
    static const eng::FieldTable<AudioController> table = eng::FieldTable<AudioController>()
        .param("sounds", &AudioController::soundPaths_)
        .param("on", &AudioController::on)
        .param("voiceOff", &AudioController::voiceOff);
    // clang-format on
    table.configure(*this, values);
}

void AudioController::awake() {
    if (soundPaths_.empty())
        for (int k = 0; k < kGameSounds; ++k) soundPaths_.push_back("Sound/sfx" + std::to_string(k));
    sound.clear();
    // An empty path still takes a slot, as null, so later numbers do not shift: with paths "a",
    // "", "c", number 2 still plays "c".
    for (const auto& p : soundPaths_) sound.push_back(p.empty() ? nullptr : eng::AudioClip::load(p));
    source_ = gameObject()->addComponent<eng::AudioSource>();

    // With several controllers in the scene, each awake() stores the first one found, so the hook
    // keeps playing through one source.
    auto all = eng::Scene::current().findAll<AudioController>();
    inst = all.empty() ? this : all.front();
    if (!inst)
        eng::Log::error(
            "Could not locate a GameController object. You have to have exactly one GameController in the scene.");
    // The match plays its sounds through the one controller.
    setSoundHook([](int id) {
        // Reads `inst` when the sound is played instead of capturing `this`, so nothing is called
        // once `inst` has been cleared.
        if (inst) inst->PlaySound(id);
    });

    bind("PlaySound", [this](const eng::Value& v) {
        if (v.kind() == eng::Value::Kind::Text) PlaySound(v.asText());
        else PlaySound(v.asInt());
    });
    bind("Initialize", [this] { Initialize(); });
    bind("SwitchAudioOn", [this] { SwitchAudioOn(); });
    bind("SwitchAudioOff", [this] { SwitchAudioOff(); });
    bind("StopSound", [this](const eng::Value& v) { StopSound(v.asBool()); });
    bind("SetLooping", [this](const eng::Value& v) { SetLooping(v.asBool()); });
    bind("QueueSound", [this](const eng::Value& v) {
        if (v.kind() == eng::Value::Kind::Text) QueueSound(v.asText());
        else QueueSound(v.asInt());
    });
    bind("PlayBackgroundSound", [this](const eng::Value& v) {
        if (v.kind() == eng::Value::Kind::Text) PlayBackgroundSound(v.asText());
        else PlayBackgroundSound(v.asInt());
    });
}

void AudioController::start() { Initialize(); }

void AudioController::onApplicationQuit() {
    inst = nullptr;
    setSoundHook({});
}

void AudioController::onDestroy() {
    // Only the controller in use clears the hook; destroying another one leaves the sounds
    // working.
    if (inst == this) {
        inst = nullptr;
        setSoundHook({});
    }
}

void AudioController::Initialize() {
    if (eng::Preferences::hasKey(kSoundLevelKey)) {
        float level = eng::Preferences::getFloat(kSoundLevelKey);
        if (level > 0) {
            source_->setVolume(level);
            SwitchAudioOn();
        } else {
            SwitchAudioOff();
        }
    } else {
        // With no stored level, `on` keeps its configured value; the default is saved so that the
        // next Initialize() finds a level.
        source_->setVolume(0.7f);
        eng::Preferences::setFloat(kSoundLevelKey, 0.7f);
        eng::Preferences::save();
    }
}

eng::AudioClipRef AudioController::loadNamed(const std::string& path, const std::string& name) const {
    eng::AudioClipRef clip = eng::AudioClip::load(path);
    if (!clip) eng::Log::warning(notFound(name));
    return clip;
}

// Returns null both for a number out of range and for an empty slot, each with its own warning, so
// callers only test the result.
eng::AudioClipRef AudioController::clipById(int soundID) const {
    if (soundID < 0 || soundID >= static_cast<int>(sound.size())) {
        eng::Log::warning("THIS SHOULD NOT HAPPEN: SoundID " + std::to_string(soundID) +
                          " not available - array too short!");
        return nullptr;
    }
    if (!sound[soundID]) eng::Log::warning("THIS SHOULD NOT HAPPEN: SoundID " + std::to_string(soundID) + " not fount");
    return sound[soundID];
}

void AudioController::PlaySound(int soundID) {
    if (!on) return;
    eng::AudioClipRef clip = clipById(soundID);
    if (!clip) return;
    source_->playOneShot(clip);
    // Recorded last, so a number dropped because sound is off or its clip is absent never shows up
    // in drainPlayed().
    played().push_back(soundID);
}

void AudioController::PlaySound(const std::string& soundFile) {
    if (!on) return;
    if (auto clip = loadNamed("Sound/" + soundFile, soundFile)) source_->playOneShot(clip);
}

void AudioController::PlaySound(const std::string& soundFile, bool isVoice) {
    // A voice is judged by `voiceOff` alone and plays even while `on` is false; other sounds
    // follow `on`.
    if (isVoice ? voiceOff : !on) return;
    if (auto clip = loadNamed("Sound/" + soundFile, soundFile)) source_->playOneShot(clip);
}

void AudioController::PlayThisSound(const eng::AudioClipRef& clip) {
    source_->setClip(clip);
    source_->play();
}

void AudioController::PlayBackgroundSound(const std::string& soundFile) {
    if (!on) return;
    if (auto clip = loadNamed("Sound/" + soundFile, soundFile)) PlayThisSound(clip);
}

void AudioController::PlayBackgroundSound(int soundID) {
    if (!on) return;
    if (eng::AudioClipRef clip = clipById(soundID)) PlayThisSound(clip);
}

void AudioController::SetLooping(bool yes) { source_->setLoop(yes); }

void AudioController::StopSound(bool empty) {
    source_->stop();
    // Dropping the clip means a later SwitchAudioOn() has nothing to restart; keeping it lets that
    // sound start again.
    if (empty) source_->setClip(nullptr);
    on = false;
}

void AudioController::SwitchAudioOn() {
    on = true;
    if (source_->clip()) source_->play();
}

void AudioController::SwitchAudioOff() {
    on = false;
    source_->stop();
}

// The play condition is checked when the source has fallen silent, not when
// the sound was queued: switching sound off meanwhile drops it.
eng::Routine AudioController::queueRoutine(eng::AudioClipRef clip, std::string missingWarning, bool isVoiceForm,
                                           bool isVoice) {
    while (source_->isPlaying()) co_await eng::WaitForSeconds{1.0f};
    // Only a voice queued through a form that knows about voices is judged by `voiceOff`;
    // everything else, including the plain number form, follows `on`.
    bool allowed = (isVoiceForm && isVoice) ? !voiceOff : on;
    if (!allowed) co_return;
    if (!clip) {
        eng::Log::warning(missingWarning);
        co_return;
    }
    PlayThisSound(clip);
}

void AudioController::QueueSound(const std::string& soundFile) {
    // The clip is loaded now and only the playing waits. The routine takes clip and warning by
    // value, because the temporaries made here are gone before it finishes.
    startRoutine(queueRoutine(eng::AudioClip::load("Audio/" + soundFile), notFound(soundFile), false, false));
}

void AudioController::QueueSound(const std::string& soundFile, bool isVoice) {
    startRoutine(queueRoutine(eng::AudioClip::load("Sound/" + soundFile), notFound(soundFile), true, isVoice));
}

void AudioController::QueueSound(int soundID) { QueueSound(soundID, false); }

void AudioController::QueueSound(int soundID, bool isVoice) {
    // A number out of range is refused before a routine starts, whereas an empty slot is passed on
    // as null and warned about only when its turn comes.
    if (soundID < 0 || soundID >= static_cast<int>(sound.size())) {
        eng::Log::warning("THIS SHOULD NOT HAPPEN: SoundID " + std::to_string(soundID) +
                          " not available - array too short!");
        return;
    }
    startRoutine(queueRoutine(
        sound[soundID], "THIS SHOULD NOT HAPPEN: SoundID " + std::to_string(soundID) + " not fount", true, isVoice));
}

}  // namespace ludo

#pragma once
// AudioController: the game's short sound effects, by number, through one
// audio source of its own, at the level stored under "SoundLevel".
//
// Sound numbers: 0 button, 1 rating chosen, 2 panel closed, 3 unused,
// 4 colour or chip touched, 5 end of the winner's stars, 6 another player won.
//
// Scene values: "sounds" (clip paths by sound number; default the game's
// "Sound/sfx0" .. "Sound/sfx6"; an entry "" leaves that number empty),
// "on" (default true), "voiceOff" (default false).
// By name: "PlaySound" (int or text), "Initialize", "SwitchAudioOn",
// "SwitchAudioOff", "StopSound" (flag), "SetLooping" (flag), "QueueSound"
// (int or text), "PlayBackgroundSound" (int or text).
//
// There is one in the scene, reached through the class-wide `inst`; the
// match engine's sounds reach it through its sound hook.
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"

namespace eng {
class AudioSource;
}

namespace ludo {

class AudioController : public eng::Component {
public:
    static inline AudioController* inst = nullptr;

    std::vector<eng::AudioClipRef> sound;
    bool on = true;
    bool voiceOff = false;

    void configure(const eng::Params& values) override;
    void awake() override;
    void start() override;
    void onApplicationQuit() override;
    void onDestroy() override;

    // Applies the stored level: above 0 switches the sound on at that
    // volume, 0 switches it off; none stored stores and uses 0.7.
    void Initialize();

    void PlaySound(int soundID);
    void PlaySound(const std::string& soundFile);
    void PlaySound(const std::string& soundFile, bool isVoice);
    void PlayThisSound(const eng::AudioClipRef& clip);
    void PlayBackgroundSound(const std::string& soundFile);
    void PlayBackgroundSound(int soundID);
    void SetLooping(bool yes);
    void StopSound(bool empty);
    void SwitchAudioOn();
    void SwitchAudioOff();

    // Routines that wait until the source is silent (looking again every
    // second of game time), then play. The "Audio/" folder for the plain
    // file form, "Sound/" for the voice form.
    void QueueSound(const std::string& soundFile);
    void QueueSound(const std::string& soundFile, bool isVoice);
    void QueueSound(int soundID);
    void QueueSound(int soundID, bool isVoice);

    eng::AudioSource* source() const { return source_; }

    // Sound numbers played since the last call (the driver's `sounds`).
    static std::vector<int> drainPlayed();
    static void resetClassState();

private:
    eng::Routine queueRoutine(eng::AudioClipRef clip, std::string missingWarning, bool isVoiceForm, bool isVoice);
    eng::AudioClipRef loadNamed(const std::string& path, const std::string& name) const;
    // The clip of a sound id, with a warning when there is none.
    eng::AudioClipRef clipById(int soundID) const;
    eng::AudioSource* source_ = nullptr;
    std::vector<std::string> soundPaths_;
};

}  // namespace ludo

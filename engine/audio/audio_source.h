#pragma once
// AudioSource: a component that plays one clip at a time (once or looped) at
// a volume, and one-shot clips on top of it. Scene type name "AudioSource";
// scene values: "clip" (asset path), "volume" (0..1, default 1), "loop",
// "playOnAwake" (default false: play when the component becomes enabled).
//
// Time is kept here, in real seconds (Time::realtimeSinceStartup), whatever
// the output device: a non-looping clip plays for its length, a looped one
// until stopped. Pausing the game (time scale 0) does not pause sound.
//
// isPlaying() is true while the clip or any one-shot on top of it is
// sounding, so "wait until the source is silent" waits for one-shots too.
// Disabling the component or deactivating its object stops everything it
// plays; a source that is not active and enabled refuses to play.
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"
#include "engine/core/component.h"

namespace eng {

class AudioSource : public Component {
public:
    AudioSource();
    ~AudioSource() override;

    const AudioClipRef& clip() const { return clip_; }
    // A different clip stops the clip that is playing (one-shots go on).
    void setClip(AudioClipRef clip);
    float volume() const { return volume_; }
    void setVolume(float volume);  // clamped to 0..1; playing sounds follow
    bool loop() const { return loop_; }
    // Changing the flag while the clip plays takes effect at once: a clip
    // that stops looping ends at the end of its current pass.
    void setLoop(bool loop);
    bool playOnAwake = false;

    // The clip from its start (restarted when it is playing).
    void play();
    // The clip and every one-shot.
    void stop();
    // Holds the clip and the one-shots where they are; unPause goes on.
    void pause();
    void unPause();
    // Plays `clip` once at volume × volumeScale without touching the clip
    // that is playing; several one-shots overlap.
    void playOneShot(const AudioClipRef& clip, float volumeScale = 1.0f);

    bool isPlaying() const;
    // Position in the clip, seconds (0 when it is not playing).
    double time() const;
    // Serial of the last play() (0: never); orders sources by recency.
    unsigned long lastPlaySerial() const { return lastPlay_; }

    void configure(const Params& values) override;
    void onEnable() override;
    void onDisable() override;

    // Once a frame (the audio system): ends what has run out and gives the
    // device the current volumes.
    void refresh();

private:
    struct Voice {
        AudioClipRef clip;
        VoiceId id = 0;
        double start = 0;    // real time the voice would have started, pauses excluded
        float scale = 1.0f;  // one-shot volume scale
        bool loop = false;
        bool deviceLoops = false;  // the device voice itself repeats
    };
    double now() const;
    double position(const Voice& v) const;
    bool finished(const Voice& v) const;
    Voice startVoice(const AudioClipRef& clip, float scale, bool loop, bool oneShot);
    void endVoice(Voice& v, bool cut);
    void pruneShots();

    AudioClipRef clip_;
    float volume_ = 1.0f;
    bool loop_ = false;
    bool paused_ = false;
    double pausedAt_ = 0;
    bool hasMain_ = false;
    Voice main_;
    std::vector<Voice> shots_;
    unsigned long lastPlay_ = 0;
};

}  // namespace eng

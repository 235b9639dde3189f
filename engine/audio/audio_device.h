#pragma once
// Output devices behind the audio sources. The sources keep the time of what
// they play themselves (in real seconds), so a device only makes sound: the
// silent device makes none, the mixer device plays through SDL2_mixer.
#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"

namespace eng {

using VoiceId = unsigned;  // 0: no voice

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual const char* name() const = 0;
    // Starts a clip at a volume 0..1, once or looped; 0 when it cannot play.
    virtual VoiceId start(const AudioClip& clip, float volume, bool loop) = 0;
    // Cuts a voice off now.
    virtual void stop(VoiceId voice) = 0;
    // A voice whose clip has run out: forgotten, but what the device still
    // has buffered may sound to its end.
    virtual void release(VoiceId voice) = 0;
    virtual void setPaused(VoiceId voice, bool paused) = 0;
    virtual void setVolume(VoiceId voice, float volume) = 0;
    // A playing voice stops looping: it ends after `remainingSeconds`.
    virtual void endLoop(VoiceId voice, double remainingSeconds) = 0;
    // Voices the device is sounding now (not paused).
    virtual int activeVoices() const = 0;
    virtual void close() {}
};

// Plays nothing; keeps the voices it was asked for so they can be counted.
std::unique_ptr<AudioDevice> makeSilentDevice();
// SDL2_mixer at 44100 Hz stereo; null (with one warning) when the device
// cannot be opened, e.g. on a machine without a sound card.
std::unique_ptr<AudioDevice> openMixerDevice();
// The same without logging, for a thread other than the game's: what it
// would log is left in `report` (`warning` true for the failure).
struct OpenReport {
    bool warning = false;
    std::string message;
};
std::unique_ptr<AudioDevice> openMixerDevice(OpenReport& report);

}  // namespace eng

#pragma once
// The audio service: the output device, the frame hook that keeps every
// AudioSource in step with it, and the record of what was played, which the
// automation driver reads.
//
// Devices: headless runs use the silent device (no sound, same timing and
// records); desktop runs open SDL2_mixer and fall back to the silent device
// with one warning when there is no sound card. Until audio::init runs,
// sources play on the silent device.
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/core/application.h"

namespace eng {

class AudioSource;

// One play() or playOneShot(), as the driver reports it.
struct PlayRecord {
    std::string clip;    // the clip's asset path
    std::string object;  // the source's scene object
    float volume = 0;    // effective: source volume × one-shot scale
    bool oneShot = false;
    bool loop = false;
    double time = 0;  // real seconds since start
};

// The music as the driver reports it: the looping source that played last.
struct MusicState {
    bool playing = false;
    std::string clip;
    std::string object;
    float volume = 0;
};

class AudioSystem : public EngineSystem {
public:
    void afterUpdate() override;
    void endFrame() override;
    void shutdown() override;
};

namespace audio {
// Picks the device (see above), hooks the audio system into the frame loop
// and its reset into fresh runs. Calling it again replaces the device.
// `afterFirstFrame`: the sound card starts opening at the end of the next
// frame instead, on a thread of its own (probing it takes a tenth of a
// second without one, which neither the first picture nor the frames after
// it wait for); until it is open sources play silently, and looping ones
// still playing then start again on the new device, at the end of the first
// frame that finds it open.
void init(bool headless, bool afterFirstFrame = false);
// Stops every sound and closes the device; sources then play silently.
void shutdown();
// A fresh run: every sound stopped, the play record and the clip cache emptied.
void reset();

AudioDevice& device();
std::string deviceName();
// Every play since the last call, oldest first (bounded).
std::vector<PlayRecord> playedSince();
std::optional<MusicState> currentMusic();
// Ends finished sounds and updates volumes (the frame hook calls it).
void update();

// Used by AudioSource.
void registerSource(AudioSource* s);
void unregisterSource(AudioSource* s);
void recordPlay(PlayRecord r);
// Adds "AudioSource" to the component factory (init does it too).
void registerComponents();
}  // namespace audio

}  // namespace eng

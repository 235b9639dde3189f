/*
 * Takes the place of a real output by keeping a table of voices, without sound or any clock of its
 * own. A voice stays in the table until stop() or release(), so whoever started it decides when it
 * ends.
 */
#include <unordered_map>

#include "engine/audio/audio_device.h"

namespace eng {
namespace {

class SilentDevice final : public AudioDevice {
public:
    const char* name() const override { return "silent"; }
    VoiceId start(const AudioClip&, float volume, bool loop) override {
        // Ids start at 1, which leaves 0 free to mean no voice.
        VoiceId id = ++next_;
        voices_[id] = {volume, loop, false};
        return id;
    }
    void stop(VoiceId v) override { voices_.erase(v); }
    void release(VoiceId v) override { voices_.erase(v); }
    void setPaused(VoiceId v, bool paused) override {
        if (auto it = voices_.find(v); it != voices_.end()) it->second.paused = paused;
    }
    void setVolume(VoiceId v, float volume) override {
        if (auto it = voices_.find(v); it != voices_.end()) it->second.volume = volume;
    }
    // The remaining time is ignored: only the flag changes, and the voice stays until it is
    // removed.
    void endLoop(VoiceId v, double) override {
        if (auto it = voices_.find(v); it != voices_.end()) it->second.loop = false;
    }
    int activeVoices() const override {
        int n = 0;
        // A voice that plays once counts until it is removed, however long ago it started.
        for (const auto& [id, v] : voices_) n += v.paused ? 0 : 1;
        return n;
    }

private:
    struct Voice {
        float volume;
        bool loop;
        bool paused;
    };
    VoiceId next_ = 0;
    std::unordered_map<VoiceId, Voice> voices_;
};

}  // namespace

std::unique_ptr<AudioDevice> makeSilentDevice() { return std::make_unique<SilentDevice>(); }

}  // namespace eng

// The desktop output: SDL2_mixer, one mixer channel per playing voice.
#include <SDL.h>
#include <SDL_mixer.h>

#include <unordered_map>
#include <unordered_set>

#include "engine/audio/audio_device.h"
#include "engine/core/log.h"

namespace eng {
namespace {

// Rounds to the nearest step of 0..MIX_MAX_VOLUME (128): 0.7 gives 89.6 and becomes 90.
int mixVolume(float v) {
    if (v < 0) v = 0;
    if (v > 1) v = 1;
    return static_cast<int>(v * MIX_MAX_VOLUME + 0.5f);
}

// Maps voice ids to mixer channels. Channel numbers are used again but ids count upwards, so a
// late call with the id of a stopped or released voice finds no channel instead of disturbing the
// sound that has it now. Decoded chunks are kept per file until close().
class MixerDevice final : public AudioDevice {
public:
    ~MixerDevice() override { close(); }
    const char* name() const override { return "SDL2_mixer"; }

    VoiceId start(const AudioClip& clip, float volume, bool loop) override {
        if (!open_) return 0;
        Mix_Chunk* chunk = chunkFor(clip);
        if (!chunk) return 0;
        int ch = freeChannel();
        // A channel keeps the volume of its last sound, so it is set before the new one starts.
        Mix_Volume(ch, mixVolume(volume));
        if (Mix_PlayChannel(ch, chunk, loop ? -1 : 0) < 0) {
            Log::warning("Audio clip " + clip.path + " cannot be played: " + std::string(Mix_GetError()));
            return 0;
        }
        VoiceId id = ++next_;
        channels_[id] = ch;
        return id;
    }
    void stop(VoiceId v) override {
        if (int ch = channel(v); ch >= 0) {
            Mix_HaltChannel(ch);
            channels_.erase(v);
        }
    }
    // Only the mapping goes; the channel plays on, and freeChannel() passes over it until it is
    // silent.
    void release(VoiceId v) override { channels_.erase(v); }
    void setPaused(VoiceId v, bool paused) override {
        if (int ch = channel(v); ch >= 0) {
            if (paused) Mix_Pause(ch);
            else Mix_Resume(ch);
        }
    }
    void setVolume(VoiceId v, float volume) override {
        if (int ch = channel(v); ch >= 0) Mix_Volume(ch, mixVolume(volume));
    }
    void endLoop(VoiceId v, double remaining) override {
        // In milliseconds: 1.25 s left becomes 1250, and a time already run out becomes 1 to end
        // the channel at once.
        if (int ch = channel(v); ch >= 0) Mix_ExpireChannel(ch, remaining > 0 ? static_cast<int>(remaining * 1000) : 1);
    }
    int activeVoices() const override {
        int n = 0;
        // Mix_Playing() is also true for a paused channel, hence the second test.
        for (const auto& [id, ch] : channels_) n += (Mix_Playing(ch) && !Mix_Paused(ch)) ? 1 : 0;
        return n;
    }
    void close() override {
        // Makes a second call harmless, as when the destructor follows an explicit close().
        if (!open_) return;
        open_ = false;
        // Sounds are halted before their chunks are freed, and the chunks go while the mixer is
        // still open; the library calls then undo open() in reverse order.
        Mix_HaltChannel(-1);
        for (auto& [file, chunk] : chunks_)
            if (chunk) Mix_FreeChunk(chunk);
        chunks_.clear();
        channels_.clear();
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    // A failure undoes the steps that succeeded before it, because open_ stays false and close()
    // would then do nothing.
    bool open(OpenReport& report) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            report = {true, std::string("No audio device (") + SDL_GetError() + "): sound is off"};
            return false;
        }
        Mix_Init(MIX_INIT_OGG);  // .wav needs no codec; a missing Vorbis codec shows per clip
        if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            report = {true, std::string("No audio device (") + Mix_GetError() + "): sound is off"};
            Mix_Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        allocated_ = Mix_AllocateChannels(16);
        open_ = true;
        report = {false, std::string("Audio device open: ") + SDL_GetCurrentAudioDriver()};
        return true;
    }

private:
    // Gives -1 for an unknown id, 0 included, which makes calls on ended voices do nothing.
    int channel(VoiceId v) const {
        auto it = channels_.find(v);
        return it == channels_.end() ? -1 : it->second;
    }
    // A channel that no voice holds and that has finished sounding (a
    // released voice may still be playing out its last buffer).
    int freeChannel() {
        std::unordered_set<int> held;
        for (const auto& [id, ch] : channels_) held.insert(ch);
        for (int ch = 0; ch < allocated_; ++ch)
            if (!held.count(ch) && !Mix_Playing(ch)) return ch;
        // All busy: the count doubles and the old count is the first new channel, e.g. 16 grows to
        // 32 and channel 16 is returned.
        int first = allocated_;
        allocated_ = Mix_AllocateChannels(allocated_ * 2);
        return first;
    }
    Mix_Chunk* chunkFor(const AudioClip& clip) {
        auto it = chunks_.find(clip.file);
        if (it != chunks_.end()) return it->second;
        Mix_Chunk* chunk = Mix_LoadWAV(clip.file.c_str());
        if (!chunk) Log::warning("Audio clip " + clip.path + " cannot be decoded: " + std::string(Mix_GetError()));
        chunks_[clip.file] = chunk;  // a failure is remembered: one line per file
        return chunk;
    }

    bool open_ = false;
    int allocated_ = 0;
    VoiceId next_ = 0;
    std::unordered_map<VoiceId, int> channels_;
    std::unordered_map<std::string, Mix_Chunk*> chunks_;
};

}  // namespace

std::unique_ptr<AudioDevice> openMixerDevice(OpenReport& report) {
    auto device = std::make_unique<MixerDevice>();
    // The failed device is destroyed on return; its close() does nothing, as it did not open.
    if (!device->open(report)) return nullptr;
    return device;
}

std::unique_ptr<AudioDevice> openMixerDevice() {
    OpenReport report;
    auto device = openMixerDevice(report);
    if (report.warning) Log::warning(report.message);
    else Log::info(report.message);
    return device;
}

}  // namespace eng

#include "engine/audio/audio_system.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <future>
#include <memory>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"

namespace eng {
namespace {

// When play 1001 is recorded, the oldest entry is dropped.
constexpr size_t kMaxRecords = 1000;

struct AudioState {
    std::unique_ptr<AudioDevice> device = makeSilentDevice();
    std::vector<AudioSource*> sources;
    std::deque<PlayRecord> played;
    AudioSystem system;
    bool hooked = false;
    bool openPending = false;  // the mixer starts opening at the end of the frame
    struct Opened {
        std::unique_ptr<AudioDevice> device;
        OpenReport report;
    };
    std::future<Opened> opening;  // the mixer being opened on a thread of its own
};

// Waits for a device still being opened and closes it.
void dropOpening(AudioState& s) {
    if (!s.opening.valid()) return;
    AudioState::Opened o = s.opening.get();
    if (o.device) o.device->close();
}

// Never destroyed: sources unregister from destructors that may run at exit.
AudioState& state() {
    static auto* s = new AudioState();
    return *s;
}

}  // namespace

void AudioSystem::afterUpdate() { audio::update(); }

void AudioSystem::endFrame() {
    AudioState& s = state();
    if (s.openPending) {
        // Probing the sound card takes a tenth of a second without one: the
        // frames go on meanwhile, their sounds silent.
        s.openPending = false;
        s.opening = std::async(std::launch::async, [] {
            AudioState::Opened o;
            o.device = openMixerDevice(o.report);
            return o;
        });
        return;
    }
    if (!s.opening.valid() || s.opening.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
    AudioState::Opened o = s.opening.get();
    if (o.report.warning) Log::warning(o.report.message);
    else Log::info(o.report.message);
    if (!o.device) return;  // silent it stays
    std::vector<AudioSource*> looping;
    for (auto* src : s.sources)
        if (src->isPlaying() && src->loop()) looping.push_back(src);
    for (auto* src : s.sources) src->stop();
    s.device->close();
    s.device = std::move(o.device);
    for (auto* src : looping) src->play();
}
void AudioSystem::shutdown() { audio::shutdown(); }

namespace audio {

void init(bool headless, bool afterFirstFrame) {
    AudioState& s = state();
    registerComponents();
    // Sounds of the old device cannot move to the new one.
    for (auto* src : s.sources) src->stop();
    dropOpening(s);
    s.device->close();
    s.device = nullptr;
    s.openPending = !headless && afterFirstFrame;
    if (!headless && !afterFirstFrame) s.device = openMixerDevice();  // logs its own warning on failure
    if (!s.device) s.device = makeSilentDevice();
    if (!s.hooked) {
        Application::get().addSystem(&s.system);
        Application::get().addResetHook("engine.audio", [] { reset(); });
        s.hooked = true;
    }
}

void shutdown() {
    AudioState& s = state();
    s.openPending = false;
    dropOpening(s);
    for (auto* src : s.sources) src->stop();
    s.device->close();
    s.device = makeSilentDevice();
}

void reset() {
    AudioState& s = state();
    for (auto* src : s.sources) src->stop();
    s.played.clear();
    AudioClip::clearCache();
}

AudioDevice& device() { return *state().device; }
std::string deviceName() { return state().device->name(); }

std::vector<PlayRecord> playedSince() {
    AudioState& s = state();
    std::vector<PlayRecord> out(s.played.begin(), s.played.end());
    s.played.clear();
    return out;
}

std::optional<MusicState> currentMusic() {
    const AudioSource* best = nullptr;
    for (const auto* src : state().sources) {
        // Serial 0 means the source was never played.
        if (src->destroyed() || !src->loop() || !src->clip() || src->lastPlaySerial() == 0) continue;
        // A playing source beats a stopped one; then the one started last.
        auto rank = [](const AudioSource* a) { return std::make_pair(a->isPlaying(), a->lastPlaySerial()); };
        // Pairs compare left to right: {true, 3} beats {false, 9}, and {true, 5} beats {true, 3}.
        if (!best || rank(src) > rank(best)) best = src;
    }
    if (!best) return std::nullopt;
    MusicState m;
    m.playing = best->isPlaying();
    m.clip = best->clip()->path;
    m.object = best->gameObject() ? best->gameObject()->name() : "";
    m.volume = best->volume();
    return m;
}

void update() {
    // refresh() runs no game code, so the list cannot change under it.
    for (auto* src : state().sources) src->refresh();
}

void registerSource(AudioSource* src) { state().sources.push_back(src); }
// Removing a pointer that is not in the list does nothing.
void unregisterSource(AudioSource* src) { std::erase(state().sources, src); }

void recordPlay(PlayRecord r) {
    AudioState& s = state();
    s.played.push_back(std::move(r));
    while (s.played.size() > kMaxRecords) s.played.pop_front();
}

void registerComponents() {
    if (!ComponentFactory::has("AudioSource")) ComponentFactory::add<AudioSource>("AudioSource");
}

}  // namespace audio
}  // namespace eng

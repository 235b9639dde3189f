/*
 * Turns asset paths into shared, read-only clip descriptions: load() finds the file, looks in the
 * cache and otherwise has fromFile() read it. The clip holds format and length but no samples.
 */
#include "engine/audio/audio_clip.h"

#include <unordered_map>

#include "engine/audio/sound_file.h"
#include "engine/core/log.h"
#include "engine/res/resources.h"

namespace eng {
namespace {
// Never destroyed: clips may be released from destructors that run at exit.
std::unordered_map<std::string, AudioClipRef>& cache() {
    static auto* c = new std::unordered_map<std::string, AudioClipRef>();
    return *c;
}
}  // namespace

// Does not touch the cache, so each call reads the file and gives a new clip. Without a `path`,
// the file name stands in for it.
AudioClipRef AudioClip::fromFile(const std::string& file, const std::string& path) {
    SoundFileInfo info = readSoundFile(file);
    if (!info.valid) {
        Log::warning("Audio clip " + (path.empty() ? file : path) + " cannot be read (" + info.error + "): " + file);
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->path = path.empty() ? file : path;
    clip->file = file;
    clip->format = info.format;
    clip->sampleRate = info.sampleRate;
    clip->channels = info.channels;
    clip->length = info.seconds;
    return clip;
}

AudioClipRef AudioClip::load(const std::string& path) {
    std::string file = Resources::resolve(path, {".wav", ".ogg"});
    if (file.empty()) {
        Log::warning("Audio clip not found: " + path);
        return nullptr;
    }
    // Keyed by the file too: the assets folder may be changed (tests, tools).
    std::string key = path + "|" + file;
    auto it = cache().find(key);
    if (it != cache().end()) return it->second;
    AudioClipRef clip = fromFile(file, path);
    // Failures are not stored, so a later load tries the file again.
    if (clip) cache()[key] = clip;
    return clip;
}

// Clips still held elsewhere live on through their shared handles; the next load makes a new one.
void AudioClip::clearCache() { cache().clear(); }

}  // namespace eng

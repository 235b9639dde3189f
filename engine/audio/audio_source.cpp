/*
 * Plays one main clip and overlapping one-shots for a scene component, timing them by the real
 * clock rather than by the output device. play() and playOneShot() build a Voice with a start time
 * and a device id; position() and finished() work from the start time, while the id only serves to
 * pass stops, pauses and volumes on. The audio system calls refresh() each frame to drop voices
 * that have run out. Pausing freezes the clock reading, and unPause() shifts the start times to
 * match.
 */
#include "engine/audio/audio_source.h"

#include <cmath>

#include "engine/audio/audio_system.h"
#include "engine/core/field_table.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/params.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"

namespace eng {
namespace {
// Shared by all sources so that their serials can be compared; the first play gets 1, leaving 0
// for never.
unsigned long g_playSerial = 0;

float clamp01(float v) {
    if (!(v > 0)) return 0;  // also NaN
    return v > 1 ? 1 : v;
}
std::string objectName(const Component& c) { return c.gameObject() ? c.gameObject()->name() : "(no object)"; }

// Registered here as well as in audio::init, for scenes loaded without it.
const bool g_registered = (audio::registerComponents(), true);
}  // namespace

AudioSource::AudioSource() {
    (void)g_registered;
    audio::registerSource(this);
}

AudioSource::~AudioSource() {
    // Cut here, because the audio system no longer refreshes this source once it is unregistered.
    if (hasMain_) endVoice(main_, true);
    for (auto& v : shots_) endVoice(v, true);
    audio::unregisterSource(this);
}

double AudioSource::now() const { return Time::realtimeSinceStartup; }

double AudioSource::position(const Voice& v) const { return (paused_ ? pausedAt_ : now()) - v.start; }

// A looping voice does not finish by itself; a clip of zero length is finished at once.
bool AudioSource::finished(const Voice& v) const {
    if (v.loop) return false;
    return !v.clip || position(v) >= v.clip->length;
}

// The clip must not be null; both callers check. If the device refuses and gives id 0, the voice
// is kept and timed all the same, so isPlaying() and time() act as they would with sound.
AudioSource::Voice AudioSource::startVoice(const AudioClipRef& clip, float scale, bool loop, bool oneShot) {
    Voice v;
    v.clip = clip;
    v.scale = scale;
    v.loop = loop;
    v.deviceLoops = loop;
    v.start = now();
    v.id = audio::device().start(*clip, clamp01(volume_ * scale), loop);
    audio::recordPlay({clip->path, objectName(*this), clamp01(volume_ * scale), oneShot, loop, now()});
    return v;
}

void AudioSource::endVoice(Voice& v, bool cut) {
    if (v.id) {
        if (cut) audio::device().stop(v.id);
        else audio::device().release(v.id);
    }
    v.id = 0;
}

void AudioSource::setClip(AudioClipRef clip) {
    if (clip == clip_) return;
    if (hasMain_) {
        endVoice(main_, true);
        hasMain_ = false;
    }
    clip_ = std::move(clip);
}

void AudioSource::setVolume(float v) {
    volume_ = clamp01(v);
    if (hasMain_ && main_.id) audio::device().setVolume(main_.id, volume_);
    for (auto& s : shots_)
        if (s.id) audio::device().setVolume(s.id, clamp01(volume_ * s.scale));
}

void AudioSource::setLoop(bool loop) {
    if (loop == loop_) return;
    loop_ = loop;
    if (!hasMain_ || finished(main_)) return;
    if (loop) {
        // The device voice still ends at the end of this pass; refresh()
        // starts a looping one there.
        main_.loop = true;
        return;
    }
    // Finish the pass under way: count the time from its beginning.
    double len = main_.clip->length;
    // Example: a 4 s clip begun at 10 and now at 19 is at position 9, so two passes are done;
    // start moves to 18 and 3 s remain.
    if (len > 0) {
        double passes = std::floor(position(main_) / len);
        main_.start += passes * len;
    }
    main_.loop = false;
    // A device voice that was started for a single pass ends by itself and needs no call.
    if (main_.id && main_.deviceLoops) audio::device().endLoop(main_.id, len - position(main_));
    main_.deviceLoops = false;
}

void AudioSource::play() {
    if (!isActiveAndEnabled()) {
        Log::warning("AudioSource on " + objectName(*this) + " cannot play: it is disabled or inactive");
        return;
    }
    if (!clip_) return;
    // Ends any pause first: a voice started now but measured against the old pausedAt_ would have
    // a negative position.
    unPause();
    if (hasMain_) endVoice(main_, true);
    main_ = startVoice(clip_, 1.0f, loop_, false);
    hasMain_ = true;
    lastPlay_ = ++g_playSerial;
}

void AudioSource::playOneShot(const AudioClipRef& clip, float volumeScale) {
    if (!clip) {
        Log::warning("AudioSource on " + objectName(*this) + ": playOneShot without a clip");
        return;
    }
    if (!isActiveAndEnabled()) {
        Log::warning("AudioSource on " + objectName(*this) + " cannot play: it is disabled or inactive");
        return;
    }
    unPause();
    pruneShots();  // also without the frame hook (no audio::init)
    shots_.push_back(startVoice(clip, volumeScale < 0 ? 0 : volumeScale, false, true));
}

void AudioSource::stop() {
    if (hasMain_) endVoice(main_, true);
    hasMain_ = false;
    for (auto& v : shots_) endVoice(v, true);
    shots_.clear();
    paused_ = false;
}

void AudioSource::pause() {
    if (paused_) return;
    paused_ = true;
    pausedAt_ = now();
    if (hasMain_ && main_.id) audio::device().setPaused(main_.id, true);
    for (auto& v : shots_)
        if (v.id) audio::device().setPaused(v.id, true);
}

void AudioSource::unPause() {
    if (!paused_) return;
    double held = now() - pausedAt_;
    paused_ = false;
    if (hasMain_) {
        // Paused at 12 and resumed at 20, a voice begun at 10 now counts from 18, so it is again 2
        // s in.
        main_.start += held;
        if (main_.id) audio::device().setPaused(main_.id, false);
    }
    for (auto& v : shots_) {
        v.start += held;
        if (v.id) audio::device().setPaused(v.id, false);
    }
}

bool AudioSource::isPlaying() const {
    if (paused_) return false;
    if (hasMain_ && !finished(main_)) return true;
    for (const auto& v : shots_)
        if (!finished(v)) return true;
    return false;
}

double AudioSource::time() const {
    if (!hasMain_ || finished(main_)) return 0;
    double p = position(main_), len = main_.clip->length;
    if (main_.loop) return len > 0 ? std::fmod(p, len) : 0;
    return p;
}

void AudioSource::refresh() {
    if (paused_) return;
    if (hasMain_) {
        double len = main_.clip->length;
        if (finished(main_)) {
            endVoice(main_, false);
            hasMain_ = false;
        } else if (main_.loop && !main_.deviceLoops && len > 0 && position(main_) >= len) {
            // Looping was switched on during a single pass: keep it going.
            if (main_.id) audio::device().release(main_.id);
            // main_.start stays as it was: time() wraps the position with fmod, so 3.01 s into a 3
            // s clip reads 0.01.
            main_.id = audio::device().start(*main_.clip, volume_, true);
            main_.deviceLoops = true;
        }
    }
    pruneShots();
    // Also brings to the device a volume that configure() wrote straight into the field.
    setVolume(volume_);
}

void AudioSource::pruneShots() {
    for (auto& v : shots_)
        if (finished(v)) endVoice(v, false);
    std::erase_if(shots_, [this](const Voice& v) { return finished(v); });
}

void AudioSource::configure(const Params& values) {
    if (values.has("clip")) {
        std::string path = values.getString("clip");
        // An empty path leaves the current clip in place.
        if (!path.empty()) clip_ = AudioClip::load(path);
    }
    // clang-format off
    static const FieldTable<AudioSource> table = FieldTable<AudioSource>()
        .param("volume", &AudioSource::volume_)
        .param("loop", &AudioSource::loop_)
        .param("playOnAwake", &AudioSource::playOnAwake);
    // clang-format on
    table.configure(*this, values);
    volume_ = clamp01(volume_);
}

void AudioSource::onEnable() {
    if (playOnAwake && clip_) play();
}

void AudioSource::onDisable() { stop(); }

}  // namespace eng

/*
 * Holds the one process-wide hook, empty at first, and picks for each sound between it and a
 * by-name message.
 */
#include "audio/sound_effects.h"

#include "engine/core/messaging.h"

namespace ludo {
namespace {
SoundHook& hook() {
    static SoundHook h;
    return h;
}
}  // namespace

void setSoundHook(SoundHook h) { hook() = std::move(h); }

void playSound(int sound) {
    if (hook()) hook()(sound);
    else eng::Messaging::send("AudioController", "PlaySound", sound);
}

}  // namespace ludo

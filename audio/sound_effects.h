#pragma once
// Sound effects by number, for every module that plays one (the match, the
// shell's screens). The sound-effect controller (audio_controller.h)
// installs its PlaySound as the hook; until it does (or with no controller),
// a sound is sent as the by-name message "PlaySound" with the number to the
// scene object "AudioController", and with no receiver the engine only logs
// the miss.
#include <functional>

namespace ludo {

using SoundHook = std::function<void(int)>;
// The sound-effect controller sets this to its PlaySound; empty clears it.
void setSoundHook(SoundHook hook);
void playSound(int sound);

}  // namespace ludo

#pragma once
// Calls that leave the match engine: sound effects and the ads controller.
//
// Sounds go to the shared sound-effect controller. Until (or unless) that
// controller installs a hook, a sound is sent as the by-name message
// "PlaySound" with the number to the scene object "AudioController"; with no
// receiver the engine only logs the miss. Ads requests are by-name messages
// to "AdsController" ("showInterstitial", "showBanner" with true/false).
#include <functional>

namespace ludo {

// Sound numbers of the shared list that the match plays.
constexpr int kSoundButton = 0;
constexpr int kSoundChipTouched = 4;  // a colour or a chip touched
constexpr int kSoundWinnerStars = 5;
constexpr int kSoundOtherWon = 6;

using SoundHook = std::function<void(int)>;
// The sound-effect controller sets this to its PlaySound; empty clears it.
void setSoundHook(SoundHook hook);
void playSound(int sound);

void requestInterstitial();
void requestBanner(bool show);

}  // namespace ludo

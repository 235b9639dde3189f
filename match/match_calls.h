#pragma once
// Calls that leave the match engine: sound effects and the ads controller.
//
// Sounds are played by number through audio/sound_effects.h. Ads requests
// are by-name messages to "AdsController" ("showInterstitial", "showBanner"
// with true/false).
#include "audio/sound_effects.h"

namespace ludo {

// Sound numbers of the shared list that the match plays.
constexpr int kSoundButton = 0;
constexpr int kSoundChipTouched = 4;  // a colour or a chip touched
constexpr int kSoundWinnerStars = 5;
constexpr int kSoundOtherWon = 6;

void requestInterstitial();
void requestBanner(bool show);

}  // namespace ludo

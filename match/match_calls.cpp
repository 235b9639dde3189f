/*
 * Sends the match's ad requests through engine messaging, so callers get no result back.
 */
#include "match/match_calls.h"

#include "engine/core/messaging.h"

namespace ludo {

void requestInterstitial() { eng::Messaging::send("AdsController", "showInterstitial"); }
void requestBanner(bool show) { eng::Messaging::send("AdsController", "showBanner", show); }

}  // namespace ludo

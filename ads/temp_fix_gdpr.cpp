#include "ads/temp_fix_gdpr.h"

#include "engine/ads/house_ads.h"
#include "engine/prefs/preferences.h"

namespace ludo {

void tempFixGDPR::awake() { migrate(); }

void tempFixGDPR::migrate() {
    using eng::Preferences;
    if (Preferences::hasKey(kVersionKey)) return;
    Preferences::setFloat(kVersionKey, kVersion);
    if (Preferences::hasKey(eng::ads::HouseAds::kConsentKey)) Preferences::deleteKey(eng::ads::HouseAds::kConsentKey);
    Preferences::save();
}

}  // namespace ludo

/*
 * Drops the stored consent once on awake; the version key written alongside makes later runs
 * return early.
 */
#include "ads/temp_fix_gdpr.h"

#include "engine/prefs/preferences.h"

namespace ludo {

void tempFixGDPR::awake() { migrate(); }

void tempFixGDPR::migrate() {
    using eng::Preferences;
    if (Preferences::hasKey(kVersionKey)) return;
    Preferences::setFloat(kVersionKey, kVersion);
    if (Preferences::hasKey(kConsentKey)) Preferences::deleteKey(kConsentKey);
    Preferences::save();
}

}  // namespace ludo

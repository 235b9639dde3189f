// Registers the ads subsystem's components, the house provider's art and
// texts, the analytics switch, and the driver's `ads` and `consent` fields.
#include "ads/register_ads.h"
#include "ads/ads_controller.h"
#include "ads/gdpr_controller.h"
#include "ads/gn_handler.h"
#include "ads/temp_fix_gdpr.h"
#include "engine/ads/house_ads.h"
#include "engine/analytics/analytics.h"
#include "engine/core/scene.h"
#include "engine/driver/state_fields.h"

namespace ludo {
namespace {
// Each getter asks for its object again on every read and keeps no pointer, so a field follows
// whatever instance() returns at that moment. With no controller the bools read false, the
// counters 0 and the panel name an empty string.
void registerAdsState() {
    using namespace eng::StateFields;
    // ctl() may be null and is tested before each use; status() goes through the ad service's
    // reference, so the fields built on it work without a controller in the scene.
    auto ctl = [] { return AdsController::instance(); };
    auto status = [] { return eng::ads::service().status(); };
    addBool("ads.enabled", [ctl] { return ctl() && ctl()->adsEnabled; });
    addBool("ads.initialized", [status] { return status().initialized; });
    addInt("ads.interstitialRequests", [ctl] { return ctl() ? ctl()->interstitialRequests : 0; });
    addInt("ads.interstitialsShown", [ctl] { return ctl() ? ctl()->interstitialsShown : 0; });
    addBool("ads.interstitialOpen", [status] { return status().interstitialOpen; });
    addBool("ads.rewardedOpen", [status] { return status().rewardedOpen; });
    addBool("ads.banner", [status] { return status().banner; });
    // The controller's own setting wins while a controller exists; otherwise the position comes
    // from the service's status, so this field has a value either way.
    addString("ads.bannerPosition", [ctl, status] {
        return std::string(eng::ads::bannerPositionName(ctl() ? ctl()->bannerPostion : status().bannerPosition));
    });
    addBool("ads.consentRecorded", [status] { return status().consentRecorded; });
    addBool("ads.consentGranted", [status] { return status().consentGranted; });

    auto gdpr = [] { return GDPR_Controller::instance(); };
    addBool("consent.open", [gdpr] { return gdpr() && gdpr()->isOpen(); });
    addString("consent.panel", [gdpr] { return gdpr() ? gdpr()->visiblePanel() : std::string(); });
    addBool("consent.accept", [gdpr] { return gdpr() && gdpr()->acceptOn(); });
    addBool("consent.advertisement", [gdpr] { return gdpr() && gdpr()->toggleStateAdvertisement; });
    addBool("consent.analytics", [gdpr] { return gdpr() && gdpr()->toggleStateSupportAndAnalytics; });
    addBool("consent.startEnabled", [gdpr] { return gdpr() && gdpr()->startEnabled(); });
}
}  // namespace

// Only the component types sit behind the `done` guard; the house art, the analytics key and the
// fields are set on every call. The cast yields null when the active ad service is not the house
// provider, and the art is then skipped.
void registerAdsComponents() {
    static bool done = false;
    if (!done) {
        done = true;
        eng::ComponentFactory::add<AdsController>("AdsController");
        eng::ComponentFactory::add<GN_Handler>("GN-Handler");
        eng::ComponentFactory::add<GDPR_Controller>("GDPR_Controller");
        eng::ComponentFactory::add<tempFixGDPR>("tempFixGDPR");
    }
    // The house cards show the game's boards under its logo.
    if (auto* house = dynamic_cast<eng::ads::HouseAds*>(&eng::ads::service()))
        house->setArt({"GUI/Board0", "GUI/Board1", "GUI/Board2"}, "GUI/logo");
    // Usage analytics follow the consent screen's support-and-analytics switch.
    eng::Analytics::setSwitchKey(GDPR_Controller::kAnalyticsKey);
    // As the shell's fields: tests clear the driver's fields between runs.
    registerAdsState();
}

}  // namespace ludo

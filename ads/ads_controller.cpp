/*
 * Decides when ads may appear and passes permitted requests to the engine's ads service. Requests
 * arrive by messages bound in awake, from the timer in update, or from the scene-loaded listener,
 * and interstitials from all three meet the same checks in showInterstitial. Results return
 * through callbacks that find the controller again by g_instance, so a controller that is gone is
 * skipped. A rewarded video's target is kept in members until CompleteRewardedVideo reports to it.
 */
#include "ads/ads_controller.h"

#include <algorithm>

#include "engine/analytics/analytics.h"
#include "engine/core/field_table.h"
#include "engine/core/log.h"
#include "engine/core/messaging.h"
#include "engine/core/object.h"
#include "engine/core/params.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/prefs/preferences.h"
#include "shell/shell_requests.h"

namespace ludo {
namespace {
AdsController* g_instance = nullptr;

// Real time keeps running while timeScale is changed, so pacing and the timed ad are not held up
// by a paused game.
double now() { return eng::Time::realtimeSinceStartup; }
eng::ads::AdsService& ads() { return eng::ads::service(); }

// A target kept across frames may have been destroyed meanwhile.
bool alive(eng::GameObject* o) {
    if (!o) return false;
    // Only the address is compared until it is found in the scene's list. The stored pointer may
    // dangle, so it must not be dereferenced before a match.
    for (auto* x : eng::Scene::current().objects())
        if (x == o) return !o->destroyed();
    return false;
}

eng::ads::BannerPosition positionFrom(const eng::Params& v, eng::ads::BannerPosition def) {
    // A missing value keeps the caller's default. Text other than the two words is read as an
    // integer: 1 gives Bottom, any other number gives Top.
    if (!v.has("bannerPostion")) return def;
    std::string s = v.getString("bannerPostion");
    if (s == "BOTTOM") return eng::ads::BannerPosition::Bottom;
    if (s == "TOP") return eng::ads::BannerPosition::Top;
    return v.getInt("bannerPostion", 0) == 1 ? eng::ads::BannerPosition::Bottom : eng::ads::BannerPosition::Top;
}
}  // namespace

const char* flagText(bool b) { return b ? "True" : "False"; }

AdsController* AdsController::instance() { return g_instance; }

// The timed target is stored here as a name only; start turns it into an object.
void AdsController::configure(const eng::Params& v) {
    // clang-format off
    static const eng::FieldTable<AdsController> table = eng::FieldTable<AdsController>()
        .param("timedInterstitial", &AdsController::timedInterstitial)
        .param("timedInterstitialDelay", &AdsController::timedInterstitialDelay)
        .param("callTimedGo", &AdsController::callTimedGoName_)
        .param("callTimedFunc", &AdsController::callTimedFunc)
        .param("minDelayBetweenAds", &AdsController::minDelayBetweenAds)
        .param("showInterstitialOnSceneLoaded", &AdsController::showInterstitialOnSceneLoaded);
    // clang-format on
    table.configure(*this, v);
    bannerPostion = positionFrom(v, bannerPostion);
}

void AdsController::awake() {
    g_instance = this;
    // The comparison in showInterstitial is strict, so the first interstitial is allowed as soon
    // as the clock moves past this moment.
    noAdsBeforeThisTime = now();
    bind("showInterstitial", [this] { showInterstitial(); });
    bind("showBanner", [this](const eng::Value& v) { showBanner(v.asBool()); });
    bind("resetTimedAdsTimer", [this] { resetTimedAdsTimer(); });
    bind("setGamePauseMode", [this](const eng::Value& v) { setGamePauseMode(v.asBool()); });
    bind("disableAds", [this] { disableAds(); });
    bind("showRewardedVideoJS", [this](const eng::Value& v) { showRewardedVideoJS(v.asTable()); });
    // The consent screen sends this name when it closes, so the text must match the one used in
    // GDPR_Controller::exit.
    bind("answerFromGDPRConsentRequester", [this](const eng::Value& v) { answerFromGDPRConsentRequester(v.asBool()); });
    bind("setGDPRConsent", [this](const eng::Value& v) { setGDPRConsent(v.asBool()); });
    bind("InterstitialClosed", [this](const eng::Value& v) { InterstitialClosed(v.asText()); });
}

void AdsController::start() {
    if (!callTimedGoName_.empty()) callTimedGo = eng::Scene::current().findAny(callTimedGoName_);
    if (ads().hasConsentRecord()) {
        ads().initialize();
    } else if (!eng::Messaging::send("Panel-GDPR", "showGDPRPanel", eng::Value(gameObject()))) {
        eng::Log::warning("AdsController: no consent screen answered; ads stay uninitialised");
    }
    if (eng::Preferences::hasKey(kDisableKey)) adsEnabled = false;
    // Counts from start: with the default delay of 240 and a start at 5 s, the first timed ad is
    // due after 245 s.
    timedAdTimer = now() + timedInterstitialDelay;
}

// A scaleFactor below 1 counts as 1: myScale 1.5 with scaleFactor 0.8 gives 1.5, with scaleFactor
// 2 it gives 3. Setting it each frame picks up changes of either value.
void AdsController::update() {
    // The house provider draws its banner and cards at the shell's GUI scale.
    ads().setUnitScale(ShellRequests::myScale * std::max(1.0f, ShellRequests::scaleFactor));
    if (timedInterstitial && now() > timedAdTimer) {
        // The timer moves on before the call, so a called method may set it again without being
        // overwritten. It counts from now rather than from the old deadline, so a long stall leads
        // to one ad, not a burst.
        timedAdTimer = now() + timedInterstitialDelay;
        if (alive(callTimedGo) && !callTimedFunc.empty()) eng::Messaging::sendTo(callTimedGo, callTimedFunc);
        else showInterstitial();
    }
}

void AdsController::onEnable() {
    // A non-zero id means the listener is already registered; a second one would handle each load
    // twice.
    if (sceneListener_) return;
    sceneListener_ = eng::Scene::current().addLoadedListener(
        [this](const std::string& name, int index, const std::string& mode) { onSceneLoaded(name, index, mode); });
}

void AdsController::onDisable() {
    // The listener captures this, so it has to be removed before the controller goes away.
    // Clearing the id makes the later call from onDestroy harmless.
    if (sceneListener_) eng::Scene::current().removeLoadedListener(sceneListener_);
    sceneListener_ = 0;
}

void AdsController::onDestroy() {
    onDisable();
    // Another controller may have taken the slot in its awake; only the current holder clears it.
    if (g_instance == this) g_instance = nullptr;
}

void AdsController::onSceneLoaded(const std::string& name, int buildIndex, const std::string& mode) {
    eng::Log::info("OnSceneLoaded: " + name + " - Mode: " + mode);
    if (showInterstitialOnSceneLoaded && buildIndex == 0) showInterstitial();
}

void AdsController::showInterstitial() {
    // Counts every request, including those refused below; interstitialsShown counts the ones
    // passed to the service.
    ++interstitialRequests;
    if (!adsEnabled) return;
    if (!(now() > noAdsBeforeThisTime)) {
        eng::Log::info("Min delay between Ads is not passed, no Ads shown.");
        return;
    }
    if (!ads().isInterstitialReady()) {
        eng::Log::info("No Interstitial Available");
        return;
    }
    // The callback captures nothing and asks for the instance when it runs, because the controller
    // may be destroyed while the ad is up.
    ads().showInterstitial([](const std::string& advertiser) {
        if (AdsController* c = AdsController::instance()) c->InterstitialClosed(advertiser);
    });
    ++interstitialsShown;
    // Shown at 100 s with a delay of 60, requests up to and including 160 s are refused.
    noAdsBeforeThisTime = now() + minDelayBetweenAds;
    eng::Log::info("Show Interstitial");
}

void AdsController::InterstitialClosed(const std::string& advertiser) {
    // The scale becomes 1 whatever it was before the ad, so a slower or faster game speed is not
    // restored.
    eng::Time::timeScale = 1;
    if (ads().debug()) eng::Log::info("Interstitial closed from: " + advertiser + " -> Resume Game ");
}

// With ads off, even a request to show hides the banner.
void AdsController::showBanner(bool show) {
    if (adsEnabled && show) ads().showBanner(bannerPostion);
    else ads().hideBanner();
}

void AdsController::resetTimedAdsTimer() { timedAdTimer = now() + timedInterstitialDelay; }

void AdsController::setGamePauseMode(bool paused) {
    eng::Log::info(std::string("Paused: ") + flagText(paused) + " (No Action done)");
}

void AdsController::disableAds() {
    eng::Preferences::setInt(kDisableKey, 2);
    eng::Preferences::save();
    adsEnabled = false;
}

void AdsController::showRewardedVideo(eng::GameObject* returnGo, const std::string& returnFunc) {
    // Stored before the readiness test because both the immediate refusal and the later completion
    // read these members. There is one slot, so a new request replaces the target of an earlier
    // one.
    myReturnGO = returnGo;
    myReturnFunc = returnFunc;
    if (ads().isRewardedVideoReady()) {
        ads().showRewardedVideo([](bool completed, const std::string& advertiser) {
            if (AdsController* c = AdsController::instance()) c->CompleteRewardedVideo(completed, advertiser);
        });
    } else if (alive(myReturnGO) && !myReturnFunc.empty()) {
        eng::Messaging::sendTo(myReturnGO, myReturnFunc, false);
    }
}

void AdsController::showRewardedVideoJS(const eng::MessageTable& ht) {
    eng::GameObject* go = ht.go.empty() ? nullptr : eng::Scene::current().findAny(ht.go);
    // A name that is not found only logs a warning: the video can still play, but nobody gets the
    // answer. An empty name means no answer is wanted.
    if (!go && !ht.go.empty()) eng::Log::warning("AdsController: no object " + ht.go + " to answer the rewarded video");
    showRewardedVideo(go, ht.func);
}

void AdsController::CompleteRewardedVideo(bool completed, const std::string& advertiser) {
    eng::Log::info("CompleteRewardedVideo void");
    if (ads().debug())
        eng::Log::info("Video Reward Closed from advertiser: " + advertiser + " - Completed: " + flagText(completed));
    else eng::Log::info(std::string("Video Reward Completed: ") + flagText(completed));
    // The target may have vanished during the video, hence the check before sending.
    if (alive(myReturnGO) && !myReturnFunc.empty()) eng::Messaging::sendTo(myReturnGO, myReturnFunc, completed);
}

void AdsController::answerFromGDPRConsentRequester(bool /*concent*/) {
    // Whatever the screen's switches showed, leaving it grants consent.
    ads().setConsent(true);
    // Initialisation follows the consent call, so the service starts with the consent already set.
    ads().initialize();
    eng::Log::info("UserConsent Set");
    eng::Analytics::logEvent("GDPR_UserConsent");
}

void AdsController::setGDPRConsent(bool state) { ads().setConsent(state); }

}  // namespace ludo

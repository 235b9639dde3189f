#pragma once
// `AdsController` on the scene object "AdsController": the one place through
// which the game shows advertising. It wraps the engine's ads service
// (engine/ads/ads_service.h) and adds the game's rules:
//
//   interstitials  `showInterstitial`: nothing while ads are off; refused
//                  ("Min delay between Ads is not passed, no Ads shown.")
//                  until real time passes `noAdsBeforeThisTime`; "No
//                  Interstitial Available" when the service has none ready
//                  (the pacing time stays); else shown ("Show Interstitial")
//                  and the next one is not allowed before now +
//                  `minDelayBetweenAds`. `InterstitialClosed` sets the time
//                  scale back to 1.
//   timed          with `timedInterstitial`, every frame once real time
//                  passes `timedAdTimer`: the timer moves on by
//                  `timedInterstitialDelay`, then `callTimedFunc` is called
//                  on `callTimedGo` when both are set, else showInterstitial.
//   rewarded       `showRewardedVideo(target, method)` / `showRewardedVideoJS`
//                  ({"Go", "Func"}): the answer (completed or not) is a call
//                  of the method on the target; false at once when no video
//                  is ready. Rewarded videos ignore the switch and pacing.
//   banner         `showBanner(flag)`: shown at `bannerPostion` while ads are
//                  on and the flag is true, hidden otherwise.
//   switch         the preference "mEnable_AdC" (any value) turns ads off
//                  from start; `disableAds` stores 2 and turns them off.
//   consent        at start: a consent record initialises the service at once;
//                  without one "Panel-GDPR" is asked (`showGDPRPanel` with
//                  this object) and `answerFromGDPRConsentRequester` grants
//                  consent whatever it carries, initialises, logs "UserConsent
//                  Set" and sends the analytics event "GDPR_UserConsent".
//   scene loaded   logs "OnSceneLoaded: NAME - Mode: MODE"; shows an
//                  interstitial after the first scene (build index 0) when
//                  `showInterstitialOnSceneLoaded` is set.
// All times are real seconds since the application started.
//
// By name: showInterstitial, showBanner (flag), resetTimedAdsTimer,
// setGamePauseMode (flag), disableAds, showRewardedVideoJS (table),
// answerFromGDPRConsentRequester (flag), setGDPRConsent (flag),
// InterstitialClosed (text).
//
// Scene values: "timedInterstitial", "timedInterstitialDelay", "callTimedGo"
// (object name), "callTimedFunc", "minDelayBetweenAds",
// "showInterstitialOnSceneLoaded", "bannerPostion" ("TOP"/"BOTTOM" or 0/1).
#include <string>

#include "engine/ads/ads_service.h"
#include "engine/core/component.h"

namespace eng {
class GameObject;
}

namespace ludo {

class AdsController : public eng::Component {
public:
    static constexpr const char* kDisableKey = "mEnable_AdC";

    eng::GameObject* myReturnGO = nullptr;
    std::string myReturnFunc;
    bool adsEnabled = true;
    bool timedInterstitial = false;
    float timedInterstitialDelay = 240;
    eng::GameObject* callTimedGo = nullptr;
    std::string callTimedFunc;
    double timedAdTimer = 0;
    double noAdsBeforeThisTime = 0;
    float minDelayBetweenAds = 60;
    bool showInterstitialOnSceneLoaded = false;
    eng::ads::BannerPosition bannerPostion = eng::ads::BannerPosition::Top;

    // What happened in this run (the driver's `ads` fields).
    int interstitialRequests = 0;
    int interstitialsShown = 0;

    // The controller in the scene, or null.
    static AdsController* instance();

    void configure(const eng::Params& values) override;
    void awake() override;
    void start() override;
    void update() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    void showInterstitial();
    void showBanner(bool show);
    void resetTimedAdsTimer();
    void setGamePauseMode(bool paused);
    void disableAds();
    void showRewardedVideo(eng::GameObject* returnGo, const std::string& returnFunc);
    void showRewardedVideoJS(const eng::MessageTable& ht);
    void answerFromGDPRConsentRequester(bool concent);
    void setGDPRConsent(bool state);
    void InterstitialClosed(const std::string& advertiser);
    void CompleteRewardedVideo(bool completed, const std::string& advertiser);

private:
    void onSceneLoaded(const std::string& name, int buildIndex, const std::string& mode);
    std::string callTimedGoName_;
    int sceneListener_ = 0;
};

// "True" / "False", as the log lines write flags.
const char* flagText(bool b);

}  // namespace ludo

#pragma once
// The house-ads provider: the game's own advertising, drawn by the engine,
// with no network.
//
//   interstitial  a full-screen card over everything (one of the configured
//                 pictures with the logo and a headline); its close button
//                 becomes active 3 s of real time after it opened; closing
//                 completes it with the advertiser "house";
//   rewarded      a card with a 5 s countdown and a close button: waiting to
//                 the end completes it (true), closing early aborts it (false);
//   banner        a strip along the top or bottom edge, full width, 50 units
//                 high at the unit scale the game gives (setUnitScale);
//   readiness     nothing before initialize(); an interstitial is ready at
//                 once after it and again 1 s after the last one closed; a
//                 rewarded video whenever no card is up;
//   consent       the preference "UserConsent" (1 granted, 0 refused); the
//                 record exists once consent has been set.
//
// While a card is up the game's time scale is 0 (the previous value comes
// back when it closes) and the game gets no touches or keys
// (Input::holdGameInput, released at the end of the frame that closes it);
// the card's buttons are above every other control, and the back key
// (Escape) closes a card as its close button does. Cards, buttons and
// texts show in the driver's `buttons` and `labels`; the card's buttons are
// named by their texts of sheet "ADS" ("HOUSE_CLOSE"), the cards' labels are
// "HOUSE_HEADLINE", "HOUSE_REWARD_IN" ({seconds}),
// "HOUSE_AD_MARK" and the banner's "HOUSE_BANNER". Controls covered by a card
// or the banner are left out of the driver's record (they cannot be seen).
#include <string>
#include <vector>

#include "engine/ads/ads_service.h"
#include "engine/core/application.h"

namespace eng::ads {

class HouseAds : public AdsService, public EngineSystem {
public:
    static constexpr const char* kAdvertiser = "house";
    static constexpr const char* kConsentKey = "UserConsent";
    static constexpr const char* kTextSheet = "ADS";
    static constexpr double kCloseDelay = 3;    // real seconds before an interstitial can be closed
    static constexpr double kRewardLength = 5;  // real seconds of a rewarded video
    static constexpr double kReloadDelay = 1;   // real seconds until the next interstitial is ready
    static constexpr float kBannerHeight = 50;  // units

    // Pictures (resource paths) shown in turn on the cards, and the logo.
    void setArt(std::vector<std::string> pictures, std::string logo);

    // --- AdsService
    bool hasConsentRecord() const override;
    void setConsent(bool granted) override;
    void initialize() override;
    bool isInterstitialReady() const override;
    void showInterstitial(InterstitialDone onClosed) override;
    bool isRewardedVideoReady() const override;
    void showRewardedVideo(RewardedDone onDone) override;
    void showBanner(BannerPosition position) override;
    void hideBanner() override;
    Rect bannerArea() const override;
    bool debug() const override { return debug_; }
    void setDebug(bool on) override { debug_ = on; }
    void setUnitScale(float pixelsPerUnit) override;
    AdsStatus status() const override;

    // Closes the open card as its close button does (false when none is up
    // or the interstitial's button is not active yet).
    bool pressClose();
    // Back to the state of a new run (no cards, no banner, not initialised).
    void reset();

    // --- EngineSystem
    void afterUpdate() override;
    void endFrame() override;
    void guiPassBegin(GuiPass pass) override;
    // What lies under a card (or the banner) is not visible: the frame's
    // record of buttons and labels keeps only what can be seen and pressed.
    void guiPassEnd(GuiPass pass) override;

private:
    enum class Card { None, Interstitial, Rewarded };

    void open(Card card);
    void close(bool completed);
    void drawCard();
    void drawBanner();
    float unit() const;

    std::vector<std::string> pictures_;
    std::string logo_;
    bool initialized_ = false;
    bool debug_ = false;
    double interstitialReadyAt_ = 0;
    Card card_ = Card::None;
    double cardOpenedAt_ = 0;
    int shown_ = 0;  // cards shown in this run: picks the picture
    float savedTimeScale_ = 1;
    InterstitialDone interstitialDone_;
    RewardedDone rewardedDone_;
    bool bannerWanted_ = false;
    BannerPosition bannerPosition_ = BannerPosition::Top;
    float unitScale_ = 1;
    bool releaseHold_ = false;
    size_t ownButtons_ = 0, ownLabels_ = 0;  // recorded by this pass's card or banner
};

// The installed house provider (null before install()).
HouseAds* houseAds();

}  // namespace eng::ads

#pragma once
// The mobile ads service: the user's consent record, interstitials, rewarded
// videos and a banner, behind one small interface so that an ad network's
// SDK can take the place of the house-ads provider (house_ads.h) that the
// engine ships.
//
// Contract every provider keeps:
//   - the consent record exists once setConsent() has been called (a
//     provider keeps it where it likes; the house provider uses the
//     preference "UserConsent");
//   - completions run on the main thread, in a later frame than the show
//     call, exactly once per shown ad;
//   - the banner is the full-width ("smart") kind, at the top or bottom edge.
//
// Observation (the driver's `ads` fields) goes through status().
#include <functional>
#include <string>

#include "engine/core/math.h"

namespace eng::ads {

// Where the banner sits; the numbers are the scene's values (TOP 0, BOTTOM 1).
enum class BannerPosition { Top = 0, Bottom = 1 };
const char* bannerPositionName(BannerPosition p);  // "TOP", "BOTTOM"

using InterstitialDone = std::function<void(const std::string& advertiser)>;
using RewardedDone = std::function<void(bool completed, const std::string& advertiser)>;

struct AdsStatus {
    bool initialized = false;
    bool interstitialOpen = false;
    bool rewardedOpen = false;
    bool banner = false;  // a banner is on screen
    BannerPosition bannerPosition = BannerPosition::Top;
    bool consentRecorded = false;
    bool consentGranted = false;
};

class AdsService {
public:
    virtual ~AdsService() = default;

    // --- consent
    virtual bool hasConsentRecord() const = 0;
    virtual void setConsent(bool granted) = 0;
    // Starts loading ads; nothing is shown before.
    virtual void initialize() = 0;

    // --- interstitials
    virtual bool isInterstitialReady() const = 0;
    virtual void showInterstitial(InterstitialDone onClosed) = 0;

    // --- rewarded videos
    virtual bool isRewardedVideoReady() const = 0;
    virtual void showRewardedVideo(RewardedDone onDone) = 0;

    // --- banner (full width)
    virtual void showBanner(BannerPosition position) = 0;
    virtual void hideBanner() = 0;
    // The screen area the banner covers now, physical pixels (empty when
    // none is shown), so that layouts can leave room for it.
    virtual Rect bannerArea() const = 0;

    // --- the package's debug setting (more log lines)
    virtual bool debug() const = 0;
    virtual void setDebug(bool on) = 0;

    // How many physical pixels one unit (dp) of the game's GUI covers, for
    // providers that draw their own banner and cards; others ignore it.
    virtual void setUnitScale(float /*pixelsPerUnit*/) {}

    virtual AdsStatus status() const = 0;
};

// The service of this run: the one set by setService, else the house
// provider (created on first use; drawn once install() has run).
AdsService& service();
// Replaces the service (not owned); null goes back to the house provider.
void setService(AdsService* service);

// Creates the house provider and adds it to the application as a frame
// system (after the GUI system, so that its cards are above every control);
// a fresh run (Application::resetRun) closes its cards and forgets its state.
void install();
void uninstall();

}  // namespace eng::ads

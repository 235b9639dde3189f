#pragma once
// `GameFunctions` on the scene object "GameFunctions": the app's store
// identities, the store pages (rate this game, the maker's other games), an
// interstitial request, two date differences, the reset of the stored
// preferences that keeps a fixed set of keys, and the class-wide tutorial
// value (mirrored in the preference "Tutorial").
//
// Scene values: "bundleIdentifier", "androidSameAsAbove", "androidID",
// "iTunesID", "gameName", "bitlyAndroid", "bitlyIOS", and the addresses
// "androidAppPage" (the app page, the package id appended), "otherGamesPage"
// and "iosAppPage" (the app id appended).
//
// By name: rateButtonPressed, showOtherGames, showAd (text), resetPrefs.
#include <chrono>
#include <string>

#include "engine/core/component.h"

namespace ludo {

class GameFunctions : public eng::Component {
public:
    std::string bundleIdentifier;
    bool androidSameAsAbove = true;
    std::string androidID;
    std::string iTunesID;
    std::string gameName;
    std::string bitlyAndroid;
    std::string bitlyIOS;
    static inline int tutorial = -1;  // -1 until a GameFunctions has started up

    std::string androidAppPage;
    std::string otherGamesPage;
    std::string iosAppPage;

    void configure(const eng::Params& values) override;
    // Start-up: kept across scene loads, androidID, the tutorial value.
    void awake() override;
    void onDestroy() override;

    void rateButtonPressed();
    void showOtherGames();
    void showAd(const std::string& location);
    // Whole seconds (fraction dropped toward zero) from the local date and
    // time (seconds 0) to `now`, and from `now` to it.
    using Clock = std::chrono::system_clock;
    static long long timeFromStartDate(int year, int month, int day, int hour, int minutes,
                                       Clock::time_point now = Clock::now());
    static long long timeToExpiredDate(int year, int month, int day, int hour, int minutes,
                                       Clock::time_point now = Clock::now());
    // Deletes every preference except "showInstructions", "socialPostCount",
    // "AdCDownloadStop", "mEnable_AdC", "NotifyGift", "boot", "h" (integers,
    // kept when ≥ 0) and "Lang" (text, kept when not empty); tutorial = 0.
    void resetPrefs();

    // The store's web pages for this app.
    std::string androidStoreLink() const { return androidAppPage + androidID; }
    std::string iosStoreLink() const { return iosAppPage + iTunesID; }

    static GameFunctions* instance();
    static void resetClassState();

private:
    void bindOperations();
};

}  // namespace ludo

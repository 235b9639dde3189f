/*
 * Serves the app's store addresses and a few app-wide operations from one component that registers
 * itself as the shared instance. Scene values come in through configure(), awake() then fills the
 * gaps and loads the tutorial value, and bindOperations() opens the operations to calls by name.
 * The instance pointer and the tutorial value are static, so they outlive any one component until
 * resetClassState() clears them.
 */
#include "shell/game_functions.h"

#include <cmath>
#include <ctime>

#include "engine/core/application.h"
#include "engine/core/field_table.h"
#include "engine/core/log.h"
#include "engine/core/messaging.h"
#include "engine/core/object.h"
#include "engine/core/params.h"
#include "engine/prefs/preferences.h"
#include "shell/service_addresses.h"

namespace ludo {
namespace {
using eng::Preferences;
GameFunctions* g_instance = nullptr;

// The local date and time as a point on the clock (seconds 0).
GameFunctions::Clock::time_point localDate(int year, int month, int day, int hour, int minutes) {
    std::tm tm{};
    // std::tm counts years from 1900 and months from 0, so March 2024 becomes year 124, month 2.
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minutes;
    tm.tm_sec = 0;
    tm.tm_isdst = -1;  // whatever the local rules say for that date
    return GameFunctions::Clock::from_time_t(std::mktime(&tm));
}

// Goes through a double count of seconds so that trunc can cut both signs toward zero: 90.7 gives
// 90, -90.7 gives -90.
long long wholeSeconds(GameFunctions::Clock::duration d) {
    return static_cast<long long>(std::trunc(std::chrono::duration<double>(d).count()));
}
}  // namespace

GameFunctions* GameFunctions::instance() { return g_instance; }

void GameFunctions::resetClassState() {
    tutorial = -1;
    g_instance = nullptr;
}

void GameFunctions::configure(const eng::Params& v) {
    // clang-format off
    static const eng::FieldTable<GameFunctions> table = eng::FieldTable<GameFunctions>()
        .param("bundleIdentifier", &GameFunctions::bundleIdentifier)
        .param("androidSameAsAbove", &GameFunctions::androidSameAsAbove)
        .param("androidID", &GameFunctions::androidID)
        .param("iTunesID", &GameFunctions::iTunesID)
        .param("gameName", &GameFunctions::gameName)
        .param("bitlyAndroid", &GameFunctions::bitlyAndroid)
        .param("bitlyIOS", &GameFunctions::bitlyIOS)
        .param("androidAppPage", &GameFunctions::androidAppPage, kAndroidAppPageBase)
        .param("otherGamesPage", &GameFunctions::otherGamesPage, kAndroidDeveloperPage)
        .param("iosAppPage", &GameFunctions::iosAppPage, kIosAppPageBase);
    // clang-format on
    table.configure(*this, v);
}

void GameFunctions::awake() {
    g_instance = this;
    // An address can still be empty here, for example when the scene sets it to empty text; the
    // links are built by appending to it, so it needs its base.
    if (androidAppPage.empty()) androidAppPage = kAndroidAppPageBase;
    if (otherGamesPage.empty()) otherGamesPage = kAndroidDeveloperPage;
    if (iosAppPage.empty()) iosAppPage = kIosAppPageBase;
    gameObject()->dontDestroyOnLoad = true;
    // Replaces any "androidID" from the scene, and the flag is true by default; a separate id
    // takes effect only when the scene turns the flag off.
    if (androidSameAsAbove) androidID = bundleIdentifier;
    // The first start stores 0, so later starts find the key and take over whatever value it holds
    // by then.
    if (!Preferences::hasKey("Tutorial")) {
        tutorial = 0;
        Preferences::setInt("Tutorial", 0);
        Preferences::save();
    } else {
        tutorial = Preferences::getInt("Tutorial");
    }
    bindOperations();
}

void GameFunctions::onDestroy() {
    // A later instance may have registered itself in awake() by now; its pointer must survive the
    // end of this one.
    if (g_instance == this) g_instance = nullptr;
}

void GameFunctions::rateButtonPressed() { eng::openURL(androidStoreLink()); }

void GameFunctions::showOtherGames() { eng::openURL(otherGamesPage); }

// The location text is accepted for callers but has no effect on the request.
void GameFunctions::showAd(const std::string&) {
    eng::Log::info("Start ShowAd");
    eng::Messaging::send("AdsController", "showInterstitial");
}

long long GameFunctions::timeFromStartDate(int year, int month, int day, int hour, int minutes, Clock::time_point now) {
    // Positive once the date has passed: for 10:00 and a `now` of 10:01:30 this gives 90, and
    // timeToExpiredDate() gives -90.
    return wholeSeconds(now - localDate(year, month, day, hour, minutes));
}

long long GameFunctions::timeToExpiredDate(int year, int month, int day, int hour, int minutes, Clock::time_point now) {
    return wholeSeconds(localDate(year, month, day, hour, minutes) - now);
}

void GameFunctions::resetPrefs() {
    static const char* kKeptInts[] = {
        "showInstructions", "socialPostCount", "AdCDownloadStop", "mEnable_AdC", "NotifyGift", "boot", "h"};
    int kept[std::size(kKeptInts)];
    // Everything to be kept must be read before deleteAll(). -1 marks a missing key, so a stored
    // negative number is not written back either.
    for (std::size_t i = 0; i < std::size(kKeptInts); ++i)
        kept[i] = Preferences::hasKey(kKeptInts[i]) ? Preferences::getInt(kKeptInts[i]) : -1;
    std::string lang = Preferences::hasKey("Lang") ? Preferences::getString("Lang") : "";
    Preferences::deleteAll();
    Preferences::save();
    for (std::size_t i = 0; i < std::size(kKeptInts); ++i)
        if (kept[i] >= 0) Preferences::setInt(kKeptInts[i], kept[i]);
    if (!lang.empty()) Preferences::setString("Lang", lang);
    Preferences::save();
    // "Tutorial" is not among the kept keys, so its preference is gone; the next awake() stores it
    // again as 0.
    tutorial = 0;
}

void GameFunctions::bindOperations() {
    bind("rateButtonPressed", [this] { rateButtonPressed(); });
    bind("showOtherGames", [this] { showOtherGames(); });
    bind("showAd", [this](const eng::Value& v) { showAd(v.isNone() ? "" : v.asText()); });
    bind("resetPrefs", [this] { resetPrefs(); });
}

}  // namespace ludo

// The consent screen and the house ads on the real `ludo`, through the
// driver (headless, test language: every text is its own key): the first
// start, the second start, the migration, the switches, the links, and an
// offline match's interstitial that the player closes.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/prefs/preferences.h"
#include "tests/support/driver_process.h"

namespace {
using ludotest::DataFolder;
using ludotest::DriverProcess;
using nlohmann::json;

struct Folder {
    std::string path = ludotest::makeTempDir("ads-e2e");
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    // Writes keys into the folder's store before a start.
    void store(const std::vector<std::pair<const char*, int>>& ints, bool withAppVer) {
        ASSERT_TRUE(eng::Preferences::open(path));
        for (auto [k, v] : ints) eng::Preferences::setInt(k, v);
        if (withAppVer) eng::Preferences::setFloat("appVer", 2.1f);
        ASSERT_TRUE(eng::Preferences::save());
        eng::Preferences::close();
    }
};

struct Game {
    DriverProcess p;
    explicit Game(const std::string& dir)
        : p({"--headless", "--seed", "5", "--lang", "keys", "--data-dir", dir}, "", DataFolder::AsIs) {
        p.ok("frames 2");
    }
    json state() { return p.state(); }
    json prefs() { return p.ok("prefs")["prefs"]; }
    void press(const std::string& label) { p.ok("press " + label); }
    bool until(const std::string& cond, double seconds = 10) {
        return p.ok("until " + cond + " " + std::to_string(seconds))["met"].get<bool>();
    }
    bool active(const std::string& object) { return p.ok("object " + object)["active"].get<bool>(); }
};

bool hasButton(const json& s, const std::string& text) {
    for (const auto& b : s["buttons"])
        if (b["enabled"] == true && b["text"] == text) return true;
    return false;
}
bool logged(const json& s, const std::string& text) {
    for (const auto& e : s["log"])
        if (e[1] == text) return true;
    return false;
}

// A fresh install: the screen comes before the main menu, the start button
// waits for the accept switch, and leaving grants consent. The next start
// goes straight to the menu.
TEST(ConsentScenario, FirstStartAsksSecondStartDoesNot) {
    Folder dir;
    {
        Game g(dir.path);
        json s = g.state();
        EXPECT_EQ(s["consent"]["open"], true);
        EXPECT_EQ(s["consent"]["panel"], "GDPR-PanelNew");
        EXPECT_EQ(s["consent"]["startEnabled"], false);
        EXPECT_EQ(s["ads"]["initialized"], false);
        EXPECT_FALSE(hasButton(s, "PLAY")) << "the main menu waits for the screen";
        EXPECT_FALSE(g.active("GameLudo"));
        json prefs = g.prefs();
        EXPECT_EQ(prefs["appVer"]["type"], "float");
        EXPECT_NEAR(prefs["appVer"]["value"].get<double>(), 2.1, 1e-6);
        EXPECT_FALSE(prefs.contains("UserConsent"));
        EXPECT_FALSE(g.p.send("press GDPR_START")["ok"].get<bool>()) << "disabled until accepted";

        g.press("GDPR_ACCEPT");
        EXPECT_EQ(g.state()["consent"]["startEnabled"], true);
        g.press("GDPR_ACCEPT");  // off again: the button stays enabled
        s = g.state();
        EXPECT_EQ(s["consent"]["accept"], false);
        EXPECT_EQ(s["consent"]["startEnabled"], true);
        EXPECT_TRUE(logged(s, "Toggle state: False"));
        g.press("GDPR_START");
        g.p.ok("frames 2");
        s = g.state();
        EXPECT_TRUE(logged(s, "UserConsent Set"));
        EXPECT_TRUE(logged(s, "START GAME"));
        EXPECT_EQ(s["consent"]["open"], false);
        EXPECT_EQ(s["consent"]["panel"], "");
        EXPECT_EQ(s["ads"]["initialized"], true);
        EXPECT_EQ(s["ads"]["consentGranted"], true);
        EXPECT_TRUE(hasButton(s, "PLAY"));
        EXPECT_TRUE(g.active("GameLudo"));
        EXPECT_EQ(g.p.finish(), 0);
    }
    Game g(dir.path);
    json s = g.state();
    EXPECT_EQ(s["consent"]["open"], false);
    EXPECT_EQ(s["ads"]["initialized"], true);
    EXPECT_TRUE(hasButton(s, "PLAY"));
}

// A device that consented under the version before the consent screen: the
// record is dropped once and the screen shows again; the start after that
// does not ask. The stored switches show on when the screen starts.
TEST(ConsentScenario, TheMigrationAsksOnceMoreAndTheStoredSwitchesShowOn) {
    Folder dir;
    dir.store({{"UserConsent", 1}, {"toggleStateAdvertisement", 1}, {"toggleStateSupportAndAnalytics", 1}}, false);
    {
        Game g(dir.path);
        json s = g.state();
        EXPECT_EQ(s["consent"]["open"], true);
        EXPECT_EQ(s["consent"]["advertisement"], true);
        EXPECT_EQ(s["consent"]["analytics"], true);
        json prefs = g.prefs();
        EXPECT_FALSE(prefs.contains("UserConsent"));
        EXPECT_TRUE(prefs.contains("appVer"));
        g.press("GDPR_PRIVACY_SETTINGS");
        EXPECT_EQ(g.state()["consent"]["panel"], "GDPR-Settings");
        g.press("GDPR_SAVE");  // the accept button of the settings panel
        EXPECT_EQ(g.state()["ads"]["consentGranted"], true);
        EXPECT_EQ(g.p.finish(), 0);
    }
    // The analytics switch was on: the consent event is in the data folder.
    std::ifstream in(dir.path + "/analytics.jsonl");
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(json::parse(line)["event"], "GDPR_UserConsent");
    Game g(dir.path);
    EXPECT_EQ(g.state()["consent"]["open"], false);
}

// The advertising switch changes the recorded consent at once; leaving the
// screen grants it. The panels and links work as buttons.
TEST(ConsentScenario, TheAdvertisingSwitchActsAtOnceAndClosingGrants) {
    Folder dir;
    Game g(dir.path);
    g.press("GDPR_TERMS");
    g.press("GDPR_PRIVACY_POLICY");
    json s = g.state();
    EXPECT_TRUE(logged(s, "Open address: https://example.org/ludo/terms-of-service"));
    EXPECT_TRUE(logged(s, "Open address: https://example.org/ludo/privacy-policy"));
    g.press("GDPR_LEARN_MORE");
    EXPECT_EQ(g.state()["consent"]["panel"], "GDPR-LearnMore");
    g.press("GDPR_BACK");
    g.press("GDPR_PRIVACY_SETTINGS");
    g.press("GDPR_ADVERTISING");
    s = g.state();
    EXPECT_EQ(s["consent"]["advertisement"], true);
    EXPECT_EQ(s["ads"]["consentGranted"], true);
    g.press("GDPR_ADVERTISING");
    s = g.state();
    EXPECT_EQ(s["ads"]["consentRecorded"], true);
    EXPECT_EQ(s["ads"]["consentGranted"], false);
    EXPECT_EQ(g.prefs()["toggleStateAdvertisement"]["value"], 0);
    g.press("GDPR_ANALYTICS");
    EXPECT_EQ(g.prefs()["toggleStateSupportAndAnalytics"]["value"], 1);
    g.press("GDPR_SAVE");
    s = g.state();
    EXPECT_EQ(s["consent"]["open"], false);
    EXPECT_EQ(s["ads"]["consentGranted"], true);
}

// Against the computer with ads on: the banner sits below the bottom bar,
// the 21st turn change brings an interstitial card that stops the game until
// the player closes it, and the match goes on.
TEST(AdsScenario, AnOfflineMatchShowsAnInterstitialThePlayerCloses) {
    Folder dir;
    dir.store({{"UserConsent", 1}}, true);  // consented, ads on
    Game g(dir.path);
    g.press("PLAY");
    ASSERT_TRUE(g.until("gameStatus == 2"));
    g.press("PLAYCOMPUTER");
    g.press("Players2");
    g.press("EASY");
    g.p.ok("frames 1");
    g.p.ok("touch Red");
    ASSERT_TRUE(g.until("gameStatus == 101", 20));
    ASSERT_TRUE(g.until("playerTurn == 0", 60));
    ASSERT_TRUE(g.until("gameStatus == 101", 20));
    json s = g.state();
    EXPECT_EQ(s["ads"]["banner"], true);
    EXPECT_EQ(s["ads"]["bannerPosition"], "BOTTOM");
    float bannerTop = -1;
    for (const auto& l : s["labels"])
        if (l["text"] == "HOUSE_BANNER") bannerTop = l["rect"][1];
    ASSERT_GT(bannerTop, 0) << "the banner's text is on screen";
    for (const auto& b : s["buttons"])
        EXPECT_LE(b["rect"][1].get<float>() + b["rect"][3].get<float>(), bannerTop + 1) << b.dump();
    ASSERT_TRUE(hasButton(s, "ROLLDICE"));

    // The next turn change is the 21st.
    g.p.ok("set playerTurnCounter 20");
    g.p.ok("die 2");
    g.press("ROLLDICE");
    ASSERT_TRUE(g.until("ads.interstitialOpen == true", 30));
    s = g.state();
    EXPECT_EQ(s["ads"]["interstitialsShown"], 1);
    EXPECT_EQ(s["playerTurnCounter"], 0);
    EXPECT_FALSE(hasButton(s, "HOUSE_CLOSE")) << "the close button waits 3 s";
    EXPECT_FALSE(hasButton(s, "ROLLDICE")) << "the card covers the match";
    double gameTime = s["gameTime"];
    int turn = s["playerTurn"];
    g.p.ok("wait 3.2");
    s = g.state();
    EXPECT_DOUBLE_EQ(s["gameTime"].get<double>(), gameTime) << "game time stands still under the card";
    EXPECT_EQ(s["playerTurn"], turn);
    g.press("HOUSE_CLOSE");
    s = g.state();
    EXPECT_EQ(s["ads"]["interstitialOpen"], false);
    // The match goes on: turns pass and the human throws again.
    g.p.ok("wait 1");
    EXPECT_GT(g.state()["gameTime"].get<double>(), gameTime + 0.9);
    ASSERT_TRUE(g.until("playerTurn == 0", 60));
    ASSERT_TRUE(g.until("gameStatus == 101", 20));
    g.press("ROLLDICE");
    EXPECT_TRUE(g.until("gameStatus != 101", 2));
}

// The back key closes a card once its close button is active, and the main
// menu below does not take that key as its own (there it quits the game).
TEST(AdsScenario, TheBackKeyClosesACardWithoutReachingTheMenu) {
    Folder dir;
    dir.store({{"UserConsent", 1}}, true);
    Game g(dir.path);
    g.p.ok("call AdsController showInterstitial");
    g.p.ok("frames 1");
    g.p.ok("key Escape");  // too early: the card stays
    json s = g.state();
    EXPECT_EQ(s["ads"]["interstitialOpen"], true);
    g.p.ok("wait 3.2");
    g.p.ok("key Escape");
    g.p.ok("frames 2");
    s = g.state();  // still running: the menu did not quit
    EXPECT_EQ(s["ads"]["interstitialOpen"], false);
    EXPECT_TRUE(hasButton(s, "PLAY"));
    g.p.ok("key Escape");  // the menu has the key again: it asks to quit
    g.p.ok("frames 2");
    EXPECT_EQ(g.state()["dialogs"]["RequesterQuitGame"]["open"], true);
}

// A rewarded video asked for through the driver answers its table's method;
// an ad integration's GN-Handler steps the shell's screens aside and back.
TEST(AdsScenario, ARewardedVideoAnswersByNameAndGNHandlerRaisesTheExternalGUI) {
    Folder dir;
    dir.store({{"UserConsent", 1}}, true);
    Game g(dir.path);
    g.p.ok(R"(call AdsController showRewardedVideoJS {"Go":"AdsController","Func":"setGamePauseMode"})");
    g.p.ok("frames 1");
    json s = g.state();
    EXPECT_EQ(s["ads"]["rewardedOpen"], true);
    EXPECT_TRUE(hasButton(s, "HOUSE_CLOSE"));
    g.p.ok("wait 5.2");
    s = g.state();
    EXPECT_EQ(s["ads"]["rewardedOpen"], false);
    EXPECT_TRUE(logged(s, "Video Reward Completed: True"));
    EXPECT_TRUE(logged(s, "Paused: True (No Action done)"));

    EXPECT_TRUE(g.p.ok("call GN-Handler beforeAd")["received"].get<bool>());
    g.p.ok("frames 1");
    s = g.state();
    EXPECT_EQ(s["showExternalGUI"], true);
    EXPECT_FALSE(hasButton(s, "PLAY"));
    g.p.ok("call GN-Handler afterAd");
    g.p.ok("frames 1");
    s = g.state();
    EXPECT_EQ(s["showExternalGUI"], false);
    EXPECT_TRUE(hasButton(s, "PLAY"));
}

}  // namespace

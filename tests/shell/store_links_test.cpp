// GameFunctions and Social in-process: the date differences, the reset of
// the stored preferences, the tutorial value, the share text with and
// without short links, and the share itself (clipboard, picture file).
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <ctime>
#include <filesystem>
#include <fstream>

#include "engine/core/clipboard.h"
#include "engine/core/messaging.h"
#include "engine/core/scene.h"
#include "shell/game_functions.h"
#include "shell/social.h"
#include "tests/shell/shell_fixture.h"

namespace ludo::test {
namespace {

using Clock = GameFunctions::Clock;

// Takes the month as 1 to 12 and the full year, and converts both to what std::tm counts from.
// tm_isdst = -1 leaves it to mktime to work out whether summer time applies on that date.
Clock::time_point localTime(int y, int mo, int d, int h, int mi, int s) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    tm.tm_isdst = -1;
    return Clock::from_time_t(std::mktime(&tm));
}

// from is now minus the date, in seconds: positive once the date has passed. 12:01:30 against
// 12:00 gives 90, and 11:58:30 gives -90.
TEST(GameFunctionsDates, SecondsFromAndToALocalDate) {
    struct Case {
        Clock::time_point now;
        int y, mo, d, h, mi;
        long long from;
    } cases[] = {
        {localTime(2026, 3, 1, 12, 1, 30), 2026, 3, 1, 12, 0, 90},
        {localTime(2026, 3, 1, 11, 58, 30), 2026, 3, 1, 12, 0, -90},
        {localTime(2026, 12, 31, 23, 59, 0), 2027, 1, 1, 0, 0, -60},  // across the year
        {localTime(2026, 3, 2, 12, 0, 0), 2026, 3, 1, 12, 0, 86400},
        // A fraction of a second is dropped toward zero in both directions.
        {localTime(2026, 3, 1, 12, 1, 30) + std::chrono::milliseconds(900), 2026, 3, 1, 12, 0, 90},
    };
    // One expected value serves both functions, because the time left until a date is the time
    // since it with the sign turned round.
    for (const Case& c : cases) {
        EXPECT_EQ(GameFunctions::timeFromStartDate(c.y, c.mo, c.d, c.h, c.mi, c.now), c.from);
        EXPECT_EQ(GameFunctions::timeToExpiredDate(c.y, c.mo, c.d, c.h, c.mi, c.now), -c.from);
    }
    // On the real clock: a minute in the past is 60..119 seconds ago.
    std::time_t t = std::time(nullptr) - 60;
    std::tm tm{};
    localtime_r(&t, &tm);
    long long ago =
        GameFunctions::timeFromStartDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min);
    EXPECT_GE(ago, 60);
    // The call drops the seconds of the minute, which gives at most 119; the bound is a little
    // wider because the clock is read again inside the call and may have moved on.
    EXPECT_LT(ago, 121);
}

// GameFunctions and Social sit on one object, so a message sent to the name GameFunctions can
// reach a handler on either. Both arguments are spliced in as complete JSON objects.
std::string storeScene(const std::string& gameFunctions, const std::string& social = "{\"shareMode\":\"Text\"}") {
    return R"({"objects":[
      {"name":"_init","components":[{"type":"_init","values":{"AppName":"Ludo","AndroidID":"org.ludo.board"}}]},
      {"name":"AudioController","components":[{"type":"AudioController"}]},
      {"name":"GameFunctions","components":[{"type":"GameFunctions","values":)" +
           gameFunctions + R"(},{"type":"Social","values":)" + social + R"(}]}]})";
}

// Left without its closing brace on purpose: callers append further fields, each with a leading
// comma, and then "}".
const char* kIds = R"({"bundleIdentifier":"org.ludo.board","iTunesID":"123456","gameName":"Ludo")";

// The static value goes from -1 to 0 during load itself, with no frame run, and the 0 is written
// to the store as well.
TEST_F(ShellRun, TutorialIsStoredAsZeroOnTheFirstStart) {
    EXPECT_EQ(GameFunctions::tutorial, -1);
    load(storeScene(std::string(kIds) + "}"));
    EXPECT_EQ(GameFunctions::tutorial, 0);
    EXPECT_TRUE(eng::Preferences::hasKey("Tutorial"));
    EXPECT_EQ(eng::Preferences::getInt("Tutorial"), 0);
    EXPECT_EQ(GameFunctions::instance()->androidID, "org.ludo.board");  // androidSameAsAbove
    EXPECT_TRUE(eng::Scene::current().findAny("GameFunctions")->dontDestroyOnLoad);

    // The value is saved before fresh, since the next run reads the same folder; a stored 3 must
    // then be taken over and not reset to 0.
    eng::Preferences::setInt("Tutorial", 3);
    eng::Preferences::save();
    fresh();
    load(storeScene(std::string(kIds) + "}"));
    EXPECT_EQ(GameFunctions::tutorial, 3);
}

TEST_F(ShellRun, ResetPrefsKeepsExactlyTheListedKeys) {
    load(storeScene(std::string(kIds) + "}"));
    using eng::Preferences;
    for (const char* k :
         {"showInstructions", "socialPostCount", "AdCDownloadStop", "mEnable_AdC", "NotifyGift", "boot"})
        Preferences::setInt(k, 4);
    Preferences::setInt("h", -2);  // a negative kept value is taken for absent
    Preferences::setString("Lang", "DE");
    Preferences::setString("UserConsent", "granted");
    Preferences::setString("ratingOK", "True");
    Preferences::setInt("rating", 5);
    Preferences::setFloat("MusicLevel", 0.3f);
    Preferences::setString("playerName1", "Ann");
    Preferences::save();
    GameFunctions::tutorial = 2;

    // Sent by object and method name, so this also checks that resetPrefs is bound for messages.
    eng::Messaging::send("GameFunctions", "resetPrefs");

    std::vector<std::string> left;
    for (const auto& e : Preferences::keys()) left.push_back(e.key);
    // Sorted so that the comparison does not depend on the store's order; capitals sort before
    // small letters, hence Lang ahead of boot. Comparing the whole list also shows that keys
    // written by the load itself are gone.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"AdCDownloadStop", "Lang", "NotifyGift", "boot", "mEnable_AdC",
                                              "showInstructions", "socialPostCount"}));
    EXPECT_EQ(Preferences::getInt("mEnable_AdC"), 4);
    EXPECT_EQ(Preferences::getString("Lang"), "DE");
    // The Tutorial key is not among those left, but the value in memory is set to 0, the same as
    // after a first start.
    EXPECT_EQ(GameFunctions::tutorial, 0);
    // It is saved: a restart sees the same.
    fresh();
    // No scene is loaded in this run before the checks, so what they see comes from the store
    // alone.
    EXPECT_FALSE(Preferences::hasKey("UserConsent"));
    EXPECT_TRUE(Preferences::hasKey("mEnable_AdC"));
}

TEST_F(ShellRun, ShareTextUsesShortLinksWhereTheSceneGivesThem) {
    struct Case {
        std::string extra, android, ios;
    } cases[] = {
        {"", "https://play.google.com/store/apps/details?id=org.ludo.board", "https://apps.apple.com/app/id123456"},
        {R"(,"bitlyAndroid":"https://bit.ly/ludo-a")", "https://bit.ly/ludo-a", "https://apps.apple.com/app/id123456"},
        {R"(,"bitlyAndroid":"https://bit.ly/ludo-a","bitlyIOS":"https://bit.ly/ludo-i")", "https://bit.ly/ludo-a",
         "https://bit.ly/ludo-i"},
    };
    // Each platform falls back on its own: in the second case Android has the short link while the
    // iPhone line still carries the store address built from iTunesID.
    for (const Case& c : cases) {
        fresh();
        load(storeScene(std::string(kIds) + c.extra + "}"));
        // The message is read only after one frame has run, not straight after the load.
        frames(1);
        Social* social = eng::Scene::current().findAny("GameFunctions")->getComponent<Social>();
        ASSERT_NE(social, nullptr);
        EXPECT_EQ(social->socialMessage,
                  "Check out this game: 'Ludo'\n\nAndroid: " + c.android + "\niPhone/iPad: " + c.ios);
    }
    // A missing Android id gives a link that ends without one; without an
    // iOS app id (and no short link) the iPhone line is left out.
    fresh();
    load(storeScene(R"({"androidSameAsAbove":false})"));
    frames(1);
    EXPECT_EQ(eng::Scene::current().findAny("GameFunctions")->getComponent<Social>()->socialMessage,
              "Check out this game: ''\n\nAndroid: https://play.google.com/store/apps/details?id=");
    fresh();
    load(storeScene(R"({"androidSameAsAbove":false,"bitlyIOS":"https://bit.ly/ludo-i"})"));
    frames(1);
    EXPECT_EQ(eng::Scene::current().findAny("GameFunctions")->getComponent<Social>()->socialMessage,
              "Check out this game: ''\n\nAndroid: https://play.google.com/store/apps/details?id=\n"
              "iPhone/iPad: https://bit.ly/ludo-i");
}

TEST_F(ShellRun, StorePagesOpenAndTheAdGoesToTheAdsController) {
    load(storeScene(std::string(kIds) + "}"));
    frames(1);
    // Empties the list of opened addresses, so the comparison below holds only what the three
    // messages opened, in the order they were sent.
    eng::drainOpenedURLs();
    eng::Messaging::send("GameFunctions", "rateButtonPressed");
    eng::Messaging::send("GameFunctions", "moreGames");
    eng::Messaging::send("GameFunctions", "rateButton");
    EXPECT_EQ(eng::drainOpenedURLs(),
              (std::vector<std::string>{"https://play.google.com/store/apps/details?id=org.ludo.board",
                                        "https://play.google.com/store/apps/developer?id=Ludo+Games",
                                        "https://play.google.com/store/apps/details?id=org.ludo.board"}));
    // Cleared so that the two lines looked for can only come from the message sent next.
    eng::Log::clear();
    eng::Messaging::send("GameFunctions", "showAd", std::string("menu"));
    EXPECT_TRUE(logged("Start ShowAd"));
    EXPECT_TRUE(logged("showInterstitial"));  // no AdsController here: the miss is logged
}

TEST_F(ShellRun, TextShareGoesToTheClipboardWithAConfirmationAndWritesNoFile) {
    // Points the data path at the test's own folder, so that files written there go when TearDown
    // removes it.
    eng::Application::get().info.dataPath = dir;
    load(storeScene(std::string(kIds) + "}"));
    frames(1);
    eng::Log::clear();
    eng::Messaging::send("GameFunctions", "openNativeShare");
    frames(1);
    // rfind with start position 0 can match only at the very beginning, so this checks that the
    // text starts with the phrase.
    EXPECT_EQ(eng::Clipboard::last().rfind("Check out this game: 'Ludo'", 0), 0u) << eng::Clipboard::last();
    EXPECT_TRUE(logged("Analytics event: Share-PressedShareButton"));
    EXPECT_TRUE(hasLabel("SHARE_COPIED"));
    EXPECT_FALSE(std::filesystem::exists(Social::picturePath()));
    // 160 frames are about 2.7 seconds of game time.
    frames(160);  // the confirmation goes after a few seconds
    EXPECT_FALSE(hasLabel("SHARE_COPIED"));

    // The share box's own message goes out the same way.
    eng::Messaging::send("GameFunctions", "openNativeShareWithMessage", std::string("Play Ludo with me"));
    // No frame runs between the message and this check: in Text mode the clipboard is filled
    // during the call itself.
    EXPECT_EQ(eng::Clipboard::last(), "Play Ludo with me");
}

TEST_F(ShellRun, ImageShareWritesThePictureHalfASecondBeforeTheText) {
    eng::Application::get().info.dataPath = dir;
    load(storeScene(std::string(kIds) + "}", R"({"shareMode":"Image","sharePic":"GUI/logo"})"));
    frames(1);
    std::string file = Social::picturePath();
    // This text is no picture, so the decoding below can succeed only if the share has replaced
    // the file.
    std::ofstream(file) << "an older picture";
    eng::Messaging::send("GameFunctions", "openNativeShare");
    // The file is there at once, the text only after 0.5 s of game time.
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(file.c_str(), &w, &h, &n, 4);
    ASSERT_NE(px, nullptr);
    // The pixels are not needed, only that they decode; w and h stay valid after the release and
    // are compared with the logo's size.
    stbi_image_free(px);
    eng::TextureRef logo = eng::Resources::loadTexture("GUI/logo");
    EXPECT_EQ(w, logo->width);
    EXPECT_EQ(h, logo->height);
    EXPECT_EQ(eng::Clipboard::last(), "");
    // 20 frames are a third of a second, still short of the delay; the next 15 bring it to 35
    // frames, about 0.58 s, just past the half second.
    frames(20);
    EXPECT_EQ(eng::Clipboard::last(), "");
    frames(15);
    EXPECT_EQ(eng::Clipboard::last().rfind("Check out this game", 0), 0u);
    // With a picture the confirmation has a second line that names the saved file, so the whole
    // label differs from that of a text share.
    EXPECT_TRUE(hasLabel("SHARE_COPIED\nSHARE_PICTURE_SAVED SharePicture.png"));
}

}  // namespace
}  // namespace ludo::test

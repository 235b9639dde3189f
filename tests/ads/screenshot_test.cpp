// Pictures of the consent panels (portrait and landscape), an interstitial,
// the banner in a match and a rewarded card in a real window on an
// off-screen GL context. They are kept under the build folder
// (tests/ads/screenshots) for a person to look at; the checks here make sure
// each shows what the driver says is there.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <stb/stb_image.h>
#include <nlohmann/json.hpp>

#include "tests/support/driver_process.h"
#include "tests/support/screenshot_image.h"

namespace {
using ludotest::DataFolder;
using ludotest::DriverProcess;
using nlohmann::json;

using Image = ludotest::ScreenImage;

// Returns the rectangle of the first entry whose text equals `text` exactly, or a JSON null when
// none does, so callers test is_array() before they index it. `s` is const, so the list must exist
// in it: the const operator[] does not add a missing key.
json rectOf(const json& s, const char* list, const std::string& text) {
    for (const auto& e : s[list])
        if (e["text"] == text) return e["rect"];
    return nullptr;
}

std::string shotDir() {
    std::filesystem::create_directories(LUDO_ADS_SHOTS);
    return LUDO_ADS_SHOTS;
}

// One game process with its own temporary data folder. open() must come before shot() or any use
// of `p`, which is null until then.
struct Window {
    std::string dir = ludotest::makeTempDir("ads-shots");
    std::unique_ptr<DriverProcess> p;
    bool open(const std::string& size) {
        // The last argument 0 keeps a video driver the caller has already set. Both variables are
        // set before the process is made, because a child takes its environment when it starts.
        if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        p = std::make_unique<DriverProcess>(
            std::vector<std::string>{"--driver", "--screen", size, "--lang", "EN", "--seed", "2", "--data-dir", dir},
            "", DataFolder::AsIs);
        // The reply is checked by hand here, so that a window that cannot open gives false and the
        // test is skipped instead of failing.
        json r = p->send("frames 5");
        return r.is_object() && r.value("ok", false);
    }
    // The game writes the PNG and the test reads it back from disk. A failed load is recorded as a
    // test failure, but the image is still returned.
    Image shot(const std::string& name) {
        std::string file = shotDir() + "/" + name + ".png";
        p->ok("screenshot " + file);
        Image img;
        EXPECT_TRUE(img.load(file)) << file;
        return img;
    }
    ~Window() {
        // Members are destroyed only after this body, so the process is released by hand before
        // its data folder is deleted.
        p.reset();
        // With an error_code, remove_all reports a failure instead of throwing, which would end
        // the program from inside a destructor.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

const std::string kAccept = "I have read and accept the Terms of Service and the Privacy Policy.";

TEST(AdsScreenshots, ConsentPanelsCardsAndBannerInPortrait) {
    Window win;
    if (!win.open("540x960")) GTEST_SKIP() << "no window with GL here";
    DriverProcess& p = *win.p;
    json s = p.state();
    // State and picture are taken with no frames command between them, so the rectangles from one
    // can be used to count pixels in the other.
    Image first = win.shot("consent-first-portrait");
    json start = rectOf(s, "buttons", "Start game");
    ASSERT_TRUE(start.is_array());
    // The game's name in the enabled colour (green) above everything.
    json name = rectOf(s, "labels", "Ludo");
    ASSERT_TRUE(name.is_array());
    EXPECT_GT(first.count(name, 33, 140, 64), 50);

    p.ok("press Learn more");
    p.ok("frames 2");
    s = p.state();
    Image learn = win.shot("consent-learn-more-portrait");
    json header = rectOf(s, "labels", "How Ludo uses your data");
    ASSERT_TRUE(header.is_array()) << "the heading shows the game's name, without markup";
    EXPECT_GT(learn.count(header, 33, 140, 64), 30) << "the name is drawn in colour";
    // Both colours are looked for in the same rectangle, which shows that one label is drawn in
    // two colours.
    EXPECT_GT(learn.count(header, 31, 33, 41), 30) << "the rest in ink";
    p.ok("press Back");
    p.ok("press Privacy settings");
    p.ok("frames 2");
    win.shot("consent-privacy-settings-portrait");
    p.ok("press Back");
    p.ok("press " + kAccept);
    p.ok("press Start game");

    // A match against the computer, with the banner below the bottom bar.
    p.ok("press Play");
    p.ok("frames 5");
    p.ok("press Play against the computer");
    p.ok("press Players2");
    p.ok("press Easy");
    p.ok("frames 2");
    p.ok("touch Red");
    ASSERT_TRUE(p.ok("until gameStatus == 101 20")["met"].get<bool>());
    ASSERT_TRUE(p.ok("until playerTurn == 0 60")["met"].get<bool>());
    // Waiting for the turn may take up to 60 seconds, in which gameStatus can leave 101, so it is
    // awaited a second time before the picture.
    ASSERT_TRUE(p.ok("until gameStatus == 101 20")["met"].get<bool>());
    p.ok("frames 5");
    s = p.state();
    Image banner = win.shot("banner-in-match-portrait");
    ASSERT_EQ(s["ads"]["banner"], true);
    // Rows h-10 to h-3 over the full width. In a 540x960 picture that is 540 * 8 = 4320 pixels, of
    // which more than 540, one row's worth, must have the banner's colour.
    json strip = json::array({0, banner.h - 10, banner.w, 8});
    EXPECT_GT(banner.count(strip, 18, 51, 107), banner.w) << "the banner's colour along the bottom";

    p.ok("call AdsController showInterstitial");
    p.ok("frames 3");
    s = p.state();
    Image card = win.shot("interstitial-portrait");
    json close = rectOf(s, "buttons", "Close");
    ASSERT_TRUE(close.is_array());
    EXPECT_GT(card.count(close, 140, 145, 153), 100) << "the close button is grey while it waits";
    p.ok("wait 3.2");
    win.shot("interstitial-closable-portrait");
    p.ok("press Close");

    p.ok(R"(call AdsController showRewardedVideoJS {"Go":"AdsController","Func":"setGamePauseMode"})");
    p.ok("wait 1");
    s = p.state();
    Image reward = win.shot("rewarded-portrait");
    // The countdown may show either number after the 1 second wait, so both are accepted; the text
    // that is absent gives null, not a failure.
    EXPECT_TRUE(rectOf(s, "labels", "Your reward in 4 s").is_array() ||
                rectOf(s, "labels", "Your reward in 3 s").is_array());
    // Looked up again because the earlier rectangle belonged to the interstitial's button.
    close = rectOf(s, "buttons", "Close");
    ASSERT_TRUE(close.is_array());
    EXPECT_GT(reward.count(close, 33, 112, 214), 100) << "closing early is possible at once";
    EXPECT_EQ(p.finish(), 0);
}

TEST(AdsScreenshots, TheConsentScreenFitsALandscapeWindow) {
    Window win;
    if (!win.open("960x540")) GTEST_SKIP() << "no window with GL here";
    json s = win.p->state();
    win.shot("consent-first-landscape");
    // Without this an empty list would pass the loop below with nothing checked.
    ASSERT_FALSE(s["buttons"].empty());
    for (const auto& b : s["buttons"]) {
        float x = b["rect"][0], y = b["rect"][1], w = b["rect"][2], h = b["rect"][3];
        // Touching the edge still fits: x 900 with w 60 ends at 960 and passes, w 61 does not.
        EXPECT_TRUE(x >= 0 && y >= 0 && x + w <= 960 && y + h <= 540) << b.dump();
    }
    win.p->ok("press Privacy settings");
    win.p->ok("frames 2");
    s = win.p->state();
    win.shot("consent-privacy-settings-landscape");
    for (const auto& b : s["buttons"])
        EXPECT_LE(b["rect"][1].get<float>() + b["rect"][3].get<float>(), 540) << b.dump();
}

}  // namespace

// Screenshots of the main menu, the match screen (mode choice) and the
// settings screen in a real window on an off-screen GL context: each screen's
// buttons must be visible where the driver reports them. Then the landscape
// and tablet layouts, the colour choice and the settings screen in English:
// the logo keeps off the instructions' text, and the pictures are kept in
// <tmp>/ludo-layout-shots/ for a look.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <stb/stb_image.h>
#include <nlohmann/json.hpp>

#include "tests/support/driver_process.h"
#include "tests/support/screenshot_image.h"

using ludotest::DriverProcess;
using nlohmann::json;

namespace {

using Image = ludotest::ScreenImage;

// Takes the first button with this text and gives null if there is none; callers check for null
// before measuring.
json buttonRect(const json& state, const std::string& text) {
    for (const auto& b : state["buttons"])
        if (b["text"] == text) return b["rect"];
    return nullptr;
}

std::string program() { return DriverProcess::ludoPath(); }

TEST(ShellScreenshots, MainMenuMatchScreenAndSettingsShowTheirButtons) {
    // The final 0 keeps a value that is already in the environment, so a caller can choose another
    // driver.
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::string dir = ludotest::makeTempDir("shell-shots");
    DriverProcess p({"--driver", "--screen", "540x960", "--lang", "keys", "--seed", "1"}, program());
    json r = p.send("frames 3");
    // The first command doubles as a test for a usable window. It goes through send(), since ok()
    // would fail the test where a skip is wanted, and a null reply must be caught before value()
    // is called on it.
    if (!r.is_object() || !r.value("ok", false)) GTEST_SKIP() << "no window with GL here";

    auto shot = [&](const std::string& name, Image& img) {
        std::string file = dir + "/" + name + ".png";
        json reply = p.send("screenshot " + file);
        ASSERT_TRUE(reply.value("ok", false)) << reply.dump();
        ASSERT_TRUE(img.load(file));
        EXPECT_EQ(img.w, 540);
        EXPECT_EQ(img.h, 960);
    };

    Image menu, modes, settings;
    // The state is read before each picture with no frames command in between, so the rectangles
    // belong to the screen in the picture.
    json menuState = p.state();
    shot("menu", menu);

    p.ok("press PLAY");
    p.ok("frames 2");
    json modeState = p.state();
    ASSERT_EQ(modeState["gameStatus"], 2);
    shot("modes", modes);

    p.ok("press BACK");
    p.ok("frames 2");
    p.ok("press SETTINGS");
    // The settings screen needs time to settle before its rectangles and picture are taken.
    p.ok("wait 1.2");
    json settingsState = p.state();
    shot("settings", settings);

    // Each screen's buttons stand out against the other screens in their places.
    for (const char* k : {"PLAY", "SETTINGS", "MENU_INSTRUCTIONS", "SHARE"}) {
        json rect = buttonRect(menuState, k);
        ASSERT_FALSE(rect.is_null()) << k;
        // 12 out of 255 is just under 5 percent; identical areas give 0.
        EXPECT_GT(menu.diff(settings, rect), 12) << k;
    }
    for (const char* k : {"PLAYCOMPUTER", "PLAYLOCAL", "PLAYONLINE", "BACK"}) {
        json rect = buttonRect(modeState, k);
        ASSERT_FALSE(rect.is_null()) << k;
        EXPECT_GT(modes.diff(menu, rect), 12) << k;
    }
    for (const char* k : {"RESUME", "CHANGE_BOARD"}) {
        json rect = buttonRect(settingsState, k);
        ASSERT_FALSE(rect.is_null()) << k;
        EXPECT_GT(settings.diff(menu, rect), 12) << k;
    }
    p.finish();
    if (!std::getenv("LUDO_KEEP_SHOTS")) std::filesystem::remove_all(dir);
}

// The share of pixels in a rectangle that show one of the logo's four
// saturated letter colours (red, blue, yellow, green).
double logoColoured(const Image& img, int x0, int y0, int x1, int y1) {
    long n = 0, hits = 0;
    for (int y = std::max(0, y0); y < std::min(img.h, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(img.w, x1); ++x, ++n) {
            const unsigned char* p = img.px.get() + (y * img.w + x) * 4;
            int mx = std::max({p[0], p[1], p[2]}), mn = std::min({p[0], p[1], p[2]});
            if (mx > 90 && mx - mn > 0.45 * mx) ++hits;
        }
    return n ? static_cast<double>(hits) / n : 0;
}

TEST(ShellScreenshots, LandscapeTabletColourChoiceAndSettingsLayouts) {
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const auto dir = std::filesystem::temp_directory_path() / "ludo-layout-shots";
    std::filesystem::create_directories(dir);
    struct Screen {
        int w, h;
        const char* name;
    };
    for (Screen sc : {Screen{1920, 1080, "landscape"}, Screen{1536, 2048, "tablet"}}) {
        SCOPED_TRACE(sc.name);
        DriverProcess p(
            {"--driver", "--screen", std::to_string(sc.w) + "x" + std::to_string(sc.h), "--lang", "EN", "--seed", "11"},
            program());
        json r = p.send("frames 3");
        if (!r.is_object() || !r.value("ok", false)) GTEST_SKIP() << "no window with GL here";
        auto shot = [&](const std::string& what, Image& img) {
            std::string file = (dir / (std::string(sc.name) + "-" + what + ".png")).string();
            ASSERT_TRUE(p.send("screenshot " + file).value("ok", false));
            ASSERT_TRUE(img.load(file));
        };
        json s = p.state();
        float u = s["myScale"].get<float>() * s["scaleFactor"].get<float>();
        Image instructions, settings, colours, match;
        p.ok("press How to Play");
        p.ok("frames 3");
        shot("instructions", instructions);
        // The logo's box along the top edge (the close button aside) shows no logo over the text.
        EXPECT_LT(logoColoured(instructions, sc.w / 5, 0, sc.w * 4 / 5, static_cast<int>(48 * u)), 0.01);
        p.ok("key Escape");
        p.ok("press Settings");
        p.ok("wait 1.2");
        shot("settings", settings);
        p.ok("press Resume");
        p.ok("press Play");
        p.ok("until gameStatus == 2 5");
        p.ok("press Play against the computer");
        p.ok("press Players2");
        p.ok("press Easy");
        p.ok("frames 3");
        shot("colour-choice", colours);
        p.ok("touch Red");
        p.ok("until playerTurn == 0 60");
        p.ok("until gameStatus == 101 20");
        p.ok("frames 3");
        shot("match", match);
        p.finish();
    }
}

}  // namespace

// Screenshots of the main menu, the match screen (mode choice) and the
// settings screen in a real window on an off-screen GL context: each screen's
// buttons must be visible where the driver reports them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <nlohmann/json.hpp>
#include <stb/stb_image.h>

#include "tests/support/driver_process.h"

using ludotest::DriverProcess;
using nlohmann::json;

namespace {

// A decoded picture with four bytes per pixel. The shared pointer frees the pixels with stb's own
// function, so copies of an Image share one buffer. px is null until load() succeeds, and diff()
// needs both images loaded.
struct Image {
    int w = 0, h = 0;
    std::shared_ptr<unsigned char> px;
    bool load(const std::string& file) {
        int n = 0;
        // The last argument asks for four channels whatever the file holds, which the index sums
        // in diff() count on. n receives the file's own channel count and is not used.
        unsigned char* d = stbi_load(file.c_str(), &w, &h, &n, 4);
        if (!d) return false;
        px.reset(d, stbi_image_free);
        return true;
    }
    // Mean absolute difference of two images over a rectangle (0..255).
    double diff(const Image& o, const json& rect) const {
        // The rectangle is x, y, width, height, clipped to this image: x 500 with width 100 in a
        // 540 wide picture covers 500 to 539. The other image is read with this one's width, so
        // both must have the same size, which shot() checks for.
        int x0 = std::max(0, static_cast<int>(rect[0].get<float>())), y0 = std::max(0, static_cast<int>(rect[1].get<float>()));
        int x1 = std::min(w, static_cast<int>(rect[0].get<float>() + rect[2].get<float>()));
        int y1 = std::min(h, static_cast<int>(rect[1].get<float>() + rect[3].get<float>()));
        double sum = 0;
        long n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                for (int c = 0; c < 3; ++c, ++n)
                    sum += std::abs(px.get()[(y * w + x) * 4 + c] - o.px.get()[(y * w + x) * 4 + c]);
        // n counts colour values, not pixels: 10 by 10 pixels give 300, with alpha left out. An
        // empty rectangle gives 0, which fails the checks below.
        return n ? sum / n : 0;
    }
};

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

}  // namespace

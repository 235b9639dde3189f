// Window screenshots (off-screen GL, or the X display when there is one):
// the main menu with the news box fed by a real ludo-services, in portrait
// and landscape, and the star rating screen. The pictures must show the
// news box and the stars where the driver reports them.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "tests/services/service_process.h"
#include "tests/support/driver_process.h"
#include "tests/support/screenshot_image.h"

using ludotest::DriverProcess;
using nlohmann::json;
using servicetest::ServiceProcess;

namespace {

using Image = ludotest::ScreenImage;

// Near-white: red, green and blue must each be above 200, so 255,255,255 counts and 255,200,60
// does not.
bool bright(const unsigned char* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }
// Red must be high, green at least middling and blue low, so 255,200,60 counts. The limit on blue
// keeps white out: no pixel can be both bright and gold.
bool gold(const unsigned char* p) { return p[0] > 200 && p[1] > 120 && p[2] < 90; }

// Finds the first label whose text matches exactly, or nullptr. The pointer leads into s, so it
// must not be used after s has been assigned a new state.
const json* label(const json& s, const std::string& text) {
    for (const auto& l : s["labels"])
        if (l["text"] == text) return &l;
    return nullptr;
}

class Shots : public ::testing::Test {
protected:
    std::string dir = ludotest::makeTempDir("services-shots");
    void SetUp() override {
        // The last argument 0 leaves a value already set by the caller in place. SetUp() runs
        // before the test body, so the variables are there when the driver is started.
        if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
    void TearDown() override {
        if (!std::getenv("LUDO_KEEP_SHOTS")) std::filesystem::remove_all(dir);
    }
    bool shot(DriverProcess& p, const std::string& name, Image& img) {
        std::string file = dir + "/" + name + ".png";
        json reply = p.send("screenshot " + file);
        // The picture is loaded only after the driver has reported success, so a refused
        // screenshot gives false without touching img.
        return reply.value("ok", false) && img.load(file);
    }
};

TEST_F(Shots, MainMenuShowsTheNewsBoxAndTheRatingScreenItsStars) {
    ServiceProcess service;
    ASSERT_TRUE(service.running());
    ASSERT_EQ(service
                  .admin({"news", "add", "--text",
                          "Welcome to Ludo! Four colours race home: throw a six to bring a chip out, and "
                          "send the others back to their yard.",
                          "--link", "https://example.com/ludo"})
                  .status,
              0);
    DriverProcess p({"--driver", "--screen", "540x960", "--lang", "EN", "--seed", "1", "--services", service.base()});
    json r = p.send("frames 3");
    // Without a usable window the test is skipped, not failed. is_object() has to come first,
    // because value() throws on JSON that is not an object.
    if (!r.is_object() || !r.value("ok", false)) GTEST_SKIP() << "no window with GL here";
    p.ok("until news.newsTextTargetURL == \"https://example.com/ludo\" 10");
    p.ok("frames 3");
    json s = p.state();
    Image menu;
    ASSERT_TRUE(shot(p, "menu-news", menu));
    const json* text = nullptr;
    // rfind() with position 0 matches only at the start, so this finds the label by its opening
    // words instead of the whole text that label() would need.
    for (const auto& l : s["labels"])
        if (l["text"].get<std::string>().rfind("Welcome to Ludo!", 0) == 0) text = &l;
    ASSERT_NE(text, nullptr) << s["labels"].dump();
    const json& rect = (*text)["rect"];
    int x = rect[0], y = rect[1], w = rect[2], h = rect[3];
    EXPECT_GT(y, 600);      // below the menu's buttons
    EXPECT_LE(y + h, 960);  // on the screen
    EXPECT_GT(menu.share(x, y, x + w, y + h, bright), 0.02) << "no text in the news box";
    bool more = false;
    for (const auto& b : s["buttons"]) more = more || b["text"] == "Read more";
    EXPECT_TRUE(more);

    p.ok("set DebugMode true");
    p.ok("frames 2");
    p.ok("press Test Rating");
    p.ok("frames 4");
    // Picks the third star: it starts at 10 + 2 * 106 = 222 and the fourth at 328, so x = 230 lies
    // just inside it.
    p.ok("move 230 450");
    p.ok("tap 230 450");
    p.ok("frames 3");
    s = p.state();
    ASSERT_NE(label(s, "Your Rating is: 3"), nullptr) << s["labels"].dump();
    Image rating;
    ASSERT_TRUE(shot(p, "rating", rating));
    // At 540 wide the stars start at x = 10 and step 106; three are lit.
    for (int k = 0; k < 5; ++k) {
        // Samples a 36 by 36 square set 30 pixels in from the star's corner, clear of its outline.
        // For star 2 that is x 252 to 288, y 432 to 468.
        double g = rating.share(10 + 106 * k + 30, 402 + 30, 10 + 106 * k + 66, 402 + 66, gold);
        if (k <= 2) EXPECT_GT(g, 0.5) << "star " << k;
        else EXPECT_LT(g, 0.05) << "star " << k;
    }
    // In the window too the rating reaches the service.
    p.ok("press OK");
    // Wait for the rating screen to close before looking at the preferences and the service's
    // table.
    p.ok("until rating.open == false 6");
    json prefs = p.ok("prefs")["prefs"];
    EXPECT_EQ(prefs["ratingOK"]["value"], "True");
    // The line end is part of the search, so a count such as 12 would not pass for 1.
    EXPECT_NE(service.admin({"ratings"}).out.find("stars 3: 1\n"), std::string::npos);

    // Sharing puts the text on the system clipboard and says so.
    p.ok("frames 2");
    p.ok("press Share");
    p.ok("frames 2");
    s = p.state();
    EXPECT_EQ(s["clipboard"].get<std::string>().rfind("Check out this game: 'Ludo'", 0), 0u) << s["clipboard"];
    bool said = false;
    for (const auto& l : s["labels"])
        said = said || l["text"] == "The share text is on the clipboard: paste it where you like.";
    EXPECT_TRUE(said) << s["labels"].dump();
    Image shared;
    ASSERT_TRUE(shot(p, "shared", shared));
    EXPECT_EQ(p.finish(), 0);
}

TEST_F(Shots, NewsBoxBesideTheMenuInLandscape) {
    ServiceProcess service;
    ASSERT_TRUE(service.running());
    ASSERT_EQ(service.admin({"news", "add", "--text", "Tip: a chip on its own start square is safe."}).status, 0);
    DriverProcess p({"--driver", "--screen", "960x540", "--lang", "DE", "--seed", "1", "--services", service.base()});
    json r = p.send("frames 3");
    if (!r.is_object() || !r.value("ok", false)) GTEST_SKIP() << "no window with GL here";
    p.ok(
        "until news.newsText == "
        "\"Tip:\\u0020a\\u0020chip\\u0020on\\u0020its\\u0020own\\u0020start\\u0020square\\u0020is\\u0020safe.\" 10");
    p.ok("frames 3");
    json s = p.state();
    Image menu;
    ASSERT_TRUE(shot(p, "menu-news-landscape", menu));
    const json* text = label(s, "Tip: a chip on its own start square is safe.");
    ASSERT_NE(text, nullptr) << s["labels"].dump();
    const json& rect = (*text)["rect"];
    float play = 0;
    // The right edge of the play button, x plus width, is the line the news box must stay beyond.
    // The button is found by its German text because of --lang DE.
    for (const auto& b : s["buttons"])
        if (b["text"] == "Spielen") play = b["rect"][0].get<float>() + b["rect"][2].get<float>();
    EXPECT_GT(rect[0].get<float>(), play);  // right of the menu
    EXPECT_LE(rect[0].get<float>() + rect[2].get<float>(), 960);
    EXPECT_GT(menu.share(rect[0], rect[1], rect[0].get<int>() + rect[2].get<int>(),
                         rect[1].get<int>() + rect[3].get<int>(), bright),
              0.01);
    EXPECT_EQ(p.finish(), 0);
}

}  // namespace

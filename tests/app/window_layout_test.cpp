// The window as a desktop player treats it, through the driver: resized,
// maximised and made fullscreen, every control stays inside it (headless on
// the simulated window, and in a real one under a virtual X server); its size
// and fullscreen choice are kept for the next start.
#include <filesystem>
#include <fstream>

#include "tests/app/key_player.h"

namespace keys {
namespace {

// The parameter picks the headless simulated window or a real one, so one test body covers both.
// The StoredWindow tests further down use plain TEST because they need a real window in every
// case.
class WindowLayout : public ::testing::TestWithParam<Where> {
protected:
    // A skip raised in SetUp keeps gtest from running the test body, so the windowed instance is
    // reported as skipped, not failed, on a machine without xvfb-run.
    void SetUp() override {
        if (GetParam() == Where::Window && !haveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    }
};

std::string paramName(const ::testing::TestParamInfo<Where>& i) { return whereName(i.param); }

// Every button and label of the last frame lies inside the drawable area.
void expectInside(const json& s, const std::string& when) {
    // Sizes are taken from the drawable, not from the window's width and height, and the
    // rectangles are compared with them directly. A fatal failure below returns from this helper
    // alone; the caller goes on with its next change.
    const double W = s["window"]["drawableWidth"], H = s["window"]["drawableHeight"];
    ASSERT_GT(W, 0) << when;
    EXPECT_FALSE(s["buttons"].empty()) << when;
    for (const char* list : {"buttons", "labels"})
        for (const auto& c : s[list]) {
            const auto& r = c["rect"];
            double x = r[0], y = r[1], w = r[2], h = r[3];
            // One unit of slack is allowed on each side. In a drawable 420 wide, a control at x
            // 380 with width 41 ends at 421 and passes; with width 42 it fails.
            EXPECT_TRUE(x >= -1 && y >= -1 && x + w <= W + 1 && y + h <= H + 1)
                << when << ": " << c["text"] << "/" << c["style"] << " at " << r << " in " << W << "x" << H;
        }
}

// Each change as a player makes it, then what the game shows must fit.
void changeAndCheck(KeyPlayer& g, const std::string& where) {
    // A width of 0 means that the resulting size is not checked, as for the maximised and
    // fullscreen steps, whose size depends on the screen.
    struct Change {
        const char* command;
        bool fullscreen, maximized;
        int w, h;
    };
    // The order matters, since each step starts from the state the last one left. F11 is pressed
    // on a maximised window, so the second F11 has to bring back maximised and not the 420x760
    // window; the last resize then has to end the maximised state.
    const Change changes[] = {
        {"resize 900 600", false, false, 900, 600},
        {"resize 420 760", false, false, 420, 760},
        {"maximize", false, true, 0, 0},
        {"key F11", true, true, 0, 0},
        {"key F11", false, true, 0, 0},
        {"resize 640 480", false, false, 640, 480},
    };
    for (const auto& c : changes) {
        g.p.ok(c.command);
        // The state is read after three more frames, so the layout has that long to follow the
        // change.
        g.p.ok("frames 3");
        json s = g.state();
        std::string when = where + ", " + c.command;
        EXPECT_EQ(s["window"]["fullscreen"], c.fullscreen) << when;
        EXPECT_EQ(s["window"]["maximized"], c.maximized) << when;
        if (c.w) {
            EXPECT_EQ(s["window"]["width"], c.w) << when;
            EXPECT_EQ(s["window"]["height"], c.h) << when;
        }
        // The game lays out for the drawable it got, at once.
        const double sf = std::max(1.0, s["scaleFactor"].get<double>());
        // screenW is in layout units, which the scale factor turns into drawable pixels; a factor
        // below 1 counts as 1. The tolerance is one layout unit: with a factor of 2 and a drawable
        // 901 wide, a screenW of 450 gives 900 and passes.
        EXPECT_NEAR(s["screenW"].get<double>() * sf, s["window"]["drawableWidth"].get<double>(), sf) << when;
        expectInside(s, when);
    }
}

TEST_P(WindowLayout, ControlsStayInsideWhenResizedMaximisedAndFullscreen) {
    KeyPlayer g(GetParam(), {"--screen", "540x960"});
    if (!g.started()) GTEST_SKIP() << "the game could not open a window here";
    changeAndCheck(g, "main menu");
    // The first round ends at 640x480; the match is started from the portrait size the game was
    // opened with.
    g.p.ok("resize 540 960");
    g.startAgainstComputerByKeys(2, "EASY", 1);
    if (HasFatalFailure()) return;
    changeAndCheck(g, "match");
}

json windowOf(KeyPlayer& g) { return g.state()["window"]; }

// Five runs of the game share one data directory, which is all that carries over between them.
// Each KeyPlayer lives in its own block and is finished before the next starts, so a run finds
// what the previous one stored.
TEST(StoredWindow, SizeAndFullscreenAreKeptForTheNextStart) {
    if (!haveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    std::string dir = ludotest::makeTempDir("ludo-window");
    const std::vector<std::string> args{"--data-dir", dir};
    {
        KeyPlayer g(Where::Window, args);
        if (!g.started()) GTEST_SKIP() << "the game could not open a window here";
        json w = windowOf(g);
        EXPECT_EQ(w["width"], 540) << "the first start's size";
        EXPECT_EQ(w["title"], "Ludo");
        EXPECT_EQ(w["icon"], true);
        g.p.ok("resize 700 500");
        g.p.ok("frames 30");
        EXPECT_EQ(g.p.finish(), 0);
    }
    {
        KeyPlayer g(Where::Window, args);
        ASSERT_TRUE(g.started());
        json w = windowOf(g);
        EXPECT_EQ(w["width"], 700);
        EXPECT_EQ(w["height"], 500);
        EXPECT_EQ(w["fullscreen"], false);
        // Fullscreen is switched on from the 700x500 window and the game is closed in that state,
        // so the next run has to restore the choice while the normal size is still remembered.
        g.key("F11");
        EXPECT_TRUE(g.until("window.fullscreen == true", 3));
        EXPECT_EQ(g.p.finish(), 0);
    }
    {
        KeyPlayer g(Where::Window, args);
        ASSERT_TRUE(g.started());
        EXPECT_TRUE(g.until("window.fullscreen == true", 3)) << "fullscreen kept";
        EXPECT_EQ(windowOf(g)["width"], 1280) << "the whole virtual screen";
        g.key("F11");
        EXPECT_TRUE(g.until("window.fullscreen == false", 3));
        EXPECT_EQ(g.p.finish(), 0);
    }
    {
        KeyPlayer g(Where::Window, args);
        ASSERT_TRUE(g.started());
        json w = windowOf(g);
        EXPECT_EQ(w["fullscreen"], false);
        EXPECT_EQ(w["width"], 700) << "the normal size came back with the window";
        EXPECT_EQ(w["height"], 500);
        g.p.finish();
    }
    {
        // --screen asks for a size: it wins over the stored one.
        KeyPlayer g(Where::Window, {"--data-dir", dir, "--screen", "480x640"});
        ASSERT_TRUE(g.started());
        EXPECT_EQ(windowOf(g)["width"], 480);
        g.p.finish();
    }
    std::filesystem::remove_all(dir);
}

TEST(StoredWindow, ASizeLargerThanTheScreenIsFittedAndABrokenFileIgnored) {
    if (!haveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    std::string dir = ludotest::makeTempDir("ludo-window");
    const struct {
        const char* file;
        int width, height;
    } cases[] = {
        {R"({"width":3000,"height":2500,"fullscreen":false,"maximized":false})", 1280, 1024},
        {R"({"width":"wide","height":9})", 540, 960},
        {"not json", 540, 960},
    };
    for (const auto& c : cases) {
        // The stream is a temporary, so the file is written and closed at the end of this
        // statement, before the game starts and reads it. Opening it also discards the previous
        // case's text.
        std::ofstream(std::filesystem::path(dir) / "window.json") << c.file;
        KeyPlayer g(Where::Window, {"--data-dir", dir});
        if (!g.started()) GTEST_SKIP() << "the game could not open a window here";
        json w = windowOf(g);
        EXPECT_LE(w["width"].get<int>(), c.width) << c.file;
        EXPECT_LE(w["height"].get<int>(), c.height) << c.file;
        // The bounds above would also accept a window shrunk to almost nothing; this one rules
        // that out.
        EXPECT_GT(w["width"].get<int>(), 100) << c.file;
        g.p.finish();
    }
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Window, WindowLayout, ::testing::Values(Where::Headless, Where::Window), paramName);

}  // namespace
}  // namespace keys

// A real window through SDL's offscreen driver (EGL, no X server). Skipped
// when no GL context can be made.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <stb/stb_image.h>
#include <cstdlib>
#include <filesystem>

#include "engine/core/application.h"
#include "engine/core/input.h"
#include "engine/desktop/desktop_backend.h"

using namespace eng;

namespace {

// Runs the desktop backend against a hidden 270x480 window. Each WindowTest case opens a fresh
// window, then either draws with plain GL calls or pushes SDL events, and reads the outcome back
// through the backend or the static Input state. Input outlives a test, so it is reset on both
// sides of it. The two tests outside the fixture open no window: one forces a failed open and the
// other sorts renderer strings.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The last argument 0 keeps a driver that the environment already names. It has to be set
        // before open(), because SDL picks its video driver when video starts.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        Input::reset();
        WindowOptions o;
        o.width = 270;
        o.height = 480;
        o.maxFps = 0;
        o.hidden = true;
        std::string error;
        // A skip here returns from SetUp and the test body does not run, but TearDown still does,
        // so close() is also called on a backend whose open failed.
        if (!desktop.open(o, &error)) GTEST_SKIP() << "no GL window here: " << error;
    }
    void TearDown() override {
        desktop.close();
        Input::reset();
    }
    // Top half red, bottom half blue, as GL draws it (rows counted from the bottom).
    void drawHalves() {
        // The scissor box also clips glClear, so it must be off for the blue to fill the whole
        // window.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        // Rows 240 to 479 from the bottom are the upper half of the 480.
        glScissor(0, 240, 270, 240);
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }
    DesktopBackend desktop;
};

}  // namespace

TEST_F(WindowTest, OpensWithAGlContextOfTheRequestedSize) {
    EXPECT_FALSE(desktop.headless());
    EXPECT_EQ(desktop.screenSize(), (Vec2{270, 480}));
    EXPECT_FALSE(desktop.glVersion().empty());
    EXPECT_NE(SDL_GL_GetCurrentContext(), nullptr);
    std::string error;
    EXPECT_FALSE(desktop.open(270, 480, "again", &error));  // one window per backend
    EXPECT_FALSE(error.empty());
}

TEST_F(WindowTest, ScreenshotIsTheLastFrameTopRowFirst) {
    drawHalves();
    desktop.presentFrame();
    int w = 0, h = 0;
    std::vector<std::uint8_t> px;
    ASSERT_TRUE(desktop.readFrame(w, h, px));
    ASSERT_EQ(w, 270);
    ASSERT_EQ(h, 480);
    // Four bytes per pixel with no padding between rows: (10, 470) starts at byte (470 * 270 + 10)
    // * 4 = 507640.
    auto at = [&](int x, int y) { return &px[(static_cast<size_t>(y) * w + x) * 4]; };
    EXPECT_EQ(at(10, 10)[0], 255);  // top: red
    EXPECT_EQ(at(10, 10)[2], 0);
    EXPECT_EQ(at(10, 470)[2], 255);  // bottom: blue
    EXPECT_EQ(at(10, 470)[0], 0);

    // The process id keeps test runs going on at the same time from writing over each other's
    // file.
    auto file = (std::filesystem::temp_directory_path() / ("ludo_shot_" + std::to_string(getpid()) + ".png")).string();
    std::string error;
    ASSERT_TRUE(desktop.screenshot(file, error)) << error;
    int fw = 0, fh = 0, n = 0;
    // Asking for 4 channels makes stb return RGBA whatever the file holds, so the offsets below
    // can count in fours; n gets the file's own channel count.
    stbi_uc* img = stbi_load(file.c_str(), &fw, &fh, &n, 4);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(fw, 270);
    EXPECT_EQ(fh, 480);
    EXPECT_EQ(img[0], 255);
    // Blue byte of the first pixel in the last row, 479.
    EXPECT_EQ(img[(static_cast<size_t>(479) * 270) * 4 + 2], 255);
    stbi_image_free(img);
    std::filesystem::remove(file);

    EXPECT_FALSE(desktop.screenshot("/nonexistent-dir/x.png", error));
    EXPECT_FALSE(error.empty());
}

TEST_F(WindowTest, EventsReachInputAndAClickSpansTwoFrames) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 30;
    e.button.y = 40;
    SDL_PushEvent(&e);
    // SDL copies a pushed event, so the same struct can be reused; the release keeps the button
    // and the position 30, 40.
    e.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&e);
    SDL_Event k{};
    k.type = SDL_KEYDOWN;
    k.key.keysym.sym = SDLK_F10;
    SDL_PushEvent(&k);

    desktop.pumpEvents();
    EXPECT_TRUE(Input::mouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), (Vec2{30, 40}));
    EXPECT_FALSE(Input::mouseButtonUp(0));
    EXPECT_FALSE(Input::keyDown(Key::Menu));  // waits behind the release
    // The release and the key behind it are delivered only by the pump that follows this new
    // frame.
    Input::beginFrame();
    desktop.pumpEvents();
    EXPECT_TRUE(Input::mouseButtonUp(0));
    EXPECT_TRUE(Input::keyDown(Key::Menu));
    EXPECT_FALSE(desktop.quitRequested());

    SDL_Event q{};
    q.type = SDL_QUIT;
    SDL_PushEvent(&q);
    Input::beginFrame();
    desktop.pumpEvents();
    EXPECT_TRUE(desktop.quitRequested());
}

TEST_F(WindowTest, FrameTimesAreWallClockAndCapped) {
    desktop.setMaxFps(100);
    // Starts the measured interval, so the next call reports just the five presents.
    desktop.nextFrameSeconds();
    for (int i = 0; i < 5; ++i) desktop.presentFrame();
    // 100 fps is 10 ms a frame, so four waits make 40 ms; the check below allows 1 ms less.
    double dt = desktop.nextFrameSeconds();
    // Five presents capped at 100 fps take at least 40 ms of real time (the first may not wait).
    EXPECT_GE(dt, 0.039);
    EXPECT_LT(dt, 5.0);
}

TEST(WindowOpen, FailsWithAReasonWhenThereIsNoDisplay) {
    const char* old = getenv("SDL_VIDEODRIVER");
    // Copied because a later setenv may invalidate the pointer from getenv; afterwards old is only
    // tested for null.
    std::string saved = old ? old : "";
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    DesktopBackend d;
    std::string error;
    EXPECT_FALSE(d.open(270, 480, "x", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(d.isOpen());
    // The environment belongs to the whole process. If the bad name stayed, SetUp's setenv would
    // not replace it and later window tests would be skipped.
    if (old) setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    else unsetenv("SDL_VIDEODRIVER");
}

TEST(SoftwareRenderer, IsToldFromTheRendererString) {
    struct Case {
        const char* renderer;
        bool software;
    };
    // The AMD string mentions LLVM yet is hardware, so that word alone must not decide; an empty
    // string counts as not software.
    const Case cases[] = {{"llvmpipe (LLVM 15.0.6, 256 bits)", true},
                          {"softpipe", true},
                          {"Software Rasterizer", true},
                          {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
                          {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
                          {"NVIDIA GeForce GTX 1060/PCIe/SSE2", false},
                          {"", false}};
    for (const auto& c : cases) EXPECT_EQ(DesktopBackend::isSoftwareRenderer(c.renderer), c.software) << c.renderer;
}

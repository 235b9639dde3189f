// The window's memory and F11 on the simulated (headless) window: what is
// stored when, and what a broken or missing file gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/application.h"
#include "engine/core/input.h"
#include "engine/desktop/window_keeper.h"
#include "engine/desktop/window_store.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {
class WindowKeeperTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep runs side by side out of each other's folder.
        dir = fs::temp_directory_path() / ("ludo_keeper_" + std::to_string(getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The folder is removed and not created again, so a test that stores something also shows
        // that saving makes the folder.
        fs::remove_all(dir);
        Input::reset();
    }
    void TearDown() override {
        fs::remove_all(dir);
        Input::reset();
    }
    // One frame as the keeper sees it: this frame's input, then its step.
    void frame(WindowKeeper& k, Key key = Key::None) {
        // Must come before the key is fed, because starting a frame drops the presses of the one
        // before, and afterUpdate would not see F11.
        Input::beginFrame();
        if (key != Key::None) Input::feedKeyDown(key);
        k.afterUpdate();
    }
    // Reads the file anew on each call, so it shows what is on disk and not what the keeper
    // remembers. It is empty when there is no valid file.
    std::optional<StoredWindow> stored() { return WindowStore::load(dir.string()); }
    fs::path dir;
    HeadlessBackend backend{{540, 960}};
};
}  // namespace

TEST_F(WindowKeeperTest, F11TogglesFullscreenAndTheModeIsStoredAtOnce) {
    WindowKeeper k(&backend, dir.string());
    frame(k);
    EXPECT_FALSE(stored()) << "nothing changed: nothing written";
    frame(k, Key::F11);
    EXPECT_TRUE(backend.windowState().fullscreen);
    ASSERT_TRUE(stored());
    // The last two values are fullscreen and maximised.
    EXPECT_EQ(*stored(), (StoredWindow{540, 960, true, false})) << "the normal size is kept with it";
    frame(k, Key::F11);
    EXPECT_FALSE(backend.windowState().fullscreen);
    EXPECT_EQ(backend.screenSize(), (Vec2{540, 960}));
    EXPECT_FALSE(stored()->fullscreen);
}

TEST_F(WindowKeeperTest, ASizeIsStoredOnceItSettlesAndAtQuit) {
    WindowKeeper k(&backend, dir.string());
    // Ten widths from 600 to 690, each one frame long, so the size never rests. The frames after
    // the loop leave 690 unchanged until it is stored.
    for (int w = 600; w < 700; w += 10) {  // an edge being dragged
        backend.resizeWindow(w, 500);
        frame(k);
    }
    EXPECT_FALSE(stored()) << "not while it changes";
    for (int i = 0; i < WindowKeeper::kSettleFrames; ++i) frame(k);
    ASSERT_TRUE(stored());
    EXPECT_EQ(stored()->width, 690);
    backend.resizeWindow(800, 600);
    frame(k);
    // One frame is too short for the size to settle, so it is shutdown that writes 800 by 600.
    k.shutdown();
    EXPECT_EQ(*stored(), (StoredWindow{800, 600, false, false}));
    backend.maximizeWindow();
    // A change of mode needs no settling: this one frame is enough to store it.
    frame(k);
    EXPECT_EQ(*stored(), (StoredWindow{800, 600, false, true})) << "maximised keeps the normal size";
}

TEST_F(WindowKeeperTest, WithoutAFolderNothingIsWrittenAndF11StillWorks) {
    // An empty folder name turns storing off but leaves the F11 handling in place.
    WindowKeeper k(&backend, "");
    frame(k, Key::F11);
    EXPECT_TRUE(backend.windowState().fullscreen);
    k.shutdown();
    EXPECT_FALSE(fs::exists(dir));
}

TEST_F(WindowKeeperTest, TheStoreRefusesWhatNoWindowCouldBe) {
    // Needed here because an ofstream does not create missing folders.
    fs::create_directories(dir);
    // The refused texts have a side that is too small or too large, a fractional width, no width,
    // an array in place of an object, and nothing at all.
    const struct {
        const char* text;
        bool loads;
    } cases[] = {
        {R"({"width":700,"height":500})", true},
        {R"({"width":700,"height":500,"fullscreen":true,"maximized":false})", true},
        {R"({"width":63,"height":500})", false},
        {R"({"width":700,"height":20000})", false},
        {R"({"width":700.5,"height":500})", false},
        {R"({"height":500})", false},
        {R"([700,500])", false},
        {"", false},
    };
    for (const auto& c : cases) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // load reads it. Opening it also empties the file of the previous case.
        std::ofstream(dir / WindowStore::kFileName) << c.text;
        EXPECT_EQ(WindowStore::load(dir.string()).has_value(), c.loads) << c.text;
    }
    // Saving has to replace the unreadable file left by the last case.
    ASSERT_TRUE(WindowStore::save(dir.string(), {1024, 768, true, true}));
    EXPECT_EQ(*WindowStore::load(dir.string()), (StoredWindow{1024, 768, true, true}));
}

// Start-up, stored settings, names, instruction text and the one-switch
// rule of the shell, in a fresh in-process run per test.
#include <climits>

#include "engine/core/time.h"
#include "engine/desktop/desktop_backend.h"
#include "shell/screen_metrics.h"
#include "tests/shell/shell_fixture.h"

namespace ludo::test {
namespace {
using eng::Preferences;

// Levels are written at the first start, while the switches get their defaults, off and on, in
// memory and leave no key behind.
TEST_F(ShellRun, FirstStartStoresDefaultLevelsAndCountsLaunches) {
    load();
    frames(2);
    EXPECT_FLOAT_EQ(Preferences::getFloat("MusicLevel"), 0.5f);
    EXPECT_FLOAT_EQ(Preferences::getFloat("SoundLevel"), 0.9f);
    EXPECT_EQ(Preferences::getInt("launchCount"), 1);
    EXPECT_FALSE(Preferences::hasKey("onOff1"));
    EXPECT_FALSE(Preferences::hasKey("onOff2"));
    EXPECT_FALSE(InitState::onOffSwitch);
    EXPECT_TRUE(InitState::onOffSwitch2);
    EXPECT_EQ(InitState::appPlatform, "Android");
    EXPECT_EQ(InitState::gameID, "org.ludo.board");
    EXPECT_TRUE(logged("myScale: 2"));
    ASSERT_NE(_init::mySkin, nullptr);

    fresh();
    // 7 cannot come from the launches themselves, of which there are two, so finding it again
    // shows that the value is read from the store.
    Preferences::setInt("lastlaunchCount", 7);
    load();
    frames();
    EXPECT_EQ(InitState::launchCount, 2);
    EXPECT_EQ(InitState::lastlaunchCount, 7);
    EXPECT_EQ(Preferences::getInt("launchCount"), 2);
}

// Counts read from the store may stand at the largest int (a long life, or
// an edited store): they stay there rather than wrap round.
TEST_F(ShellRun, CountersStopAtTheLargestInt) {
    Preferences::setInt("launchCount", INT_MAX);
    Preferences::setInt("userDialogueCount", INT_MAX);
    Preferences::setFloat("lastAppVersion", 99);
    load();
    frames();
    EXPECT_EQ(InitState::launchCount, INT_MAX);
    EXPECT_EQ(Preferences::getInt("launchCount"), INT_MAX);
    shell().userDialogue();
    EXPECT_EQ(Preferences::getInt("userDialogueCount"), INT_MAX);
}

TEST_F(ShellRun, MissingIdentityIsLoggedOutsideDebugMode) {
    load(shellScene("{}"));
    EXPECT_TRUE(logged("AppName is NOT Set!"));
    EXPECT_TRUE(logged("TS: NO gameID for Android is set in _init"));
    fresh();
    // fresh() has cleared the log, so the messages of the first run cannot affect these checks. In
    // debug mode the missing AppName goes unreported, and gameID stays empty although an AndroidID
    // is given.
    load(shellScene(R"({"DebugMode":true,"AndroidID":"x.y"})"));
    EXPECT_TRUE(logged("Script in Debug Mode !!"));
    EXPECT_FALSE(logged("AppName is NOT Set!"));
    EXPECT_EQ(InitState::gameID, "");
}

TEST_F(ShellRun, StoredLevelsSwitchesAndNamesAreRestored) {
    // Stored before load(), because the shell reads these values as it starts.
    Preferences::setFloat("MusicLevel", 0.25f);
    Preferences::setFloat("SoundLevel", 0.0f);
    Preferences::setInt("onOff1", 1);
    Preferences::setInt("onOff2", 0);
    Preferences::setString("playerName2", "Ann");
    Preferences::setString("playerName3", "");
    load();
    frames();
    EXPECT_FLOAT_EQ(InitState::musicSlider, 0.25f);
    EXPECT_FLOAT_EQ(InitState::soundSlider, 0.0f);
    EXPECT_TRUE(InitState::onOffSwitch);
    EXPECT_FALSE(InitState::onOffSwitch2);
    // The landscape slider positions are derived from the restored flags: 1 for on, 0 for off.
    EXPECT_FLOAT_EQ(shell().onOffSlider, 1);
    EXPECT_FLOAT_EQ(shell().onOffSlider2, 0);
    // Nothing is stored for player 1, so the default name stands until the alias below takes its
    // place.
    EXPECT_EQ(InitState::playerName[1], "PLAYER1");
    EXPECT_EQ(InitState::playerName[2], "Ann");
    EXPECT_EQ(InitState::playerName[3], "PLAYER3");  // empty stored name keeps the default
    // The sound controller took the stored 0 as "off".
    ASSERT_NE(AudioController::inst, nullptr);
    EXPECT_FALSE(AudioController::inst->on);

    // The alias is read when the names are fetched, so getStoredPlayerNames() has to run again for
    // it to show.
    InitState::GCMyAlias = "Zed";
    shell().getStoredPlayerNames();
    EXPECT_EQ(InitState::playerName[1], "Zed");
}

TEST_F(ShellRun, SaveSettingsFollowsOrientation) {
    // Landscape: the slider positions decide, the flags follow.
    backend.setScreenSize({1920, 1080});
    load();
    frames();
    ASSERT_FALSE(InitState::isPortrait);
    InitState::showSettings = true;
    // The two values sit on either side of the limit: 0.5 is still off, 0.51 is on. onOffSwitch
    // starts as true so that the result shows the slider overruling it.
    shell().onOffSlider = 0.5f;
    shell().onOffSlider2 = 0.51f;
    InitState::onOffSwitch = true;
    InitState::soundSlider = 0.9f;  // as stored: not written again
    Preferences::save();
    // Cleared so that the check for a missing message covers saveSettings() alone.
    eng::Log::clear();
    shell().saveSettings();
    EXPECT_FALSE(InitState::showSettings);
    EXPECT_FALSE(InitState::onOffSwitch);
    EXPECT_TRUE(InitState::onOffSwitch2);
    EXPECT_EQ(Preferences::getInt("onOff1"), 0);
    EXPECT_EQ(Preferences::getInt("onOff2"), 1);
    EXPECT_FALSE(logged("Sound level changed"));

    // A level that differs from the stored 0.9 is written and also reaches the sound source at
    // once.
    InitState::soundSlider = 0.3f;
    shell().saveSettings();
    EXPECT_TRUE(logged("Sound level changed"));
    EXPECT_FLOAT_EQ(Preferences::getFloat("SoundLevel"), 0.3f);
    EXPECT_FLOAT_EQ(AudioController::inst->source()->volume(), 0.3f);

    // Portrait: the flags themselves are stored; the sliders are ignored.
    fresh();
    backend.setScreenSize({1080, 1920});
    load();
    frames();
    // Flags and sliders are set to opposite values, so the stored numbers tell which of them was
    // used.
    InitState::onOffSwitch = true;
    InitState::onOffSwitch2 = false;
    shell().onOffSlider = 0;
    shell().onOffSlider2 = 1;
    shell().saveSettings();
    EXPECT_EQ(Preferences::getInt("onOff1"), 1);
    EXPECT_EQ(Preferences::getInt("onOff2"), 0);
}

TEST_F(ShellRun, OneSwitchAtATimeLetsTheLastOneWin) {
    // Both switches start as on, which the rule does not allow; after the first frame switch 2 is
    // the one left.
    Preferences::setInt("onOff1", 1);
    Preferences::setInt("onOff2", 1);
    load(shellScene(R"({"AppName":"Ludo","AndroidID":"a","OnOffSwitch2Enable":true,"max1SwitchATimeEnable":true})"));
    frames();
    EXPECT_FALSE(InitState::onOffSwitch);
    EXPECT_TRUE(InitState::onOffSwitch2);
    // Both flags are on again. The shell has to notice which one changed since the last frame and
    // turn the other off, so a frame must run between the changes.
    InitState::onOffSwitch = true;  // switch 1 turned on last
    frames();
    EXPECT_TRUE(InitState::onOffSwitch);
    EXPECT_FALSE(InitState::onOffSwitch2);
    EXPECT_EQ(shell().lastSwitchOn, 1);
    InitState::onOffSwitch2 = true;
    frames();
    EXPECT_FALSE(InitState::onOffSwitch);
    EXPECT_TRUE(InitState::onOffSwitch2);

    // Without the rule both stay on.
    fresh();
    Preferences::setInt("onOff1", 1);
    Preferences::setInt("onOff2", 1);
    // The same stored values without max1SwitchATimeEnable, so the difference comes from that
    // setting alone.
    load(shellScene(R"({"AppName":"Ludo","AndroidID":"a","OnOffSwitch2Enable":true})"));
    frames();
    EXPECT_TRUE(InitState::onOffSwitch && InitState::onOffSwitch2);
}

TEST_F(ShellRun, InstructionTitleZeroDropsItsSection) {
    ASSERT_TRUE(eng::Localization::loadSheet(R"({"sheet":"INIT","languages":["EN"],"texts":{
        "INSTRUCTIONS_TITLE":{"EN":"T"},"INSTRUCTIONS_BODY":{"EN":"B"},
        "INSTRUCTIONS_TITLE2":{"EN":"T2"},"INSTRUCTIONS_BODY2":{"EN":"B2"},
        "INSTRUCTIONS_TITLE3":{"EN":"0"},"INSTRUCTIONS_BODY3":{"EN":"B3"},
        "INSTRUCTIONS_TITLE4":{"EN":"T4"},"INSTRUCTIONS_BODY4":{"EN":"B4"}}})",
                                             "test"));
    eng::Localization::setLanguage("EN");
    load();
    EXPECT_EQ(shell().instructionText, "T\nB\n\nT2\nB2\n\nT4\nB4");
}

TEST_F(ShellRun, ScreenMetricsFollowTheWindowEveryFrame) {
    backend.setScreenSize({600, 900});
    load();
    frames();
    EXPECT_FLOAT_EQ(InitState::myScale, 1.5f);
    EXPECT_FLOAT_EQ(InitState::scaleFactor, 1);
    EXPECT_TRUE(InitState::isPortrait);
    // The window changes size during the run, and one frame is enough for the new measures.
    backend.setScreenSize({1240, 700});
    frames();
    // Too low for scale 2 at 620 units: the scale whose layouts fit the
    // window (840 units wide in landscape at scale 1) fills it.
    EXPECT_FLOAT_EQ(InitState::myScale, 1);
    // 1240 / 840 is about 1.476 pixels per GUI unit. The height of 700 pixels is then 474.2 units,
    // kept as 474 below.
    EXPECT_FLOAT_EQ(InitState::scaleFactor, 1240 / 840.0f);
    EXPECT_FLOAT_EQ(InitState::screenW, 840);
    EXPECT_FLOAT_EQ(InitState::screenH, 474);
    EXPECT_TRUE(InitState::isPortrait);  // never set back
    // The main menu is laid out in the new logical size: PLAY centred.
    const auto* play = button("PLAY");
    ASSERT_NE(play, nullptr);
    // The centre is in window pixels, half of 1240, and not in GUI units, where it would be 420.
    EXPECT_NEAR(play->rect.center().x, 620, 1);
}

// Turned to landscape, then to a smaller portrait window: the scale of
// each new size, so the pause button stays on the screen.
TEST_F(ShellRun, TheScaleShrinksBackWithTheWindow) {
    backend.setScreenSize({1920, 1080});
    load();
    InitState::showMainMenu = false;
    InitState::gameIsPlaying = true;  // a match: the pause button shows
    struct Size {
        float w, h;
    };
    for (Size size : {Size{1920, 1080}, Size{540, 960}, Size{1080, 1920}, Size{450, 800}}) {
        SCOPED_TRACE(size.w);
        backend.setScreenSize({size.w, size.h});
        frames(2);
        GuiScale fresh;
        updateScreenMetrics(fresh, size.w, size.h);
        EXPECT_FLOAT_EQ(InitState::scaleFactor, fresh.scaleFactor);
        EXPECT_FLOAT_EQ(InitState::myScale, fresh.myScale);
        EXPECT_LE(InitState::screenW * InitState::scaleFactor, size.w + 0.5f);
        EXPECT_LE(InitState::screenH * InitState::scaleFactor, size.h + 0.5f);
        const auto* pause = button("AlertRed");
        ASSERT_NE(pause, nullptr);
        EXPECT_LE(pause->rect.x + pause->rect.width, size.w) << "the pause button is off the screen";
        EXPECT_GE(pause->rect.x, 0);
    }
}

// The same through a real window's size event (an off-screen SDL window).
TEST_F(ShellRun, TheScaleFollowsTheWindowsSizeEvent) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    eng::DesktopBackend desktop;
    eng::WindowOptions o;
    o.width = 1920;
    o.height = 1080;
    o.hidden = true;
    o.vsync = false;
    o.maxFps = 0;
    std::string error;
    if (!desktop.open(o, &error)) GTEST_SKIP() << "no window here: " << error;
    eng::Application::get().setBackend(&desktop);
    load();
    InitState::showMainMenu = false;
    InitState::gameIsPlaying = true;
    frames(2);
    EXPECT_FLOAT_EQ(InitState::scaleFactor, 1920 / 1680.0f);
    desktop.setWindowSize(540, 960);
    frames(2);
    EXPECT_EQ(eng::Screen::width(), 540);
    EXPECT_FLOAT_EQ(InitState::scaleFactor, 1);
    EXPECT_FLOAT_EQ(InitState::myScale, 1.5f);
    const auto* pause = button("AlertRed");
    ASSERT_NE(pause, nullptr);
    EXPECT_LE(pause->rect.x + pause->rect.width, 540) << "the pause button is off the screen";
    eng::Application::get().resetRun();
    eng::Application::get().setBackend(&backend);
    desktop.close();
    eng::Resources::clearCache();  // its pictures named GL objects of the closed window
}

TEST_F(ShellRun, OrientationRecomputesTheMatricesHalfASecondLater) {
    // Odd sizes are used on purpose: their halves, 620.5 and 350.5, show how the centre is
    // rounded.
    backend.setScreenSize({1241, 701});
    load(shellScene(R"({"AppName":"Ludo","AndroidID":"a","matrixAngle":90})"));
    frames();
    shell().screenToLandscapeLeft();
    // The old width is noted at once, while the matrix keeps its default value until the delay is
    // over.
    EXPECT_EQ(shell().prevScreenWidth, 840);
    EXPECT_EQ(shell().matrix, OrientationMatrix{});
    // 40 frames are 0.67 s, just past the half second.
    frames(40);
    float sf = 1241 / 840.0f;
    EXPECT_EQ(shell().overlayMatrix, (OrientationMatrix{{620, 350, 0}, 0, {sf, sf, 1}}));  // 620.5 and 350.5 go to even
    // matrixAngle turns this matrix only; the overlay keeps angle 0 with the same centre and
    // scale.
    EXPECT_EQ(shell().matrix, (OrientationMatrix{{620, 350, 0}, 90, {sf, sf, 1}}));
}

}  // namespace
}  // namespace ludo::test

// The shell's screens in an in-process run: main menu, popups, the user
// dialogue, settings and language selector, instructions, share box, chat.
#include <algorithm>

#include "engine/core/random.h"
#include "match/ludo_game_logic.h"
#include "tests/shell/shell_fixture.h"

namespace ludo::test {
namespace {
using eng::Preferences;

// A scene whose Probe components record the messages sent to their objects, so tests can check
// calls that would otherwise leave the program. The Probe beside _init catches the routines named
// by popups. The scene sets AndroidID but no universalID, which decides the links in the share
// message.
std::string withProbes() {
    return R"({"objects":[
      {"name":"_init","components":[{"type":"_init","values":{"AppName":"Ludo","AndroidID":"org.ludo.board"}},{"type":"Probe"}]},
      {"name":"GameFunctions","components":[{"type":"Probe"}]},
      {"name":"KavrenBanner","components":[{"type":"Probe"}]},
      {"name":"AudioController","components":[{"type":"AudioController"}]},
      {"name":"MusicController","components":[{"type":"MusicController"}]}]})";
}

// Entries are compared whole, and a call with an argument is recorded as name, colon, argument. So
// "show:" counts only calls with an empty argument and "show:1" those with 1. Nothing is cleared
// here, so a count includes what earlier steps of the test caused.
int count(const std::string& call) {
    int n = 0;
    for (const auto& c : Probe::calls) n += c == call;
    return n;
}

TEST_F(ShellRun, MainMenuPlaysAndIsInactiveUnderAnyScreen) {
    load(withProbes());
    frames();
    for (const char* k : {"PLAY", "SETTINGS", "MENU_INSTRUCTIONS", "SHARE"}) EXPECT_NE(button(k), nullptr) << k;
    shell().showInstructions = true;
    frames();
    EXPECT_EQ(button("PLAY"), nullptr);
    EXPECT_TRUE(hasLabel(shell().instructionText));
    // The instructions close on the release, while the main menu quits on the press. The press
    // still falls under the instructions, so one stroke of the key cannot do both.
    key(eng::Key::Escape);  // released: closes the instructions, does not quit
    EXPECT_FALSE(shell().showInstructions);
    EXPECT_FALSE(eng::Application::get().quitting());
    EXPECT_NE(button("PLAY"), nullptr);

    ASSERT_TRUE(press("SHARE"));
    EXPECT_EQ(count("openNativeShare"), 1);
    ASSERT_TRUE(press("PLAY"));
    EXPECT_FALSE(InitState::showMainMenu);
    EXPECT_TRUE(InitState::gameIsPlaying);
    EXPECT_EQ(count("show:"), 1);                                            // banner told to hide (a flag argument)
    EXPECT_EQ(AudioController::drainPlayed(), (std::vector<int>{2, 0, 0}));  // close, share, play
}

// Only the key going down is fed, without a release, to pin down that the main menu reacts to the
// press.
TEST_F(ShellRun, EscapeGoingDownInTheMainMenuQuits) {
    load();
    frames();
    eng::Input::feedKeyDown(eng::Key::Escape);
    frames();
    EXPECT_TRUE(eng::Application::get().quitting());
}

TEST_F(ShellRun, OkPopupEntersFromAboveAndClosesBySlidingUp) {
    load();
    frames();
    // The second argument selects the buttons: 2 gives a single Ok, and 0, as in the tests below,
    // gives Yes and No. The third names the routine for the answer.
    InitState::showPopup("Hello", 2, "waitOkPressed");
    frames(2);
    ASSERT_NE(button("Ok"), nullptr);
    EXPECT_LT(button("Ok")->rect.y, 900);  // still above its place
    frames(30);
    const auto* ok = button("Ok");
    ASSERT_NE(ok, nullptr);
    // Centred in the portrait window: (cx - 150s + 90s + 60s) * scaleFactor.
    EXPECT_NEAR(ok->rect.center().x, 540, 1);
    EXPECT_EQ(button("PLAY"), nullptr);  // menus hidden under a popup
    ASSERT_TRUE(press("Ok"));
    // The answer is known at once, but the window flag stays set until the popup has slid out.
    // Code that needs the screen free has to look at showPopupWindow, not at the answer.
    EXPECT_TRUE(InitState::popupOkPressed);
    EXPECT_TRUE(InitState::showPopupWindow);  // leaving, not yet closed
    frames(30);
    EXPECT_FALSE(InitState::showPopupWindow);
    EXPECT_NE(button("PLAY"), nullptr);
}

TEST_F(ShellRun, YesRunsTheNamedShellMethodAndNoDoesNot) {
    load(withProbes());
    frames();
    InitState::showPopup("Save?", 0, "probeYes");
    frames();
    ASSERT_NE(button("Yes"), nullptr);
    ASSERT_NE(button("No"), nullptr);
    // No closes the popup just as Yes does, but the named routine must not run, neither at the
    // press nor when the slide has ended.
    ASSERT_TRUE(press("No"));
    frames(30);
    EXPECT_FALSE(InitState::showPopupWindow);
    EXPECT_EQ(count("probeYes"), 0);

    InitState::showPopup("Save?", 0, "probeYes");
    frames();
    ASSERT_TRUE(press("Yes"));
    // The routine runs with the press itself, before the popup has slid out; the frames after it
    // only finish the closing.
    EXPECT_EQ(count("probeYes"), 1);
    frames(30);
    EXPECT_FALSE(InitState::showPopupWindow);

    // A routine that names no method only logs.
    InitState::showPopup("?", 0, "noSuchRoutine");
    frames();
    ASSERT_TRUE(press("Yes"));
    frames(30);
    EXPECT_FALSE(InitState::showPopupWindow);
}

TEST_F(ShellRun, UserDialogueFollowsItsScheduleAndRestartsOnANewVersion) {
    load(withProbes());
    frames();
    std::vector<char> what;  // r: store page, s: share box, -: nothing
    // Forty-five rounds reach past 42, the last fixed occasion for the store page. The result of
    // occasion n lands in what[n - 1].
    for (int n = 1; n <= 45; ++n) {
        // An open box is how a share is recognised below, so the one from the round before has to
        // be closed first.
        shell().showShare = false;
        InitState::showUserDialogue = true;
        frames();
        EXPECT_FALSE(InitState::showUserDialogue);
        // The count covers all rounds so far, so it is compared with the 'r' entries already
        // noted. At occasion 7 one is noted and the count is 2, which makes this round an 'r' too.
        int rated = count("rateButtonPressed");
        what.push_back(rated > static_cast<int>(std::count(what.begin(), what.end(), 'r')) ? 'r'
                       : shell().showShare                                                 ? 's'
                                                                                           : '-');
    }
    EXPECT_EQ(Preferences::getInt("userDialogueCount"), 45);
    EXPECT_EQ(what[0], 's');
    for (int n : {2, 7, 12, 17, 27, 42}) EXPECT_EQ(what[n - 1], 'r') << n;
    int shares = 0, others = 0;
    // Starts at 3 because occasions 1 and 2 are checked above. Leaving out the five later store
    // occasions, others ends at 38.
    for (int n = 3; n <= 45; ++n) {
        if (n == 7 || n == 12 || n == 17 || n == 27 || n == 42) continue;
        EXPECT_NE(what[n - 1], 'r') << n;
        shares += what[n - 1] == 's';
        ++others;
    }
    // On these occasions the share box comes up only some of the time. The two bounds ask for at
    // least one share and at least one round without, not for a certain number.
    EXPECT_GT(shares, 0);
    EXPECT_LT(shares, others);

    // A popup holds the dialogue back.
    InitState::showPopup("x", 0, "");
    // The request must stay set while the popup is open, so that the dialogue is put off and not
    // lost.
    InitState::showUserDialogue = true;
    frames();
    EXPECT_TRUE(InitState::showUserDialogue);
    InitState::showPopupWindow = false;

    // A higher version restarts at 1; a lower one keeps counting.
    shell().appVersion = 2;
    // Called directly, without the flag and a frame, so that only the version matters: 2 is higher
    // than the stored one, and the count of 45 starts again at 1.
    shell().userDialogue();
    EXPECT_EQ(Preferences::getInt("userDialogueCount"), 1);
    EXPECT_FLOAT_EQ(Preferences::getFloat("lastAppVersion"), 2);
    // 1.5 is below the stored 2, so the count goes on from 1 to 2 instead of starting again.
    shell().appVersion = 1.5f;
    shell().userDialogue();
    EXPECT_EQ(Preferences::getInt("userDialogueCount"), 2);
}

TEST_F(ShellRun, ShareBoxHidesUnderAPopupAndSharesTheMessage) {
    load(withProbes());
    frames();
    shell().showShare = true;
    frames();
    ASSERT_NE(button("Share"), nullptr);
    // The popup only hides the box. showShare stays set, which is why the Share button is back as
    // soon as the popup is gone.
    InitState::showPopup("x", 0, "");
    frames();
    EXPECT_EQ(button("Share"), nullptr);
    InitState::showPopupWindow = false;
    frames();
    ASSERT_TRUE(press("Share"));
    EXPECT_FALSE(shell().showShare);
    std::string msg = shell().shareMessage();
    EXPECT_NE(msg.find("https://play.google.com/store/apps/details?id=org.ludo.board"), std::string::npos);
    EXPECT_EQ(msg.find("IPHONE_LINK_TEXT"), std::string::npos);  // no second store without universalID
    // The message is the argument of the recorded call, so this also proves that the text was
    // handed over unchanged and only once.
    EXPECT_EQ(count("openNativeShareWithMessage:" + msg), 1);
}

TEST_F(ShellRun, ChatInputKeepsItsTextAndHandsItToTheMatch) {
    load();
    frames();
    InitState::showChatMessage = 5;  // no bubble picture, but the message button
    InitState::chatMessage = "hi there";
    frames();
    ASSERT_TRUE(press("hi there"));
    // Pressing the message is what takes it off the screen, by setting its number back to 0.
    EXPECT_EQ(InitState::showChatMessage, 0);

    InitState::showInputChat = true;
    frames();
    ASSERT_NE(button("SEND"), nullptr);
    // Focus the text area (below the header) and type.
    float s = InitState::myScale, f = InitState::scaleFactor;
    // Input is fed in pixels, so the point is worked out in GUI units and then multiplied: the
    // middle of the width, and 115 scaled units down, 40 below the upper 75.
    eng::Vec2 area{(InitState::screenW / 2) * f, (75 * s + 40 * s) * f};
    eng::Input::feedPointerDown(area);
    frames();
    // Press and release are fed in different frames, so that the GUI sees each of them; the text
    // comes after the release, once the area has the focus.
    eng::Input::feedPointerUp(area);
    eng::Input::feedText("good luck");
    frames();
    ASSERT_TRUE(press("SEND"));
    EXPECT_FALSE(InitState::showInputChat);
    // The text has to arrive in both places, the match's own variable and the shell's.
    EXPECT_EQ(LudoGameLogic::chatMessageOut, "good luck");
    EXPECT_EQ(InitState::chatMessageOut, "good luck");
    // Opening the input again must not empty it: the text sent last is still there.
    InitState::showInputChat = true;
    frames();
    EXPECT_EQ(InitState::chatMessageOut, "good luck");
}

TEST_F(ShellRun, MusicLevelReachesTheMusicAtMostEveryElevenPasses) {
    load();
    frames(40);  // the music controller has read the level and started
    ASSERT_NE(MusicController::inst, nullptr);
    EXPECT_TRUE(MusicController::inst->playing());
    InitState::showSettings = true;
    frames(30);
    // A drag: the level changes before every frame (two GUI passes each).
    int stores = 0;
    float last = Preferences::getFloat("MusicLevel");
    for (int n = 0; n < 40; ++n) {
        // The level rises by 0.01 per frame, from 0.2 to 0.59 in the last round, so every frame
        // has something new to store. 80 passes by 11 make about 7 stores, hence the bounds of 6
        // and 8.
        InitState::musicSlider = 0.2f + 0.01f * n;
        frames();
        float now = Preferences::getFloat("MusicLevel");
        if (now != last) ++stores;
        last = now;
    }
    EXPECT_GE(stores, 6);
    EXPECT_LE(stores, 8);  // 80 passes / 11
    EXPECT_FLOAT_EQ(MusicController::inst->volume(), last);
    // The last value arrives within 11 passes once the slider rests.
    frames(6);
    EXPECT_FLOAT_EQ(Preferences::getFloat("MusicLevel"), 0.59f);
    EXPECT_FLOAT_EQ(MusicController::inst->volume(), 0.59f);
    // The sound level waits for the screen to be left.
    InitState::soundSlider = 0.4f;
    frames(30);
    EXPECT_FLOAT_EQ(Preferences::getFloat("SoundLevel"), 0.9f);
    // Leaving the settings is what stores the sound level; until then it stays at 0.9 however long
    // the slider rests at 0.4.
    ASSERT_TRUE(press("RESUME"));
    EXPECT_FALSE(InitState::showSettings);
    EXPECT_FLOAT_EQ(Preferences::getFloat("SoundLevel"), 0.4f);
}

TEST_F(ShellRun, SettingsFromTheMenuAndAsThePauseScreen) {
    load(withProbes());
    frames();
    ASSERT_TRUE(press("SETTINGS"));
    EXPECT_TRUE(InitState::showSettings);
    frames(30);
    EXPECT_EQ(button("MAIN_MENU"), nullptr);  // opened from the main menu
    EXPECT_NE(button("CHANGE_BOARD"), nullptr);
    EXPECT_EQ(button("ONOFFSW2_TXT"), nullptr);  // switch 2 not offered
    ASSERT_TRUE(press("RESUME"));
    EXPECT_FALSE(InitState::showSettings);
    // Opened from the main menu, the settings lead back to it, so RESUME must not start play or
    // call the banner.
    EXPECT_FALSE(InitState::gameIsPlaying);
    EXPECT_EQ(count("show:1"), 0);

    // During a match: the pause button, then MAIN_MENU.
    InitState::showMainMenu = false;
    InitState::gameIsPlaying = true;
    frames();
    // A picture button goes by the path of its picture. The suffix follows the GUI scale, 2 on
    // this window, so another window size may need another name.
    ASSERT_TRUE(press("GUI/GUI_Images_200p/PauseButton"));
    EXPECT_TRUE(InitState::showSettings);
    EXPECT_FALSE(InitState::gameIsPlaying);
    frames();
    ASSERT_NE(button("MAIN_MENU"), nullptr);
    key(eng::Key::Escape);  // Escape released resumes
    EXPECT_FALSE(InitState::showSettings);
    EXPECT_TRUE(InitState::gameIsPlaying);

    key(eng::Key::Menu);
    EXPECT_TRUE(InitState::showSettings);
    frames();
    ASSERT_TRUE(press("MAIN_MENU"));
    EXPECT_TRUE(InitState::showMainMenu);
    EXPECT_FALSE(InitState::gameIsPlaying);
    EXPECT_FALSE(InitState::showSettings);
}

TEST_F(ShellRun, LanguageChoiceShowsAtOnceAndIsStored) {
    // Comes before the scene loads, so that the shell starts in English and the change to German
    // is a real one.
    fresh("EN");
    load();
    frames();
    InitState::showSettings = true;
    frames(30);
    ASSERT_TRUE(press("Flags/EN"));
    EXPECT_TRUE(InitState::showLanguageSelector);
    frames();
    EXPECT_TRUE(hasLabel("Deutsch"));
    EXPECT_EQ(button("RESUME"), nullptr);
    ASSERT_TRUE(press("Flags/DE"));
    EXPECT_EQ(eng::Localization::currentLanguage(), "DE");
    EXPECT_EQ(Preferences::getString(eng::Localization::lastLanguagePrefKey()), "DE");
    EXPECT_FALSE(InitState::showLanguageSelector);
    frames();
    std::string resume = *eng::Localization::translation("RESUME", "INIT", "DE");
    EXPECT_NE(button(resume), nullptr);
    // The instructions are one prepared text, so it has to be built again when the language
    // changes; otherwise it would keep the old one.
    EXPECT_NE(shell().instructionText.find(*eng::Localization::translation("INSTRUCTIONS_TITLE", "INIT", "DE")),
              std::string::npos);
    EXPECT_EQ(shell().langTex[shell().curLanguage]->path.find("DE") != std::string::npos, true);
}

TEST_F(ShellRun, LandscapeSwitchesSnapOnRelease) {
    // Set before the scene loads, so the first frame is already laid out in landscape, with scale
    // 2 and a factor of 1920 / 1680.
    backend.setScreenSize({1920, 1080});
    load(shellScene(R"({"AppName":"Ludo","AndroidID":"a","OnOffSwitch2Enable":true})"));
    frames();
    InitState::showSettings = true;
    frames(30);
    EXPECT_TRUE(hasLabel("ONOFFSW_TXT"));
    EXPECT_TRUE(hasLabel("ONOFFSW2_TXT"));
    // Switch 1's track: at (20s, cy) + 335s - 121s in GUI units, 121s x 41s.
    float s = InitState::myScale, f = InitState::scaleFactor;
    // With these values the track starts at 468 units, about 535 pixels, and is 242 units or about
    // 277 pixels wide. The extra 20 scaled units bring y to the middle of its height of 41.
    float x0 = (20 * s + 335 * s - 121 * s) * f, y = (InitState::screenH / 2 + 20 * s) * f;
    float w = 121 * s * f;
    eng::Input::feedPointerDown({x0 + 0.1f * w, y});
    frames();
    eng::Input::feedPointerMove({x0 + 0.6f * w, y});
    frames();
    // Where the slider stands during the drag depends on how the thumb follows the pointer, so
    // only a range is checked. The value is kept to work out to which side the release must snap.
    float held = shell().onOffSlider;
    EXPECT_GT(held, 0.1f);
    EXPECT_LT(held, 0.99f);
    eng::Input::feedPointerUp({x0 + 0.6f * w, y});
    frames();
    EXPECT_FLOAT_EQ(shell().onOffSlider, held > 0.5f ? 1.0f : 0.0f);
    EXPECT_FALSE(InitState::onOffSwitch);  // the flag follows only on leaving
    // Stands for leaving the screen: only now is the snapped slider turned into the flag.
    shell().saveSettings();
    EXPECT_EQ(InitState::onOffSwitch, held > 0.5f);
}

}  // namespace
}  // namespace ludo::test

// The paths a player takes through the shell and the match screen, driven
// through the automation driver of a headless `ludo` (test language: every
// text is its own key).
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "tests/support/driver_process.h"

using ludotest::DriverProcess;
using nlohmann::json;

namespace {

// The path is looked up once, when the first game starts. The string is static, so the reference
// stays valid for the whole test run.
const std::string& program() {
    static const std::string path = DriverProcess::ludoPath();
    return path;
}

// The extra options go after the common ones, so a test can add its own, such as a data directory,
// and still get the same seed and the key language.
std::vector<std::string> args(std::vector<std::string> extra = {}) {
    std::vector<std::string> a{"--headless", "--seed", "3", "--lang", "keys"};
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
}

// A button that has a text is matched by that text alone. Only one with an empty text is matched
// by its style, which is how a picture button such as "AlertRed" is found. The state is a
// snapshot, so it has to be fetched again after each command that may change the screen.
bool hasButton(const json& state, const std::string& text) {
    for (const auto& b : state["buttons"])
        if (b["text"] == text || (b["text"] == "" && (b["style"] == text))) return true;
    return false;
}
bool hasLabel(const json& state, const std::string& text) {
    for (const auto& l : state["labels"])
        if (l["text"] == text) return true;
    return false;
}
// Each log entry is an array with its message at index 1, and the message only has to contain the
// part, whereas hasLabel compares the whole text.
bool loggedPart(const json& state, const std::string& part) {
    for (const auto& e : state["log"])
        if (e[1].get<std::string>().find(part) != std::string::npos) return true;
    return false;
}

// Owns one driven process for the length of a test. The constructor runs two frames, so the first
// command of a test meets a program that has already passed its first frames.
struct Game {
    DriverProcess p;
    explicit Game(std::vector<std::string> extra = {}) : p(args(std::move(extra)), program()) { p.ok("frames 2"); }
    json state() { return p.state(); }
    void press(const std::string& label) { p.ok("press " + label); }
    // Reports whether the condition was met within the time and does not fail the test itself, so
    // callers wrap it in ASSERT_TRUE or EXPECT_TRUE.
    bool until(const std::string& cond, double seconds = 10) {
        return p.ok("until " + cond + " " + std::to_string(seconds))["met"].get<bool>();
    }
    // Taps the centre of a GUI rectangle given in logical units.
    void tapGui(float x, float y) {
        // The driver taps in screen pixels while the layout is in logical units, hence the factor:
        // on a screen 1080 wide with 620 logical units, x = 310 becomes 540.
        json s = state();
        float f = s["scaleFactor"].get<float>();
        p.ok("tap " + std::to_string(x * f) + " " + std::to_string(y * f));
    }
    void retypeName(int i, const std::string& name) {
        json s = state();
        float W = s["screenW"], H = s["screenH"], sc = s["myScale"];
        // The name fields are 50 scaled units apart and i counts from 1. The tap lands 76 units
        // above the middle of the screen for the first player and 26 above it for the second.
        tapGui(W / 2, H / 2 - 100 * sc + 50 * sc * (i - 1) + 24 * sc);
        // Typing adds to what the field holds, so the old name is deleted first. Twelve presses
        // cover a default such as PLAYER1 with its seven characters; a longer old name would need
        // more.
        for (size_t k = 0; k < 12; ++k) p.ok("key Backspace");
        p.ok("type " + name);
    }
    // Has to return void, because the ASSERT macros return from the function they stand in. It
    // leaves the match at status 101, with the first name on Red and the second on Blue.
    void startLocalMatch(const std::string& a = "Ann", const std::string& b = "Bob") {
        press("PLAY");
        ASSERT_TRUE(until("gameStatus == 2"));
        press("PLAYLOCAL");
        press("Players2");
        // Step 3 is the one with the name fields; retypeName taps by position, so it must not run
        // before that step is reached.
        ASSERT_EQ(state()["playerMenuStep"], 3);
        retypeName(1, a);
        retypeName(2, b);
        press("OK");
        json s = state();
        ASSERT_FALSE(s["selectPlayers"].get<bool>());
        // The label is the player's name joined to the text key without a space, such as
        // "AnnCHOOSECOLOR2". It shows that the typed name was taken over and whose choice it is.
        ASSERT_TRUE(hasLabel(s, a + "CHOOSECOLOR2")) << s["labels"].dump();
        p.ok("touch Red");
        p.ok("frames 2");
        ASSERT_TRUE(hasLabel(state(), b + "CHOOSECOLOR2"));
        p.ok("touch Blue");
        ASSERT_TRUE(until("gameStatus == 101"));
    }
};

TEST(ShellScenario, FirstStartStoresDefaultsAndStartsTheMenuMusic) {
    Game g;
    g.p.ok("wait 1");
    json prefs = g.p.ok("prefs")["prefs"];
    EXPECT_FLOAT_EQ(prefs["MusicLevel"]["value"].get<float>(), 0.5f);
    EXPECT_FLOAT_EQ(prefs["SoundLevel"]["value"].get<float>(), 0.9f);
    EXPECT_EQ(prefs["launchCount"]["value"], 1);
    // The switches have values in the state below although nothing is stored for them, so a first
    // start must not write these two keys.
    EXPECT_FALSE(prefs.contains("onOff1"));
    EXPECT_FALSE(prefs.contains("onOff2"));
    json s = g.state();
    EXPECT_EQ(s["onOffSwitch"], false);
    EXPECT_EQ(s["onOffSwitch2"], true);
    EXPECT_EQ(s["music"]["playing"], true);
    EXPECT_EQ(s["music"]["song"], "Audio/music1");
    // The volume has to equal the stored MusicLevel of 0.5, which ties the preference to what is
    // actually played.
    EXPECT_NEAR(s["music"]["volume"].get<float>(), 0.5f, 1e-6);
    for (const char* k : {"PLAY", "SETTINGS", "MENU_INSTRUCTIONS", "SHARE"}) EXPECT_TRUE(hasButton(s, k)) << k;
}

TEST(ShellScenario, AgainstTheComputerAndBackToTheMenu) {
    Game g;
    g.press("PLAY");
    ASSERT_TRUE(g.until("gameStatus == 2"));
    json s = g.state();
    for (const char* k : {"PLAYCOMPUTER", "PLAYLOCAL", "PLAYONLINE", "BACK"}) EXPECT_TRUE(hasButton(s, k)) << k;
    g.press("PLAYCOMPUTER");
    s = g.state();
    EXPECT_EQ(s["gameStatus"], 6);
    EXPECT_EQ(s["selectPlayers"], true);
    EXPECT_FALSE(hasButton(s, "EASY"));  // under the players menu
    g.press("Players1");
    s = g.state();
    EXPECT_EQ(s["selectPlayers"], false);
    EXPECT_EQ(s["players"], 1);
    ASSERT_TRUE(hasButton(s, "HARD"));
    g.press("MEDIUM");
    s = g.state();
    EXPECT_EQ(s["gameStatus"], 3);
    EXPECT_EQ(s["AIDifficulty"], 2);
    // The label belongs to the status just entered and is looked for only after one more frame has
    // drawn it.
    g.p.ok("frames 1");
    EXPECT_TRUE(hasLabel(g.state(), "CHOOSECOLOR"));
    g.p.ok("touch Red");
    ASSERT_TRUE(g.until("gameStatus != 3", 5));
    // The computer plays its turns; wait for the human's throw.
    bool mine = false;
    // Looks at the state before running more frames, so the loop stops at the first look that
    // finds the human to throw. It gives up after 60 rounds of 30 frames, 1800 in all.
    for (int i = 0; i < 60 && !mine; ++i) {
        s = g.state();
        mine = s["gameStatus"] == 101 && s["playerTurn"] == s["myColorId"];
        if (!mine) g.p.ok("frames 30");
    }
    ASSERT_TRUE(mine);
    s = g.state();
    ASSERT_TRUE(hasButton(s, "ROLLDICE"));
    EXPECT_TRUE(hasButton(s, "AlertRed"));  // the pause button
    g.p.ok("state");                        // drain sounds
    g.press("ROLLDICE");
    s = g.state();
    EXPECT_EQ(s["gameStatus"], 99);
    // The whole list is compared, so a sound left over from the computer's turns would break this.
    // That is why the state was read once just before the press.
    EXPECT_EQ(s["sounds"], json::array({0}));
    EXPECT_FALSE(hasButton(s, "ROLLDICE"));
    g.p.ok("wait 1");
    // The song changes only when someone asks for one: a match keeps the
    // menu's, and a song chosen by name stays.
    EXPECT_EQ(g.state()["music"]["song"], "Audio/music1");
    EXPECT_EQ(g.p.ok("call MusicController StartMusic 1")["received"], true);
    g.p.ok("frames 30");
    EXPECT_EQ(g.state()["music"]["song"], "Audio/music2");

    g.press("AlertRed");
    s = g.state();
    EXPECT_EQ(s["showSettings"], true);
    EXPECT_EQ(s["gameIsPlaying"], false);
    // A match against the computer goes straight back to the menu, without the save question that
    // a local match asks.
    g.press("MAIN_MENU");
    g.p.ok("frames 2");
    s = g.state();
    EXPECT_EQ(s["showMainMenu"], true);
    EXPECT_EQ(s["gameStatus"], 1);
    EXPECT_EQ(s["playMode"], 0);
}

TEST(ShellScenario, LocalPlayWithNamesPauseAndResume) {
    Game g;
    g.startLocalMatch("Ann", "Bob");
    json prefs = g.p.ok("prefs")["prefs"];
    EXPECT_EQ(prefs["playerName1"]["value"], "Ann");
    EXPECT_EQ(prefs["playerName2"]["value"], "Bob");
    EXPECT_EQ(prefs["playerName3"]["value"], "PLAYER3");  // all four are stored
    EXPECT_EQ(prefs["playerName4"]["value"], "PLAYER4");
    json s = g.state();
    EXPECT_FALSE(hasButton(s, "ROLLDICE"));  // local players touch the die
    // Either player may begin, so the expected name follows the turn: 0 is Red, which Ann chose,
    // and otherwise it is Bob's.
    int turn = s["playerTurn"];
    EXPECT_TRUE(hasLabel(s, turn == 0 ? "Ann" : "Bob")) << s["labels"].dump();

    g.p.ok("key Menu");
    s = g.state();
    EXPECT_EQ(s["showSettings"], true);
    EXPECT_EQ(s["gameIsPlaying"], false);
    ASSERT_TRUE(hasButton(s, "MAIN_MENU"));
    g.press("RESUME");
    s = g.state();
    EXPECT_EQ(s["showSettings"], false);
    EXPECT_EQ(s["gameIsPlaying"], true);
    // Pausing must not disturb the match: it comes back in the same status 101 that it was stopped
    // in.
    EXPECT_EQ(s["gameStatus"], 101);
}

TEST(ShellScenario, MainMenuAsksToSaveAndOffersTheMatchNextTime) {
    Game g;
    g.startLocalMatch();
    // Positions unlike those of a new match, and unlike each other, so that a reloaded match can
    // be told from a fresh one and the two entries from one another.
    g.p.ok("set brikkePos.0 7");
    g.p.ok("set brikkePos.4 3");
    g.p.ok("key Menu");
    g.press("MAIN_MENU");
    ASSERT_TRUE(g.until("popup.open == true", 2));
    json s = g.state();
    EXPECT_EQ(s["popup"]["text"], "SAVEGAME");
    EXPECT_EQ(s["popup"]["yesRoutine"], "LudoSaveGame");
    // The popup counts as open while it is still sliding in, so it gets a second to arrive before
    // Yes is pressed.
    g.p.ok("wait 1");
    g.press("Yes");
    // The answer only starts the slide out. The popup stays open until that ends, so its closing
    // is waited for.
    ASSERT_TRUE(g.until("popup.open == false", 3));
    EXPECT_EQ(g.p.ok("prefs")["prefs"]["LudoSaveGame"]["value"], 1);

    g.press("PLAY");
    ASSERT_TRUE(g.until("popup.open == true", 2));
    s = g.state();
    EXPECT_EQ(s["popup"]["text"], "LOADGAME");
    EXPECT_EQ(s["popup"]["yesRoutine"], "LudoLoadGame");
    g.p.ok("wait 1");
    g.press("Yes");
    ASSERT_TRUE(g.until("gameStatus == 101", 3));
    s = g.state();
    EXPECT_EQ(s["brikkePos"][0], 7);
    EXPECT_EQ(s["brikkePos"][4], 3);
    EXPECT_EQ(s["playMode"], 2);
}

TEST(ShellScenario, QuittingMidMatchOffersItAfterARestart) {
    // Both runs share this directory. The first game stands in its own block, so its process
    // object is gone before the second one starts on the same data.
    std::string dir = ludotest::makeTempDir("shell-e2e");
    {
        Game g({"--data-dir", dir});
        g.startLocalMatch();
        g.p.ok("set brikkePos.0 9");
        g.p.ok("set brikkePos.4 12");
        // Quits from the running match without going through MAIN_MENU and its save question; the
        // next start must offer the match all the same.
        g.p.ok("quit");
        EXPECT_EQ(g.p.finish(), 0);
    }
    Game g({"--data-dir", dir});
    // A count of 2 shows that the second run has read what the first one stored.
    EXPECT_EQ(g.state()["launchCount"], 2);
    g.press("PLAY");
    ASSERT_TRUE(g.until("popup.open == true", 2));
    EXPECT_EQ(g.state()["popup"]["text"], "LOADGAME");
    g.p.ok("wait 1");
    g.press("Yes");
    ASSERT_TRUE(g.until("gameStatus == 101", 3));
    EXPECT_EQ(g.state()["brikkePos"][4], 12);
    std::error_code ec;
    // The overload with an error code does not throw, so a directory that cannot be removed does
    // not fail the test.
    std::filesystem::remove_all(dir, ec);
}

TEST(ShellScenario, LanguageSwitchShowsAtOnce) {
    Game g;
    g.press("SETTINGS");
    g.p.ok("wait 1");
    json s = g.state();
    ASSERT_TRUE(hasButton(s, "RESUME"));
    g.p.ok("press Flags/EN");  // the current language's flag (the test language is not listed)
    g.p.ok("frames 1");        // the selector's layout starts with the next frame
    s = g.state();
    EXPECT_EQ(s["showLanguageSelector"], true);
    EXPECT_TRUE(hasLabel(s, "Suomi"));
    g.p.ok("press Flags/FI");
    s = g.state();
    EXPECT_EQ(s["language"], "FI");
    EXPECT_EQ(s["showLanguageSelector"], false);
    // The text was its own key in the test language; in Finnish the key must no longer show, and
    // the translated text takes its place.
    EXPECT_FALSE(hasButton(s, "RESUME"));
    // The expected word is read from the game's own text file, so a changed translation does not
    // need a change here.
    std::ifstream in(std::string(LUDO_SOURCE_DIR) + "/assets/texts/INIT.json");
    json texts = json::parse(in);
    EXPECT_TRUE(hasButton(s, texts["texts"]["RESUME"]["FI"].get<std::string>())) << s["buttons"].dump();
    json prefs = g.p.ok("prefs")["prefs"];
    bool stored = false;
    // The name of the language preference is not assumed: a stored value of "FI" under whatever
    // key is enough.
    for (auto& [k, v] : prefs.items()) stored |= v["value"] == "FI";
    EXPECT_TRUE(stored);
}

TEST(ShellScenario, UserDialogueSharesFirstThenOpensTheStorePageAlone) {
    Game g;
    g.p.ok("frames 2");
    g.p.ok("set showUserDialogue true");
    g.p.ok("frames 2");
    json s = g.state();
    EXPECT_EQ(s["showShare"], true);
    EXPECT_TRUE(hasButton(s, "Share"));
    // The box is closed by hand, so that showShare being false afterwards proves the second
    // dialogue did not open it again.
    g.p.ok("set showShare false");
    g.p.ok("set showUserDialogue true");
    g.p.ok("frames 2");
    s = g.state();
    EXPECT_EQ(s["showShare"], false);
    // The store page opens, and nothing else: no star screen over the menu.
    EXPECT_EQ(s["opened"], json::array({"https://play.google.com/store/apps/details?id=org.ludo.board"}));
    EXPECT_EQ(s["rating"]["open"], false);
    EXPECT_EQ(s["showExternalGUI"], false);
    EXPECT_TRUE(hasButton(s, "PLAY"));
    EXPECT_TRUE(loggedPart(s, "Open address")) << s["log"].dump();
    EXPECT_EQ(g.p.ok("prefs")["prefs"]["userDialogueCount"]["value"], 2);
}

TEST(ShellScenario, DraggingTheMusicSliderStoresTheLevelAtMostEveryElevenPasses) {
    Game g;
    g.press("SETTINGS");
    g.p.ok("wait 1");
    json s = g.state();
    float f = s["scaleFactor"], sc = s["myScale"], W = s["screenW"];
    // The music track spans (130s, 60s, W - 150s, 42s), after its word; its
    // thumb starts at 0.5.
    float y = (60 + 21) * sc * f;
    // With a scale of 2 and 620 units of width the track runs from 260 over 320 units, so the
    // thumb starts at 420, before the factor to pixels.
    float x = (130 * sc + 0.5f * (W - 150 * sc)) * f;
    g.p.ok("down " + std::to_string(x) + " " + std::to_string(y));
    int changes = 0;
    float last = g.p.ok("prefs")["prefs"]["MusicLevel"]["value"];
    for (int i = 1; i <= 33; ++i) {  // 33 frames of three passes each
        // Moves left by 6 pixels in every frame, so there is a new level to store each time and
        // only the limit holds it back: 99 passes by 11 give about 9 stores, hence 7 to 10 below.
        g.p.ok("move " + std::to_string(x - 6 * i) + " " + std::to_string(y));
        float now = g.p.ok("prefs")["prefs"]["MusicLevel"]["value"];
        if (now != last) ++changes;
        last = now;
    }
    g.p.ok("up");
    EXPECT_GE(changes, 7);
    EXPECT_LE(changes, 10);
    EXPECT_LT(last, 0.5f);
    // The last level may still be waiting for its turn after the release; these frames carry it to
    // the music before the two are compared.
    g.p.ok("frames 6");
    s = g.state();
    EXPECT_NEAR(s["music"]["volume"].get<float>(), s["musicSlider"].get<float>(), 1e-5);
}

TEST(ShellScenario, EscapeInTheMatchChoiceGoesBackWithoutQuitting) {
    Game g;
    g.press("PLAY");
    ASSERT_TRUE(g.until("gameStatus == 2"));
    g.p.ok("key Escape");
    json s = g.state();
    EXPECT_EQ(s["showMainMenu"], true);
    EXPECT_EQ(s["gameIsPlaying"], false);
    ASSERT_TRUE(hasButton(s, "PLAY"));  // still running: the same press did not quit
    // Now the main menu is showing, where Escape does quit, so finish can wait for a normal exit
    // code of 0.
    g.p.ok("key Escape");
    EXPECT_EQ(g.p.finish(), 0);
}

}  // namespace

namespace {
TEST(ShellScenario, PlayOnlineWaitsForARoomAndBackLeavesIt) {
    Game g;
    g.press("PLAY");
    ASSERT_TRUE(g.until("gameStatus == 2"));
    g.press("PLAYONLINE");
    json s = g.state();
    EXPECT_EQ(s["playMode"], 4);
    // How far the connection has come by now is not fixed, so any status from 7 up and either of
    // the two labels will do.
    EXPECT_GE(s["gameStatus"].get<int>(), 7);
    EXPECT_TRUE(hasLabel(s, "ONLINE_CONNECTING") || hasLabel(s, "ONLINE_WAITING")) << s["labels"].dump();
    g.press("BACK");
    s = g.state();
    EXPECT_EQ(s["gameStatus"], 2);
    EXPECT_EQ(s["playMode"], 0);
    // BACK leads to the match choice, where gameIsPlaying is still true; Escape in that choice
    // goes on to the main menu and clears it.
    EXPECT_EQ(s["gameIsPlaying"], true);
}
}  // namespace

// The game with the keyboard alone, through the driver, headless and in a
// window: whole matches against the computer, the chips' focus order and
// confirmation, the menus' key focus and text fields keeping their keys.
#include "tests/app/key_player.h"

namespace keys {
namespace {

class ByKeys : public ::testing::TestWithParam<Where> {
protected:
    void SetUp() override {
        if (GetParam() == Where::Window && !haveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    }
};

std::string paramName(const ::testing::TestParamInfo<Where>& i) { return whereName(i.param); }

int humanChip(int colour, int k) { return colour * 4 + k; }

// The most advanced of the colour's chips that is out and not yet home, or -1.
int mostAdvanced(const json& s, int colour) {
    int best = -1;
    for (int k = 0; k < 4; ++k) {
        int pos = s["brikkePos"][colour * 4 + k];
        if (pos > 0 && pos < 45 && (best < 0 || pos > s["brikkePos"][best].get<int>())) best = colour * 4 + k;
    }
    return best;
}

struct Outcome {
    bool over = false;
    int humanThrows = 0;
    std::vector<std::string> popups;
};

// Plays the match to its end with keys only. With `rigged` the die is rigged
// the way a test of a whole match in real time needs it short: the human's
// throws take the most advanced chip on (sixes, then the exact count home),
// the computer's throw ones and never leaves its yard; the human moves that
// chip, reached with Shift+Tab (the last of the focus order) and confirmed
// with Enter twice. Without, the dice are the seed's and the human takes
// whatever Space gives: the first chip of the order, shown then confirmed.
Outcome playToTheEnd(KeyPlayer& g, bool rigged, int maxSteps) {
    Outcome out;
    for (int step = 0; step < maxSteps; ++step) {
        json s = g.state();
        if (s["popup"]["open"] == true) {
            out.popups.push_back(s["popup"]["text"]);
            g.answerPopupByKeys("Ok");
            if (::testing::Test::HasFatalFailure()) return out;
            continue;
        }
        if (s["gameOver"] == true) {
            out.over = true;
            return out;
        }
        const int me = s["myColorId"];
        const bool human = s["playerTurn"] == me;
        const int status = s["gameStatus"];
        if (human && status == 101) {
            if (rigged) {
                int chip = mostAdvanced(s, me);
                int need = chip < 0 ? 6 : 45 - s["brikkePos"][chip].get<int>();
                // A throw below six ends the turn: the computer's three tries follow.
                g.p.ok(need >= 6 ? "die 6" : "die " + std::to_string(need) + " 1 1 1");
            }
            ++out.humanThrows;
            g.key("Space");
        } else if (human && status == 95) {
            if (rigged) {
                g.key("Shift+Tab");
                json f = g.state();
                int want = mostAdvanced(s, me);
                if (want >= 0 && s["brikkePos"][want].get<int>() + s["diceNum"][0].get<int>() <= 45) {
                    EXPECT_EQ(f["focusChip"], want) << "Shift+Tab from no focus: the chip furthest on";
                }
                g.key("Return");
                EXPECT_EQ(g.state()["gameStatus"], 96) << "the first Enter shows the path";
                g.key("Return");
            } else {
                g.key("Space");
                g.key("Space");
            }
        }
        g.p.ok("frames 6");
    }
    return out;
}

TEST_P(ByKeys, AWholeMatchAgainstTheComputer) {
    const bool window = GetParam() == Where::Window;
    KeyPlayer g(GetParam());
    if (!g.started()) GTEST_SKIP() << "the game could not open a window here";
    g.startAgainstComputerByKeys(2, "EASY", 2);  // blue
    if (HasFatalFailure()) return;
    ASSERT_EQ(g.state()["myColorId"], 1);
    // In a window the match runs in real time: the rigged die keeps it short.
    Outcome o = playToTheEnd(g, window, window ? 4000 : 8000);
    ASSERT_TRUE(o.over) << "after " << o.humanThrows << " throws of the human";
    json s = g.state();
    int finished = 0;
    for (int c = 0; c < 4; ++c) finished += s["GCPlayerStatus"][c] == 2;
    EXPECT_EQ(finished, 1);
    if (window) {
        for (int k = 0; k < 4; ++k) EXPECT_EQ(s["brikkePos"][humanChip(1, k)], 45);
        ASSERT_FALSE(o.popups.empty());
        EXPECT_EQ(o.popups.back(), "CONGRATYOUWON");
    }
    // Over: the bar's MAIN_MENU button takes the menu keys again.
    ASSERT_TRUE(g.focusOn("MAIN_MENU"));
    g.key("Return");
    EXPECT_TRUE(g.until("showMainMenu == true", 3));
}

// A board where the human (red) throws a six: chip 1 in the yard, chip 2 on
// square 3, chip 0 on square 10, chip 3 on 44 (a six cannot take it home).
void sixOnAKnownBoard(KeyPlayer& g) {
    g.startAgainstComputerByKeys(2, "EASY", 1);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(g.until("playerTurn == 0", 60));
    ASSERT_TRUE(g.until("gameStatus == 101", 30));
    const int positions[4] = {10, 0, 3, 44};
    for (int k = 0; k < 4; ++k) g.p.ok("set brikkePos." + std::to_string(k) + " " + std::to_string(positions[k]));
    g.p.ok("die 6");
    g.key("Return");  // Enter throws as Space does
    ASSERT_TRUE(g.until("gameStatus == 95", 10));
}

TEST_P(ByKeys, FocusVisitsTheMovableChipsInPathOrderAndConfirmsAsTouches) {
    KeyPlayer g(GetParam());
    if (!g.started()) GTEST_SKIP() << "the game could not open a window here";
    sixOnAKnownBoard(g);
    if (HasFatalFailure()) return;
    EXPECT_EQ(g.state()["focusChip"], 99) << "no focus before a key";
    // Yard first, then along the path; the chip on 44 may not move and is left out.
    const struct {
        const char* key;
        int chip;
    } steps[] = {
        {"Tab", 1},       {"Tab", 2},  {"Right", 0}, {"Down", 1},  // wraps round
        {"Shift+Tab", 0}, {"Left", 2}, {"Up", 1},    {"Tab", 2},
    };
    for (const auto& st : steps) {
        g.key(st.key);
        EXPECT_EQ(g.state()["focusChip"], st.chip) << "after " << st.key;
    }
    EXPECT_TRUE(g.state()["keyFocus"].is_null()) << "the match holds the menus' focus";
    g.key("Space");
    json s = g.state();
    EXPECT_EQ(s["gameStatus"], 96);
    EXPECT_EQ(s["brikkeSelected"], 2);
    // The path is shown: the marker of the last step stands on the board.
    EXPECT_GT(g.p.ok("object MoveStep")["localPosition"][1].get<double>(), -0.5);
    EXPECT_EQ(s["brikkePos"][2], 3) << "not moved by the first press";
    // Moving the focus does not move anything; Enter on the other chip is its first touch.
    g.key("Tab");
    g.key("Return");
    s = g.state();
    EXPECT_EQ(s["gameStatus"], 96);
    EXPECT_EQ(s["brikkeSelected"], 0);
    g.key("Return");
    EXPECT_TRUE(g.until("brikkePos.0 == 16", 5));
    EXPECT_EQ(g.state()["brikkePos"][2], 3);
}

TEST_P(ByKeys, DigitsPickThePlayersChipsByNumber) {
    KeyPlayer g(GetParam());
    if (!g.started()) GTEST_SKIP() << "the game could not open a window here";
    sixOnAKnownBoard(g);
    if (HasFatalFailure()) return;
    // Chip 4 stands on 44: the digit gets the refusal a touch on it gets.
    g.key("4");
    json s = g.state();
    EXPECT_EQ(s["gameStatus"], 95);
    ASSERT_TRUE(g.until("popup.open == true", 2));
    std::string refusal = g.state()["popup"]["text"];
    EXPECT_FALSE(refusal.empty());
    // The player moves by keys: the focus is on the popup's Ok, and Space
    // answers it; the match takes no key while the popup is up.
    g.p.ok("wait 0.5");
    EXPECT_EQ(g.focus(), "Ok");
    g.key("Space");
    EXPECT_EQ(g.state()["gameStatus"], 95);
    ASSERT_TRUE(g.until("popup.open == false", 3));
    g.p.ok("frames 2");
    g.key("3");
    s = g.state();
    EXPECT_EQ(s["gameStatus"], 96);
    EXPECT_EQ(s["brikkeSelected"], 2);
    EXPECT_EQ(s["focusChip"], 2) << "the focus follows the pick";
    g.key("3");
    EXPECT_TRUE(g.until("brikkePos.2 == 9", 5));
}

TEST_P(ByKeys, MenusMoveAVisibleFocusAndEnterPresses) {
    KeyPlayer g(GetParam());
    if (!g.started()) GTEST_SKIP() << "the game could not open a window here";
    json s = g.state();
    EXPECT_TRUE(s["keyFocus"].is_null()) << "no focus shown before a key";
    std::vector<std::string> menu;
    for (const auto& b : s["buttons"])
        if (b["enabled"] == true) menu.push_back(label(b));
    ASSERT_GE(menu.size(), 4u);
    ASSERT_EQ(menu.front(), "PLAY");
    // Down goes through them in drawing order and wraps; Up from none is the last.
    for (size_t i = 0; i <= menu.size(); ++i) {
        g.key("Down");
        EXPECT_EQ(g.focus(), menu[i % menu.size()]) << i;
    }
    g.key("Up");  // from the first back round to the last
    EXPECT_EQ(g.focus(), menu.back());
    g.p.ok("tap 3 3");  // a pointer press (on nothing) hides the focus
    EXPECT_TRUE(g.state()["keyFocus"].is_null());
    g.key("Up");
    EXPECT_EQ(g.focus(), menu.back()) << "Up with no focus starts from the last";

    // A dialog over the menu: the focus only goes over its buttons.
    g.p.ok("call RequesterInfoOK Show \"hello\"");
    ASSERT_TRUE(g.until("dialogs.RequesterInfoOK.phase == \"open\"", 5));
    g.key("Down");
    std::string first = g.focus();
    EXPECT_EQ(std::find(menu.begin(), menu.end(), first), menu.end()) << first << " is the menu's";
    g.key("Return");
    EXPECT_TRUE(g.until("dialogs.RequesterInfoOK.open == false", 5));

    // Enter presses; Escape stays the back key.
    g.pressByKeys("SETTINGS");
    EXPECT_TRUE(g.until("showSettings == true", 2));
    g.key("Escape");
    EXPECT_TRUE(g.until("showSettings == false", 3));
    g.pressByKeys("PLAY");
    ASSERT_TRUE(g.until("gameStatus == 2"));
    g.pressByKeys("PLAYCOMPUTER");
    ASSERT_TRUE(g.until("selectPlayers == true", 2));
    g.key("Escape");
    EXPECT_TRUE(g.until("selectPlayers == false", 2));
}

TEST(ByKeysSettings, LevelsAndSwitchesChangeWithTheKeys) {
    KeyPlayer g(Where::Headless, {"--screen", "540x960"});
    ASSERT_TRUE(g.started());
    g.pressByKeys("SETTINGS");
    ASSERT_TRUE(g.until("showSettings == true", 2));
    g.p.ok("frames 30");  // it slides in
    json before = g.state();
    // The new screen's first control has the focus: the music level.
    EXPECT_EQ(g.state()["keyFocus"]["style"], "musicSlider");
    g.key("Left");
    g.key("Left");
    EXPECT_NEAR(g.state()["musicSlider"].get<double>(), before["musicSlider"].get<double>() - 0.2, 1e-3);
    g.key("Down");  // the sound level
    g.key("Right");
    EXPECT_NEAR(g.state()["soundSlider"].get<double>(), std::min(1.0, before["soundSlider"].get<double>() + 0.1), 1e-3);
    EXPECT_TRUE(g.focusOn("ONOFFSW_TXT"));
    g.key("Space");
    EXPECT_NE(g.state()["onOffSwitch"], before["onOffSwitch"]) << "Space flips the focused switch";
}

TEST(ByKeysTextFields, KeepTheirKeysAndTabLeavesThem) {
    KeyPlayer g(Where::Headless);
    ASSERT_TRUE(g.started());
    g.pressByKeys("PLAY");
    ASSERT_TRUE(g.until("gameStatus == 2"));
    g.pressByKeys("PLAYLOCAL");
    g.pressByKeys("Players2");
    ASSERT_TRUE(g.until("playerMenuStep == 3", 2));
    std::string before = g.state()["playerName"][1];
    g.key("Down");  // the first field takes the focus, and the keyboard
    for (int i = 0; i < 12; ++i) g.key("Backspace");
    g.p.ok("type Ann 1");
    for (const char* k : {"Down", "Up", "Space", "Return", "1"}) g.key(k);  // all the field's
    json s = g.state();
    EXPECT_EQ(s["playerName"][1], "Ann 1") << "was " << before;
    EXPECT_EQ(s["playerMenuStep"], 3) << "Enter in a field pressed nothing";
    g.key("Tab");  // to the second field
    g.p.ok("type 2");
    EXPECT_EQ(g.state()["playerName"][2].get<std::string>().back(), '2');
    g.key("Tab");
    EXPECT_EQ(g.focus(), "OK");
    g.key("Return");
    EXPECT_TRUE(g.until("selectPlayers == false", 2));
    EXPECT_EQ(g.p.ok("prefs")["prefs"]["playerName1"]["value"], "Ann 1");
}

INSTANTIATE_TEST_SUITE_P(Keys, ByKeys, ::testing::Values(Where::Headless, Where::Window), paramName);

}  // namespace
}  // namespace keys

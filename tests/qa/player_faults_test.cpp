// Faults a new player met in the offline game, each played through the
// driver of the real `ludo` as the player met it: the winning tap, touches
// through the pause screen, the board chooser and a popup, buttons under a
// modal popup, the camera's height, the reminder over the pause screen, the
// landscape and tablet layouts, values left from the last match, the
// settings screen's words, the board chooser's way out, the way back after
// a match, and chips of two colours on one square.
#include <cmath>
#include <filesystem>

#include "tests/qa/player.h"

namespace qa {
namespace {

const json* findButton(const json& s, const std::string& text) {
    for (const auto& b : s["buttons"])
        if (b["text"] == text || (b["text"] == "" && b["style"] == text)) return &b;
    return nullptr;
}
const json* findLabel(const json& s, const std::string& text) {
    for (const auto& l : s["labels"])
        if (l["text"] == text) return &l;
    return nullptr;
}
bool inside(const json& rect, float x, float y) {
    return x >= rect[0].get<float>() && y >= rect[1].get<float>() && x <= rect[0].get<float>() + rect[2].get<float>() &&
           y <= rect[1].get<float>() + rect[3].get<float>();
}
std::string at(float x, float y) { return std::to_string(x) + " " + std::to_string(y); }

// Against the computer (red and blue), the human red, on the human's throw.
void humansThrow(Player& g) {
    g.startAgainstComputer(2, "EASY", "Red");
    ASSERT_TRUE(g.until("playerTurn == 0", 60));
    ASSERT_TRUE(g.until("gameStatus == 101", 20));
}

TEST(PlayerFaults, TheWinningTapLeavesTheMessageUpAndTheBarThenLeadsBack) {
    Player g;  // 1080x1920: red's home column lies under the popup's "Ok"
    humansThrow(g);
    for (int k = 0; k < 3; ++k) g.p.ok("set brikkePos." + std::to_string(k) + " 45");
    g.p.ok("set brikkePos.3 44");
    g.p.ok("die 1");
    g.press("ROLLDICE");
    ASSERT_TRUE(g.until("gameStatus == 95"));
    json first = g.p.ok("touch Red4");
    g.p.ok("frames 1");
    json second = g.p.ok("touch Red4");  // confirms: red is home
    json s = g.state();
    ASSERT_EQ(s["popup"]["text"], "CONGRATYOUWON");
    const json* ok = findButton(s, "Ok");
    ASSERT_NE(ok, nullptr);
    ASSERT_TRUE(inside((*ok)["rect"], second["x"], second["y"])) << "the finger is not over Ok: no test";
    g.p.ok("wait 1.5");
    s = g.state();
    EXPECT_EQ(s["popup"]["open"], true) << "the winning tap closed its own message";
    EXPECT_EQ(s["gameOver"], true);
    EXPECT_FALSE(hasButton(s, "MAIN_MENU")) << "the message is still up";

    // A new press on Ok closes it; then the bottom bar offers the way back.
    g.press("Ok");
    ASSERT_TRUE(g.until("popup.open == false", 3));
    s = g.state();
    const json* back = findButton(s, "MAIN_MENU");
    ASSERT_NE(back, nullptr) << s["buttons"].dump();
    EXPECT_EQ((*back)["enabled"], true);
    int asked = g.state()["ads"]["interstitialRequests"];
    g.press("MAIN_MENU");
    g.p.ok("frames 3");
    s = g.state();
    EXPECT_EQ(s["showMainMenu"], true);
    EXPECT_EQ(s["gameStatus"], 1);
    EXPECT_EQ(s["playMode"], 0);
    EXPECT_EQ(s["ads"]["interstitialRequests"], asked + 1) << "as the pause screen's MAIN_MENU";
    EXPECT_TRUE(hasButton(s, "PLAY"));
}

TEST(PlayerFaults, TouchesOnThePauseScreenTheBoardChooserOrAPopupReachNeitherDieNorChips) {
    Player g;
    humansThrow(g);
    g.p.ok("key Menu");  // the pause screen
    ASSERT_EQ(g.state()["showSettings"], true);
    g.p.ok("touch d6-0");
    g.p.ok("frames 3");
    EXPECT_EQ(g.state()["gameStatus"], 101) << "thrown behind the pause screen";

    g.press("CHANGE_BOARD");
    ASSERT_EQ(g.state()["showPanelUI"], true);
    g.p.ok("touch d6-0");
    g.p.ok("frames 3");
    EXPECT_EQ(g.state()["gameStatus"], 101) << "thrown behind the board chooser";
    if (g.state()["showPanelUI"] == true) g.press("Button-Close");
    g.press("RESUME");
    g.p.ok("frames 2");
    ASSERT_EQ(g.state()["masterGUITrigger"], false);

    ASSERT_TRUE(g.until("popup.open == true", 20));  // the your-turn reminder
    g.p.ok("wait 0.5");
    g.p.ok("touch d6-0");
    g.p.ok("frames 3");
    EXPECT_EQ(g.state()["gameStatus"], 101) << "thrown through the reminder";
    g.press("Ok");
    ASSERT_TRUE(g.until("popup.open == false", 3));
    g.p.ok("touch d6-0");
    g.p.ok("frames 1");
    EXPECT_EQ(g.state()["gameStatus"], 99) << "with nothing over it the die throws";
}

TEST(PlayerFaults, UnderTheSavedMatchOfferOnlyThePopupActs) {
    std::string dir = ludotest::makeTempDir("ludo-qa-offer");
    {
        Player g({"--data-dir", dir});
        humansThrow(g);
        EXPECT_EQ(g.p.finish(), 0);  // quitting mid-match stores it
    }
    Player g({"--data-dir", dir});
    g.press("PLAY");
    ASSERT_TRUE(g.until("popup.open == true"));
    g.p.ok("wait 1");
    json s = g.state();
    ASSERT_EQ(s["popup"]["text"], "LOADGAME");
    const json* back = findButton(s, "BACK");
    ASSERT_NE(back, nullptr) << "the mode choice stays drawn under the popup";
    EXPECT_EQ((*back)["enabled"], false);
    const json& r = (*back)["rect"];
    g.p.ok("tap " + at(r[0].get<float>() + r[2].get<float>() / 2, r[1].get<float>() + r[3].get<float>() / 2));
    g.p.ok("key Escape");
    g.p.ok("frames 3");
    s = g.state();
    EXPECT_EQ(s["showMainMenu"], false) << "BACK or the back key acted under the popup";
    EXPECT_EQ(s["gameStatus"], 2);
    EXPECT_EQ(s["popup"]["open"], true);
    g.press("Yes");
    g.p.ok("frames 30");
    s = g.state();
    EXPECT_EQ(s["gameStatus"], 101) << "the stored match goes on";
    EXPECT_EQ(s["playMode"], 1);
    EXPECT_NE(s["popup"]["text"], "SAVEGAME");
    std::filesystem::remove_all(dir);
}

TEST(PlayerFaults, TheBoardCameraTakesTheHeightOfTheScreensShape) {
    Player g({"--screen", "1080x1600"});
    json cam = g.p.ok("object MainCamera");
    EXPECT_NEAR(cam["localPosition"][1].get<float>(), 8.6f * 1600 / 1080, 1e-3f);
}

TEST(PlayerFaults, TheReminderWaitsWhileThePauseScreenIsUp) {
    Player g;
    humansThrow(g);
    g.p.ok("key Menu");
    g.p.ok("wait 20");
    json s = g.state();
    EXPECT_EQ(s["popup"]["open"], false) << "the reminder covered the pause screen";
    EXPECT_EQ(s["showSettings"], true);
    g.press("RESUME");
    double resumed = g.state()["time"];
    ASSERT_TRUE(g.until("popup.open == true", 20));
    s = g.state();
    EXPECT_GT(s["time"].get<double>() - resumed, 10) << "the deadline ran on while paused";
    EXPECT_EQ(s["popup"]["text"].get<std::string>().rfind("YOURTURN", 0), 0u);
}

// The board's bottom row and yards lie above the bottom bar, its top row
// below the logo, and the roll button is clear of the screen's edge.
class WideLayout : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(WideLayout, TheBoardIsClearOfTheBarAndTheLogo) {
    auto [W, H] = GetParam();
    Player g({"--screen", std::to_string(W) + "x" + std::to_string(H)});
    humansThrow(g);
    g.p.ok("set brikkePos.0 1");  // red's start square, on the bottom row
    g.p.ok("set brikkePos.3 2");  // the square after it
    g.p.ok("set brikkePos.8 1");  // yellow's, on the top row
    g.p.ok("frames 2");
    json s = g.state();
    float px = s["myScale"].get<float>() * s["scaleFactor"].get<float>();
    const json* roll = findButton(s, "ROLLDICE");
    ASSERT_NE(roll, nullptr);
    const json& r = (*roll)["rect"];
    EXPECT_LE(r[1].get<float>() + r[3].get<float>(), H - 2 * px) << "the roll button touches the edge";
    EXPECT_GE(r[0].get<float>(), 0);
    float barTop = H - 80 * px;                    // the bar, 80 units high
    const json* plate = findLabel(s, "YOU_MARK");  // the human's own plate
    ASSERT_NE(plate, nullptr);
    EXPECT_NEAR((*plate)["rect"][1].get<float>(), barTop + 2 * px, 1);
    // Neighbouring squares lie a chip's width apart: half of it is a chip's radius on screen.
    json start = g.p.ok("touch Red1"), next = g.p.ok("touch Red4"), top = g.p.ok("touch Yellow1");
    json yard1 = g.p.ok("touch Red2"), yard2 = g.p.ok("touch Red3");
    float chip = 0.5f * std::hypot(start["x"].get<float>() - next["x"].get<float>(),
                                   start["y"].get<float>() - next["y"].get<float>());
    float yardBottom = std::max(yard1["y"].get<float>(), yard2["y"].get<float>());
    EXPECT_LE(start["y"].get<float>() + chip, barTop) << "red's start square lies under the bar";
    EXPECT_LE(yardBottom + chip, barTop) << "the lower yards lie under the bar";
    EXPECT_GE(top["y"].get<float>() - chip, 48 * px) << "yellow's start square lies under the logo";
}

INSTANTIATE_TEST_SUITE_P(Screens, WideLayout,
                         ::testing::Values(std::pair{1920, 1080}, std::pair{1536, 2048}, std::pair{1080, 1920}),
                         [](const auto& info) {
                             return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

TEST(PlayerFaults, TheNextMatchStartsWithoutTheLastOnesChipsAndValue) {
    Player g;
    humansThrow(g);
    g.p.ok("die 6");
    g.press("ROLLDICE");
    ASSERT_TRUE(g.until("gameStatus == 95"));
    g.p.ok("touch Red1");
    g.p.ok("frames 1");
    g.p.ok("touch Red1");
    ASSERT_TRUE(g.until("brikkePos.0 == 1", 2));
    ASSERT_TRUE(hasLabel(g.state(), "6"));
    g.p.ok("set brikkePos.4 5");  // blue on the board too: the save question comes
    g.p.ok("key Menu");
    g.press("MAIN_MENU");
    g.answerPopup("No");
    g.press("PLAY");
    ASSERT_TRUE(g.until("gameStatus == 2"));
    g.p.ok("frames 2");
    json s = g.state();
    EXPECT_EQ(s["brikkePos"], json(std::vector<int>(16, 0))) << "the mode choice shows the last match";
    g.press("PLAYLOCAL");  // nobody throws until a player touches the die
    g.press("Players2");
    g.press("OK");
    g.p.ok("frames 1");
    g.p.ok("touch Green");
    g.p.ok("touch Blue");
    ASSERT_TRUE(g.until("gameStatus == 101", 2));
    g.p.ok("frames 2");
    s = g.state();
    EXPECT_FALSE(hasLabel(s, "6")) << "the last match's value in the bar: " << s["labels"].dump();
    EXPECT_EQ(s["diceNum"][0], 0);
}

TEST(PlayerFaults, TheSettingsSaySliderByWordAndThePauseScreenHasATitle) {
    Player g;
    g.press("SETTINGS");
    g.p.ok("wait 1");
    json s = g.state();
    const json* music = findLabel(s, "MUSIC_LEVEL");
    const json* sound = findLabel(s, "SOUND_LEVEL");
    ASSERT_NE(music, nullptr);
    ASSERT_NE(sound, nullptr);
    EXPECT_LT((*music)["rect"][1].get<float>(), (*sound)["rect"][1].get<float>()) << "music above sound";
    EXPECT_FALSE(hasLabel(s, "PAUSE_TITLE")) << "from the main menu it is no pause screen";
    g.press("RESUME");
    humansThrow(g);
    g.p.ok("key Menu");
    g.p.ok("frames 2");
    EXPECT_TRUE(hasLabel(g.state(), "PAUSE_TITLE"));
}

// The colour choice's label lies above the big chips, on phones and tablets
// in both orientations.
class ColourChoice : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(ColourChoice, TheLabelLiesAboveTheColours) {
    auto [W, H] = GetParam();
    Player g({"--screen", std::to_string(W) + "x" + std::to_string(H)});
    g.press("PLAY");
    ASSERT_TRUE(g.until("gameStatus == 2"));
    g.press("PLAYLOCAL");
    g.press("Players2");
    g.press("OK");
    g.p.ok("frames 2");
    json s = g.state();
    const json* label = findLabel(s, "PLAYER1CHOOSECOLOR2");
    ASSERT_NE(label, nullptr) << s["labels"].dump();
    float bottom = (*label)["rect"][1].get<float>() + (*label)["rect"][3].get<float>();
    // The chips almost touch: each one's radius is under 0.45 of the
    // distance between the centres of a column's two chips.
    json blue = g.p.ok("touch Blue");  // top left; the touch chose blue, so look at the others now
    json red = g.p.ok("touch Red");
    float radius = 0.45f * std::abs(red["y"].get<float>() - blue["y"].get<float>());
    EXPECT_LE(bottom, blue["y"].get<float>() - radius) << "the label covers the colours";
    EXPECT_GE((*label)["rect"][1].get<float>(), 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, ColourChoice,
                         ::testing::Values(std::pair{1080, 1920}, std::pair{540, 960}, std::pair{1920, 1080},
                                           std::pair{1536, 2048}),
                         [](const auto& info) {
                             return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

TEST(PlayerFaults, TheBoardChooserMarksTheActiveBoardAndClosesByItsButton) {
    Player g;
    g.press("SETTINGS");
    g.p.ok("wait 1");
    g.press("CHANGE_BOARD");
    json s = g.state();
    ASSERT_EQ(s["showPanelUI"], true);
    json mark = g.p.ok("object Marker-ActiveBoard");
    EXPECT_EQ(mark["active"], true);
    EXPECT_NEAR(mark["localPosition"][0].get<float>(), g.p.ok("object Button-Board0")["localPosition"][0].get<float>(),
                1e-3f);
    ASSERT_TRUE(hasButton(s, "Button-Close"));
    g.press("Button-Close");
    s = g.state();
    EXPECT_EQ(s["showPanelUI"], false);
    EXPECT_EQ(s["activeBoard"], 0) << "closing chooses nothing";
    EXPECT_TRUE(hasButton(s, "RESUME")) << "back on the settings screen";
    g.press("CHANGE_BOARD");
    g.press("Button-Board2");
    g.press("CHANGE_BOARD");
    EXPECT_NEAR(g.p.ok("object Marker-ActiveBoard")["localPosition"][0].get<float>(),
                g.p.ok("object Button-Board2")["localPosition"][0].get<float>(), 1e-3f);
}

// Red on its start square with green's chip on it: each chip is touched at
// the place the player sees it, on either colour's turn.
class SharedSquare : public ::testing::TestWithParam<int> {};

TEST_P(SharedSquare, EachChipCanBeTouchedWhereItShows) {
    const int colour = GetParam();  // red 0 or green 3
    const std::string chip = colour == 0 ? "Red1" : "Green1";
    Player g;
    g.press("PLAY");
    ASSERT_TRUE(g.until("gameStatus == 2"));
    g.press("PLAYLOCAL");
    g.press("Players2");
    g.press("OK");
    g.p.ok("frames 1");
    g.p.ok("touch Red");
    g.p.ok("touch Green");
    ASSERT_TRUE(g.until("gameStatus == 101", 2));
    g.p.ok("set brikkePos.0 1");    // red's start square, global 1
    g.p.ok("set brikkePos.12 11");  // green's 11 is global 1 too
    g.p.ok("set playerTurn " + std::to_string(colour));
    g.p.ok("frames 2");
    json a = g.p.ok("object Red1"), b = g.p.ok("object Green1");
    EXPECT_GT(std::abs(a["position"][0].get<float>() - b["position"][0].get<float>()), 0.5f) << "stacked";
    g.p.ok("die 3");
    g.p.ok("touch d6-0");
    ASSERT_TRUE(g.until("gameStatus == 95", 10));
    g.p.ok("touch " + chip);
    g.p.ok("frames 1");
    json s = g.state();
    EXPECT_EQ(s["gameStatus"], 96) << chip << " cannot be touched where it shows";
    EXPECT_EQ(s["brikkeSelected"], colour * 4);
}

INSTANTIATE_TEST_SUITE_P(Colours, SharedSquare, ::testing::Values(0, 3));

}  // namespace
}  // namespace qa

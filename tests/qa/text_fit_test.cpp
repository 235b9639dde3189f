// Every fixed text of the menus and the match screen, in every language and
// at every GUI scale, fits the button or field it is drawn in.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/gui/gui.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/skin.h"
#include "engine/locale/localization.h"
#include "engine/res/resources.h"

namespace {
namespace gui = eng::gui;
using eng::Localization;

// A text drawn on one line in a rectangle `width` units wide at scale 1
// (the rectangle grows with the scale); `reserve` is taken off for a picture
// drawn over one end.
struct OneLine {
    const char* sheet;
    const char* key;
    const char* style;
    float width;
    float reserve = 0;
};

const OneLine kOneLine[] = {
    {"INIT", "PLAY", "button", 180},
    {"INIT", "SETTINGS", "button", 180},
    {"INIT", "MENU_INSTRUCTIONS", "button", 180},
    {"INIT", "SHARE", "button", 180, 2 * 34},  // the share icon covers the left end
    {"INIT", "BACK", "button", 160},
    {"INIT", "OK", "button", 100},
    {"INIT", "RESUME", "button", 120},
    {"INIT", "MAIN_MENU", "button", 150},
    {"INIT", "MUSIC_LEVEL", "SliderLabel", 110 + 3},
    {"INIT", "SOUND_LEVEL", "SliderLabel", 110 + 3},
    {"INIT", "PAUSE_TITLE", "label", 320},
    {"INIT", "CHANGE_BOARD", "button", 200},
    {"INIT", "SEND", "button", 100},
    {"INIT", "ONOFFSW_TXT", "toggle", 240},
    {"INIT", "ONOFFSW2_TXT", "toggle", 280},
    {"INIT", "ONOFFSW_TXT", "SliderLabel", 335 - 121 + 3},
    {"INIT", "ONOFFSW2_TXT", "SliderLabel", 335 - 121 + 3},
    {"LUDO", "PLAYCOMPUTER", "button", 300},
    {"LUDO", "PLAYLOCAL", "button", 300},
    {"LUDO", "PLAYONLINE", "button", 300},
    {"LUDO", "EASY", "button", 256},
    {"LUDO", "MEDIUM", "button", 256},
    {"LUDO", "HARD", "button", 256},
    {"LUDO", "ROLLDICE", "button", 140},
    {"LUDO", "CHAT", "button", 100},
    // The statistics screen (its table 320 wide: 180 for the words, 70 per
    // figure) and the main menu's way to it.
    {"INIT", "STATISTICS", "button", 180},
    {"INIT", "STATISTICS", "label", 320},
    {"INIT", "STATS_RESET", "button", 140},
    {"INIT", "STATS_COMPUTER", "SliderLabel", 320},
    {"INIT", "STATS_LOCAL", "SliderLabel", 180},
    {"INIT", "STATS_ONLINE", "SliderLabel", 180},
    {"INIT", "STATS_CAPTURES", "SliderLabel", 180},
    {"INIT", "STATS_AVERAGE", "SliderLabel", 180},
    {"INIT", "STATS_DIE", "SliderLabel", 180},
    {"INIT", "STATS_EXPECTED", "SliderLabel", 180},
    // The results screen: its two buttons share a row of 278, each figure
    // has half of a 300 wide row less its number.
    {"LUDO", "RESULTS", "label", 284},
    {"LUDO", "PLAY_AGAIN", "button", 136},
    {"INIT", "MAIN_MENU", "button", 136},
    {"LUDO", "MATCH_LENGTH", "label", 284 - 60},
    {"LUDO", "RESULT_THROWS", "SliderLabel", 142 - 40},
    {"LUDO", "RESULT_SIXES", "SliderLabel", 142 - 40},
    {"LUDO", "RESULT_CAPTURES", "SliderLabel", 142 - 40},
    {"LUDO", "RESULT_LOST", "SliderLabel", 142 - 40},
    {"LUDO", "REMATCH_WAITING", "ButtonTiny", 284 - 100 - 6},
    {"LUDO", "REMATCH_OFFERED", "ButtonTiny", 284 - 100 - 6},
};

// A wrapped text in a rectangle: it must not need more than `height` units.
struct Wrapped {
    const char* sheet;
    const char* key;
    const char* style;
    float width, height;
    const char* prefix = "";  // drawn before the text (a name of 12 letters)
};

const Wrapped kWrapped[] = {
    {"INIT", "NUM_PLAYERS", "label", 300, 40},
    {"INIT", "PLAYER_NAMES", "label", 300, 40},
    {"INIT", "CHAT_PHEADER", "label", 310, 65},
    {"LUDO", "CHOOSECOLOR", "label", 256, 40},
    {"LUDO", "CHOOSECOLOR2", "label", 320, 40, "WWWWWWWWWWWW"},
    {"LUDO", "CHOOSECOLOR3", "label", 320, 40, "WWWWWWWWWWWW"},
};

// Popup texts: the window's title must end above its buttons (portrait: a
// 300 wide window with buttons from 116 down; landscape 400 and 96).
const char* const kPopupKeys[] = {"ALREADYHOME", "EXACTMOVES", "MUSTHAVE6", "CHIPALREADY",
                                  "SAFEPOS",     "SAVEGAME",   "LOADGAME"};

struct Scale {
    float s;
    const char* skin;
};
const Scale kScales[] = {{1, "GUI/_100p"}, {1.5f, "GUI/_150p"}, {2, "GUI/_200p"}};

class TextFit : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(gui::init()) << "no font";
        ASSERT_TRUE(Localization::load(eng::Resources::root()));
    }
    static void TearDownTestSuite() { Localization::setLanguage("EN"); }
    static std::vector<std::string> languages() { return Localization::languages(); }
};

TEST_F(TextFit, ButtonTextsFitOnOneLine) {
    for (const auto& sc : kScales) {
        auto skin = gui::Skin::load(sc.skin);
        ASSERT_TRUE(skin) << sc.skin;
        gui::setSkin(skin);
        for (const auto& lang : languages()) {
            Localization::setLanguage(lang);
            for (const auto& t : kOneLine) {
                std::string text = Localization::text(t.key, t.sheet);
                const gui::Style* style = skin->find(t.style);
                ASSERT_NE(style, nullptr) << t.style;
                // The text may eat into the padding up to half of it; a
                // picture over one end leaves the text the rest.
                float pad = style->padding.horizontal();
                float textWidth = gui::CalcSize(gui::Content(text), t.style).x - pad;
                float room = t.reserve > 0 ? (t.width - t.reserve) * sc.s : t.width * sc.s - pad / 2;
                EXPECT_LE(textWidth, room)
                    << lang << " " << t.key << " \"" << text << "\" in " << t.style << " at scale " << sc.s;
            }
        }
    }
}

TEST_F(TextFit, WrappedLabelsAndPopupTextsFitTheirHeight) {
    for (const auto& sc : kScales) {
        auto skin = gui::Skin::load(sc.skin);
        ASSERT_TRUE(skin);
        gui::setSkin(skin);
        for (const auto& lang : languages()) {
            Localization::setLanguage(lang);
            for (const auto& t : kWrapped) {
                std::string text = std::string(t.prefix) + Localization::text(t.key, t.sheet);
                float need = gui::CalcHeight(gui::Content(text), t.width * sc.s, t.style);
                EXPECT_LE(need, t.height * sc.s) << lang << " " << t.key << " \"" << text << "\" at scale " << sc.s;
            }
            for (const char* key : kPopupKeys) {
                std::string text = Localization::text(key, "LUDO");
                for (auto [w, top] : {std::pair{300.0f, 116.0f}, std::pair{400.0f, 96.0f}}) {
                    float need = gui::CalcHeight(gui::Content(text), w * sc.s, "PopupWindow");
                    EXPECT_LE(need, top * sc.s)
                        << lang << " " << key << " \"" << text << "\" in a window " << w << " wide at scale " << sc.s;
                }
            }
        }
    }
}

}  // namespace

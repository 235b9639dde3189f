/*
 * Shows the standings of a decided match and handles the buttons below them in the same GUI pass.
 * draw() gathers the colours that played in order of place, asks layout() for rectangles for that
 * many, and then paints panel, rows and buttons from them. layout() is plain arithmetic on the
 * screen area and can be called without a game. The caller is expected to ask shown() first, as
 * draw() does not test it. The textures are shared by all draws, loaded by the first one and
 * dropped by resetState().
 */
#include "match/results_screen.h"

#include <algorithm>
#include <cstdio>

#include "engine/gui/gui.h"
#include "engine/locale/localization.h"
#include "engine/res/resources.h"
#include "match/ludo_game_logic.h"
#include "match/match_screen.h"
#include "match/match_settings.h"

namespace ludo {
namespace gui = eng::gui;
using eng::Rect;
using Settings = MatchSettings;

namespace {

// Units at scale 1.
constexpr float kLogoBand = 48;  // the logo stays visible above the panel
constexpr float kMargin = 8;
constexpr float kCellWidth = 300;
constexpr float kTitleHeight = 34;
constexpr float kRowHeight = 64;  // the name line and two lines of figures
constexpr float kRowGap = 6;
constexpr float kLengthHeight = 24;
constexpr float kButtonHeight = 40;
constexpr float kPad = 8;

struct Pictures {
    eng::TextureRef shade, plates[4];
    bool loaded = false;
};
Pictures& pictures() {
    static Pictures p;
    if (!p.loaded) {
        // Set before loading, so that a plate that fails to load is not tried again on every draw;
        // draw() skips an empty plate.
        p.loaded = true;
        p.shade = eng::Texture::solid(eng::Color(0.08f, 0.08f, 0.1f, 1));
        for (int c = 0; c < 4; ++c) p.plates[c] = eng::Resources::loadTexture(MatchScreen::namePlatePaths[c]);
    }
    return p;
}
}  // namespace

void ResultsScreen::resetState() { pictures() = Pictures{}; }

bool ResultsScreen::shown(const LudoGameLogic& game) {
    // An open popup or masterGUITrigger holds the standings back even though the match is decided.
    return game.gameOver && LudoGameLogic::record.decided && LudoGameLogic::playMode != kModeNone &&
           !Settings::showPopupWindow && !Settings::masterGUITrigger;
}

std::string ResultsScreen::lengthText(double seconds) {
    // Rounding to whole seconds comes before the split, so the carry is right: 59.6 becomes 60 and
    // reads "1:00", and 3725 reads "1:02:05". Zero or less gives "0:00".
    long total = seconds > 0 ? static_cast<long>(seconds + 0.5) : 0;
    char buf[32];
    if (total >= 3600) std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
    else std::snprintf(buf, sizeof buf, "%ld:%02ld", total / 60, total % 60);
    return buf;
}

ResultsLayout ResultsScreen::layout(const ScreenArea& a, int colours, bool twoButtons, bool onlineRow) {
    const float u = a.u;
    const float top = kLogoBand * u, avail = a.H - top - kMargin * u;
    // A cell shrinks below 300 units when the screen is narrow, leaving room for the margin and
    // padding on both sides.
    const float cell = std::min(kCellWidth * u, a.W - 2 * (kMargin + kPad) * u);
    // Panel height for a number of rows in one column. At u = 1 without the online row, four rows
    // need 122 + 4 * 64 + 3 * 6 = 396, and two rows need 256.
    auto heightFor = [&](int perColumn) {
        return (2 * kPad + kTitleHeight + kLengthHeight + kButtonHeight + kPad +
                (onlineRow ? kButtonHeight + kPad : 0)) *
                   u +
               perColumn * kRowHeight * u + std::max(0, perColumn - 1) * kRowGap * u;
    };
    int columns = 1;
    // Two columns are used just when there are more than two colours, one column is too tall and
    // the width suffices. With full cells at u = 1 that takes a screen at least 638 wide.
    if (colours > 2 && heightFor(colours) > avail && a.W - 2 * kMargin * u >= 2 * cell + (2 * kPad + kRowGap) * u)
        columns = 2;
    // Rounded up: three colours in two columns give 2 per column, so places one and two stand on
    // the left and the third on the right.
    const int perColumn = (colours + columns - 1) / columns;
    const float w = columns * cell + (columns - 1) * kRowGap * u + 2 * kPad * u;
    const float h = heightFor(perColumn);
    ResultsLayout l;
    // Centred in the space below the logo; a panel taller than that space starts right under the
    // logo band instead of covering it.
    l.panel = Rect(a.W / 2 - w / 2, top + std::max(0.0f, (avail - h) / 2), w, h);
    float x0 = l.panel.x + kPad * u, y = l.panel.y + kPad * u;
    l.title = Rect(x0, y, w - 2 * kPad * u, kTitleHeight * u);
    y += kTitleHeight * u;
    for (int i = 0; i < colours; ++i) {
        int col = i / perColumn, row = i % perColumn;
        l.rows.push_back(
            Rect(x0 + col * (cell + kRowGap * u), y + row * (kRowHeight + kRowGap) * u, cell, kRowHeight * u));
    }
    y += perColumn * kRowHeight * u + std::max(0, perColumn - 1) * kRowGap * u;
    l.length = Rect(x0, y, w - 2 * kPad * u, kLengthHeight * u);
    y += kLengthHeight * u + kPad * u;
    const float inner = w - 2 * kPad * u;
    if (onlineRow) {
        const float chatW = 100 * u;
        l.status = Rect(x0, y, inner - chatW - kRowGap * u, kButtonHeight * u);
        l.chat = Rect(x0 + inner - chatW, y, chatW, kButtonHeight * u);
        y += (kButtonHeight + kPad) * u;
    }
    if (twoButtons) {
        float bw = (inner - kRowGap * u) / 2;
        l.playAgain = Rect(x0, y, bw, kButtonHeight * u);
        l.mainMenu = Rect(x0 + bw + kRowGap * u, y, bw, kButtonHeight * u);
    } else {
        // playAgain stays a default rectangle here, so a caller must not draw that button when it
        // passed twoButtons as false.
        l.mainMenu = Rect(x0, y, inner, kButtonHeight * u);
    }
    return l;
}

void ResultsScreen::draw(LudoGameLogic& game, const ScreenArea& a) {
    Pictures& pic = pictures();
    const MatchRecord& r = LudoGameLogic::record;
    std::vector<int> order;
    for (int c : r.byPlace())
        if (r.inMatch[c]) order.push_back(c);
    // Asked once and used for both the layout and the button, so the two cannot disagree within a
    // pass.
    const bool again = game.canPlayAgain();
    const bool online = LudoGameLogic::playMode == kModeRoom;
    // Online the players may still talk once the match is decided, as they
    // could from the bottom bar.
    const bool chat = online && Settings::showChatMessage == 0 && LudoGameLogic::gameStatus == kStateWaitingForThrow;
    const ResultsLayout l = layout(a, static_cast<int>(order.size()), again, online);
    const float u = a.u;

    // Opaque: the board's squares must not show through the figures.
    gui::DrawTexture(l.panel, pic.shade);
    gui::Label(l.title, LudoGameLogic::text("RESULTS"));
    for (size_t i = 0; i < order.size(); ++i) {
        const int c = order[i];
        const Rect& row = l.rows[i];
        const ColourTally& t = r.tally[c];
        // The plate takes 26 units, and the figures start at 28 with two lines of 18, which adds
        // up to kRowHeight (64). Change these together.
        Rect plate(row.x, row.y, row.width, 26 * u);
        if (pic.plates[c]) gui::DrawTexture(plate, pic.plates[c], gui::ScaleMode::StretchToFill);
        gui::contentColor = MatchScreen::namePlateTextColour(c);
        std::string place = r.place[c] > 0 ? std::to_string(r.place[c]) + ". " : "";
        gui::Label(Rect(plate.x + 6 * u, plate.y, plate.width - 12 * u, plate.height), place + game.shownName(c),
                   "SliderLabel");
        // contentColor is GUI state that outlasts the label; without this the figures and
        // everything drawn later would take the plate's text colour.
        gui::contentColor = eng::Color::white();
        const float half = row.width / 2, lineH = 18 * u, y1 = row.y + 28 * u;
        // `k` fills the cells left to right, then down: 0 and 1 on the first line, 2 and 3 on the
        // second.
        auto figure = [&](int k, const char* key, int value) {
            Rect cell(row.x + (k % 2) * half + 4 * u, y1 + (k / 2) * lineH, half - 8 * u, lineH);
            gui::Label(cell, LudoGameLogic::text(key) + " " + std::to_string(value), "SliderLabel");
        };
        figure(0, "RESULT_THROWS", t.throws);
        figure(1, "RESULT_SIXES", t.sixes);
        figure(2, "RESULT_CAPTURES", t.captures);
        figure(3, "RESULT_LOST", t.chipsLost);
    }
    gui::Label(l.length, LudoGameLogic::text("MATCH_LENGTH") + " " + lengthText(r.seconds));
    if (again && gui::Button(l.playAgain, LudoGameLogic::text("PLAY_AGAIN"))) {
        // The pass ends here because playAgain() acts on the match that the remaining controls
        // would still be drawn for.
        game.playAgain();
        return;
    }
    if (online) {
        MatchOnline::Rematch m = LudoGameLogic::online ? LudoGameLogic::online->rematch(game) : MatchOnline::Rematch{};
        // This player's own request is tested first, so if both have asked the text is the waiting
        // one.
        std::string status = m.mine     ? LudoGameLogic::text("REMATCH_WAITING")
                             : m.theirs ? LudoGameLogic::text("REMATCH_OFFERED")
                                        : "";
        if (!status.empty()) gui::Label(l.status, status, "ButtonTiny");
        if (chat && gui::Button(l.chat, LudoGameLogic::text("CHAT"))) Settings::openChatInput();
    }
    if (gui::Button(l.mainMenu, eng::Localization::text("MAIN_MENU", "INIT")))
        if (Settings::leaveMatchToMainMenu) Settings::leaveMatchToMainMenu();
}

}  // namespace ludo

#include "match/match_screen.h"

#include <algorithm>

#include "engine/ads/ads_service.h"
#include "engine/core/application.h"
#include "engine/gui/gui.h"
#include "engine/gui/key_edges.h"
#include "engine/gui/skin.h"
#include "engine/locale/localization.h"
#include "engine/res/resources.h"
#include "match/dice_control.h"
#include "match/ludo_game_logic.h"
#include "match/match_calls.h"
#include "match/match_settings.h"
#include "match/results_screen.h"
#include "match/seat_table.h"

namespace ludo {
namespace gui = eng::gui;
using eng::Rect;
using Settings = MatchSettings;

namespace {
std::string backText() { return eng::Localization::text("BACK", "INIT"); }

struct Pictures {
    eng::TextureRef frame, logo, plates[4], focusRing;
    bool loaded = false;
};
Pictures& pictures() {
    static Pictures p;
    if (!p.loaded) {
        p.loaded = true;
        p.frame = eng::Texture::solid(eng::Color(0.1f, 0.1f, 0.1f, 1));
        p.logo = eng::Resources::loadTexture(MatchScreen::logoPath);
        p.focusRing = eng::Resources::loadTexture(MatchScreen::focusRingPath);
        for (int c = 0; c < 4; ++c) p.plates[c] = eng::Resources::loadTexture(MatchScreen::namePlatePaths[c]);
    }
    return p;
}

// Layout in GUI units at scale 1 (times u): the logo's box along the top,
// the bottom bar (its contents 5 units clear of the bottom edge, so the roll
// button is not cut there), and the colour choice's label below the logo.
constexpr float kLogoHeight = 48;
constexpr float kBarHeight = 80;
constexpr float kLabelGap = 4;
constexpr float kLabelHeight = 40;
constexpr float kBackRowHeight = 45 + kLabelGap;

float guiToPixels() { return Settings::scaleFactor > 1 ? Settings::scaleFactor : 1.0f; }

// A shell screen that covers the whole screen (everything but the popup):
// the logo, a fixed picture, stays off it so that it hides none of its text.
bool shellScreenUp() {
    return Settings::showSettings || Settings::showLanguageSelector || Settings::selectPlayers ||
           Settings::showInputChat || Settings::showExternalGUI || Settings::showPanelUI ||
           (Settings::ownScreensUp && Settings::ownScreensUp());
}

// The colour choice's label: right above the colours where the screen has
// room for it, else just below the logo (the camera keeps the colours
// below it).
float colourLabelTop(float W, float H, float u) {
    float aboveColours = H / 2 - W / 2 - kLabelHeight * u - kLabelGap * u;
    float belowLogo = (kLogoHeight + kLabelGap) * u;
    return std::max(belowLogo, std::min(aboveColours, H / 2 - 150 * u));
}

// BACK and the back key of screens 2 to 8; the key press is used up here so
// that the menu it reveals does not take it as well.
bool backPressed(float W, float H, float u) {
    if (gui::Button(Rect(W / 2 - 80 * u, H - 45 * u, 160 * u, 40 * u), backText())) return true;
    if (!Settings::showPopupWindow && eng::gui::keyWentDownInPass(eng::Key::Escape)) {
        eng::gui::consumeKeyEvent();
        return true;
    }
    return false;
}

// GUI units that an ad banner along the bottom edge covers (0: none there):
// the bottom bar is drawn that much higher.
float bannerRoomBelow() {
    eng::Rect b = eng::ads::service().bannerArea();
    if (b.height <= 0 || b.y <= 0) return 0;
    return b.height / (Settings::scaleFactor > 1 ? Settings::scaleFactor : 1.0f);
}

// The keys' focus on a chip or a colour: a ring around it, a little larger
// than the object shows on screen.
void drawFocusRing(const LudoGameLogic& game, const eng::TextureRef& ring) {
    auto r = game.focusRect();
    if (!r || !ring) return;
    float side = std::max(r->width, r->height) * 1.35f / guiToPixels();
    eng::Vec2 c{(r->x + r->width / 2) / guiToPixels(), (r->y + r->height / 2) / guiToPixels()};
    gui::DrawTexture(Rect(c.x - side / 2, c.y - side / 2, side, side), ring);
}

// PLAYONLINE and PLAYFRIEND: room play, set up by the online module.
void enterRoomPlay(LudoGameLogic& game, bool withFriend) {
    LudoGameLogic::playMode = kModeRoom;
    LudoGameLogic::gameStatus = kStateRoomConnecting;
    if (LudoGameLogic::online) LudoGameLogic::online->roomWanted(game, withFriend);
    playSound(kSoundButton);
}

void leaveRoom(LudoGameLogic& game) {
    if (LudoGameLogic::online) LudoGameLogic::online->closeConnection();
    game.setColourRig(false);
    LudoGameLogic::playMode = kModeNone;
    LudoGameLogic::gameStatus = kStateModeChoice;
    playSound(kSoundButton);
}
}  // namespace

void MatchScreen::install() {
    LudoGameLogic::screenGUI = [](LudoGameLogic& g) { draw(g); };
}

void MatchScreen::resetState() {
    pictures() = Pictures{};
    ResultsScreen::resetState();
}

std::string MatchScreen::roomStatusText(const std::string& pattern, int players, int max) {
    std::string s = pattern;
    auto put = [&s](const std::string& key, const std::string& value) {
        // The search goes on behind the inserted value, so a value containing the key could not
        // loop forever. "{players}/{max}" with 2 and 4 becomes "2/4".
        for (size_t p = s.find(key); p != std::string::npos; p = s.find(key, p + value.size()))
            s.replace(p, key.size(), value);
    };
    put("{players}", std::to_string(players));
    put("{max}", std::to_string(max));
    return s;
}

ScreenBands MatchScreen::boardBands() {
    float u = Settings::myScale * guiToPixels();
    return {kLogoHeight * u, kBarHeight * u};
}

ScreenBands MatchScreen::colourChoiceBands() {
    float u = Settings::myScale * guiToPixels();
    return {(kLogoHeight + kLabelGap + kLabelHeight + kLabelGap) * u, kBackRowHeight * u};
}

eng::Color MatchScreen::namePlateTextColour(int colour) {
    return colour == 2 ? eng::Color(0.1f, 0.1f, 0.1f, 1) : eng::Color::white();
}

std::string MatchScreen::valueLabel() {
    std::string text;
    int n = diceControl::dices < 1
                ? 1
                : (diceControl::dices > diceControl::kMaxDice ? diceControl::kMaxDice : diceControl::dices);
    for (int k = 0; k < n; ++k) text += (k ? "+" : "") + std::to_string(diceControl::diceNum[k]);
    // Several dice give a sum that is not a plain number: only one die shows.
    for (char ch : text)
        if (ch < '0' || ch > '9') return "";
    return std::stoi(text) > 0 ? text : "";
}

void MatchScreen::draw(LudoGameLogic& game) {
    Pictures& pic = pictures();
    if (Settings::mySkin) gui::setSkin(Settings::mySkin);
    gui::setMatrix(Settings::scaleFactor > 1 ? Settings::scaleFactor : 1.0f);
    const float W = Settings::screenW, H = Settings::screenH, u = Settings::myScale;
    const int state = LudoGameLogic::gameStatus;
    const int mode = LudoGameLogic::playMode;
    const bool overlay = Settings::masterGUITrigger;
    // Under the shell's popup only the popup acts.
    gui::enabled = !Settings::showPopupWindow;

    if ((inSetUp(state) || !game.displayAds) && !shellScreenUp() && pic.logo)
        gui::DrawTexture(Rect(0, 0, W, kLogoHeight * u), pic.logo, gui::ScaleMode::ScaleToFit);

    if (state == kStateModeChoice && Settings::gameIsPlaying) {
        if (gui::Button(Rect(W / 2 - 150 * u, H / 2 - 70 * u, 300 * u, 40 * u), LudoGameLogic::text("PLAYCOMPUTER")))
            game.playComputer();
        else if (gui::Button(Rect(W / 2 - 150 * u, H / 2 - 20 * u, 300 * u, 40 * u), LudoGameLogic::text("PLAYLOCAL")))
            game.playLocal();
        else if (gui::Button(Rect(W / 2 - 150 * u, H / 2 + 30 * u, 300 * u, 40 * u), LudoGameLogic::text("PLAYONLINE")))
            enterRoomPlay(game, false);
        else if (gui::Button(Rect(W / 2 - 150 * u, H / 2 + 80 * u, 300 * u, 40 * u), LudoGameLogic::text("PLAYFRIEND")))
            enterRoomPlay(game, true);
        else if (backPressed(W, H, u)) {
            game.back();
        }
        gui::enabled = true;
        return;
    }
    gui::enabled = true;

    if (!overlay && Settings::gameIsPlaying) drawFocusRing(game, pic.focusRing);

    if (state == kStateColourVsComputer && Settings::gameIsPlaying && !overlay) {
        gui::Label(Rect(W / 2 - 128 * u, colourLabelTop(W, H, u), 256 * u, kLabelHeight * u),
                   LudoGameLogic::text("CHOOSECOLOR"));
        if (backPressed(W, H, u)) game.back();
    } else if (state == kStateLevelChoice && Settings::gameIsPlaying && !overlay) {
        const char* levels[] = {"EASY", "MEDIUM", "HARD"};
        for (int k = 0; k < 3; ++k)
            if (gui::Button(Rect(W / 2 - 128 * u, H / 2 - 90 * u + 50 * u * k, 256 * u, 40 * u),
                            LudoGameLogic::text(levels[k]))) {
                game.chooseLevel(k + 1);
                return;
            }
        if (backPressed(W, H, u)) game.back();
    } else if (state == kStateColoursLocal && Settings::gameIsPlaying && !overlay) {
        int who = game.selectColorPlayerNum + 1;
        std::string name = who >= 1 && who <= 4 ? Settings::playerName[who] : std::string();
        gui::Label(Rect(W / 2 - 160 * u, colourLabelTop(W, H, u), 320 * u, kLabelHeight * u),
                   name + LudoGameLogic::text("CHOOSECOLOR2"));
        if (backPressed(W, H, u)) game.back();
    } else if ((state == kStateRoomConnecting || state == kStateRoomWaiting) && Settings::gameIsPlaying &&
               mode == kModeRoom && !overlay) {
        if (LudoGameLogic::online) LudoGameLogic::online->drawRoomScreen(game, ScreenArea{W, H, u});
        if (backPressed(W, H, u)) leaveRoom(game);
    }

    if (!overlay && mode != kModeNone && matchRunning(state) && ResultsScreen::shown(game)) {
        // The decided match: its standings in place of the bottom bar (and
        // clear of a banner along the bottom edge).
        ResultsScreen::draw(game, ScreenArea{W, H - bannerRoomBelow(), u});
        return;
    }
    if (!overlay && mode != kModeNone && matchRunning(state)) {
        gui::BeginGroup(Rect(0, -bannerRoomBelow(), W, H));
        const float top = H - kBarHeight * u;
        gui::color.a = 0.7f;
        gui::DrawTexture(Rect(0, top, W, kBarHeight * u), pic.frame);
        gui::color.a = 1;
        int turn = LudoGameLogic::playerTurn;
        if (turn >= 0 && turn < 4) {
            Rect plate(10 * u, top + 2 * u, 200 * u, 35 * u);
            if (pic.plates[turn]) gui::DrawTexture(plate, pic.plates[turn], gui::ScaleMode::ScaleToFit);
            gui::contentColor = namePlateTextColour(turn);
            gui::Label(plate, game.shownName(turn));
            gui::contentColor = eng::Color::white();
        }
        const Rect buttonRow(10 * u, top + 35 * u, 140 * u, 40 * u);
        bool mayThrow = game.localMayThrow() && !(mode == kModeComputer && game.computersTurn());
        if (state == kStateWaitingForThrow && mayThrow && !game.gameOver &&
            (mode == kModeComputer || isOnlineMode(mode)) && gui::Button(buttonRow, LudoGameLogic::text("ROLLDICE")))
            game.rollDicePressed();
        // A match over without its standings (one loaded from a store
        // that was already decided): the way back, as the pause screen's.
        if (game.gameOver && gui::Button(Rect(buttonRow.x, buttonRow.y, 200 * u, buttonRow.height),
                                         eng::Localization::text("MAIN_MENU", "INIT")))
            if (Settings::leaveMatchToMainMenu) Settings::leaveMatchToMainMenu();
        if (state == kStateWaitingForThrow && isOnlineMode(mode) && Settings::showChatMessage == 0 &&
            gui::Button(Rect(W - 160 * u, top + 35 * u, 100 * u, 40 * u), LudoGameLogic::text("CHAT")))
            Settings::openChatInput();
        if (state != kStateDieRolling) {
            std::string value = valueLabel();
            if (!value.empty()) gui::Label(Rect(W - 90 * u, top + 2 * u, 80 * u, 35 * u), value);
        }
        gui::EndGroup();
        if (mode == kModeRoom && LudoGameLogic::online)
            LudoGameLogic::online->drawMatchOverlay(game, ScreenArea{W, H, u});
    }
}

}  // namespace ludo

#include "match/match_screen.h"

#include "engine/core/application.h"
#include "engine/gui/gui.h"
#include "engine/gui/skin.h"
#include "engine/locale/localization.h"
#include "engine/res/resources.h"
#include "match/dice_control.h"
#include "match/ludo_game_logic.h"
#include "match/match_calls.h"
#include "shell/gui_keys.h"
#include "shell/init.h"

namespace ludo {
namespace gui = eng::gui;
using eng::Rect;
using S = _init;

namespace {
std::string ludoText(const std::string& key) { return eng::Localization::text(key, "LUDO"); }
std::string backText() { return eng::Localization::text("BACK", "INIT"); }

struct Pictures {
    eng::TextureRef frame, logo, plates[4];
    bool loaded = false;
};
Pictures& pictures() {
    static Pictures p;
    if (!p.loaded) {
        p.loaded = true;
        p.frame = eng::Texture::solid(eng::Color(0.1f, 0.1f, 0.1f, 1));
        p.logo = eng::Resources::loadTexture(MatchScreen::logoPath);
        for (int c = 0; c < 4; ++c) p.plates[c] = eng::Resources::loadTexture(MatchScreen::namePlatePaths[c]);
    }
    return p;
}

// BACK and the back key of screens 2 to 8; the key press is used up here so
// that the menu it reveals does not take it as well.
bool backPressed(float W, float H, float u) {
    if (gui::Button(Rect(W / 2 - 80 * u, H - 45 * u, 160 * u, 40 * u), backText())) return true;
    if (keyWentDownInPass(eng::Key::Escape)) {
        consumeKeyEvent();
        return true;
    }
    return false;
}

// PLAYONLINE and PLAYFRIEND: room play, set up by the online module.
void enterRoomPlay(LudoGameLogic& game, bool withFriend) {
    LudoGameLogic::playMode = 4;
    LudoGameLogic::gameStatus = 7;
    if (LudoGameLogic::online) LudoGameLogic::online->roomWanted(game, withFriend);
    playSound(kSoundButton);
}

void leaveRoom(LudoGameLogic& game) {
    if (LudoGameLogic::online) LudoGameLogic::online->closeConnection();
    game.setColorRig(false);
    LudoGameLogic::playMode = 0;
    LudoGameLogic::gameStatus = 2;
    playSound(kSoundButton);
}
}  // namespace

void MatchScreen::install() { LudoGameLogic::screenGUI = [](LudoGameLogic& g) { draw(g); }; }

void MatchScreen::resetState() { pictures() = Pictures{}; }

std::string MatchScreen::roomStatusText(const std::string& pattern, int players, int max) {
    std::string s = pattern;
    auto put = [&s](const std::string& key, const std::string& value) {
        for (size_t p = s.find(key); p != std::string::npos; p = s.find(key, p + value.size()))
            s.replace(p, key.size(), value);
    };
    put("{players}", std::to_string(players));
    put("{max}", std::to_string(max));
    return s;
}

std::string MatchScreen::valueLabel() {
    std::string text;
    int n = diceControl::dices < 1 ? 1 : (diceControl::dices > diceControl::kMaxDice ? diceControl::kMaxDice : diceControl::dices);
    for (int k = 0; k < n; ++k) text += (k ? "+" : "") + std::to_string(diceControl::diceNum[k]);
    // Several dice give a sum that is not a plain number: only one die shows.
    for (char ch : text)
        if (ch < '0' || ch > '9') return "";
    return std::stoi(text) > 0 ? text : "";
}

void MatchScreen::draw(LudoGameLogic& game) {
    Pictures& pic = pictures();
    if (S::mySkin) gui::setSkin(S::mySkin);
    gui::setMatrix(S::scaleFactor > 1 ? S::scaleFactor : 1.0f);
    const float W = S::screenW, H = S::screenH, u = S::myScale;
    const int state = LudoGameLogic::gameStatus;
    const int mode = LudoGameLogic::playMode;
    const bool overlay = S::masterGUITrigger;

    if ((state < 10 || !game.displayAds) && !S::showPanelUI && pic.logo)
        gui::DrawTexture(Rect(0, 0, W, 48 * u), pic.logo, gui::ScaleMode::ScaleToFit);

    if (state == 2 && S::gameIsPlaying) {
        if (gui::Button(Rect(W / 2 - 150 * u, H / 2 - 70 * u, 300 * u, 40 * u), ludoText("PLAYCOMPUTER")))
            game.playComputer();
        else if (gui::Button(Rect(W / 2 - 150 * u, H / 2 - 20 * u, 300 * u, 40 * u), ludoText("PLAYLOCAL")))
            game.playLocal();
        else if (gui::Button(Rect(W / 2 - 150 * u, H / 2 + 30 * u, 300 * u, 40 * u), ludoText("PLAYONLINE")))
            enterRoomPlay(game, false);
        else if (gui::Button(Rect(W / 2 - 150 * u, H / 2 + 80 * u, 300 * u, 40 * u), ludoText("PLAYFRIEND")))
            enterRoomPlay(game, true);
        else if (backPressed(W, H, u)) {
            game.back();
        }
        return;
    }

    if (state == 3 && S::gameIsPlaying && !overlay) {
        gui::Label(Rect(W / 2 - 128 * u, H / 2 - 150 * u, 256 * u, 40 * u), ludoText("CHOOSECOLOR"));
        if (backPressed(W, H, u)) game.back();
    } else if (state == 6 && S::gameIsPlaying && !overlay) {
        const char* levels[] = {"EASY", "MEDIUM", "HARD"};
        for (int k = 0; k < 3; ++k)
            if (gui::Button(Rect(W / 2 - 128 * u, H / 2 - 90 * u + 50 * u * k, 256 * u, 40 * u), ludoText(levels[k]))) {
                game.chooseLevel(k + 1);
                return;
            }
        if (backPressed(W, H, u)) game.back();
    } else if (state == 4 && S::gameIsPlaying && !overlay) {
        int who = game.selectColorPlayerNum + 1;
        std::string name = who >= 1 && who <= 4 ? S::playerName[who] : std::string();
        gui::Label(Rect(W / 2 - 160 * u, H / 2 - 150 * u, 320 * u, 40 * u), name + ludoText("CHOOSECOLOR2"));
        if (backPressed(W, H, u)) game.back();
    } else if (state == 5 && S::gameIsPlaying) {
        std::string key = game.selectColorPlayerNum == 0 ? "CHOOSECOLOR2" : "CHOOSECOLOR3";
        gui::Label(Rect(W / 2 - 160 * u, H / 2 - 150 * u, 320 * u, 40 * u), S::GCMyAlias + ludoText(key));
        if (!overlay && backPressed(W, H, u)) game.back();
    } else if ((state == 7 || state == 8) && S::gameIsPlaying && mode == 4 && !overlay) {
        if (LudoGameLogic::online) LudoGameLogic::online->drawRoomScreen(game, ScreenArea{W, H, u});
        if (backPressed(W, H, u)) leaveRoom(game);
    }

    if (!overlay && mode > 0 && state > 10) {
        gui::color.a = 0.7f;
        gui::DrawTexture(Rect(0, H - 75 * u, W, 75 * u), pic.frame);
        gui::color.a = 1;
        int turn = LudoGameLogic::playerTurn;
        if (turn >= 0 && turn < 4) {
            Rect plate(10 * u, H - 73 * u, 200 * u, 35 * u);
            if (pic.plates[turn]) gui::DrawTexture(plate, pic.plates[turn], gui::ScaleMode::ScaleToFit);
            gui::Label(plate, (mode == 3 || mode == 4) ? S::GCPlayerAlias[turn] : S::playerName[turn + 1]);
        }
        bool mayThrow = game.localMayThrow() && !(mode == 1 && game.computersTurn());
        if (state == 101 && mayThrow && !game.gameOver && (mode == 1 || mode == 3 || mode == 4) &&
            gui::Button(Rect(10 * u, H - 40 * u, 140 * u, 40 * u), ludoText("ROLLDICE")))
            game.rollDicePressed();
        if (state == 101 && (mode == 3 || mode == 4) && S::showChatMessage == 0 &&
            gui::Button(Rect(W - 160 * u, H - 40 * u, 100 * u, 40 * u), ludoText("CHAT")))
            S::showInputChat = true;
        if (state != 99) {
            std::string value = valueLabel();
            if (!value.empty()) gui::Label(Rect(W - 90 * u, H - 73 * u, 80 * u, 35 * u), value);
        }
        if (mode == 4 && LudoGameLogic::online) LudoGameLogic::online->drawMatchOverlay(game, ScreenArea{W, H, u});
    }
}

}  // namespace ludo

#pragma once
// What the match needs of the shell, stated by the match: the GUI scale, the
// settings, the players menu, the screen flags, the popup and the requests
// below. The shell implements it: its class-wide state derives from this
// struct (InitState, shell/init_state.h, so the shell and the driver use the
// same names; its field table holds their driver names and resets them) and
// it installs the answers at the end. The match sees nothing else of the
// shell.
//
// Who writes what: the shell's screens set the settings, the players menu
// and the screen flags. The match changes them only through the requests at
// the end of the struct (and showPopup).
#include <functional>
#include <memory>
#include <string>

#include "engine/core/time.h"

namespace eng::gui {
class Skin;
}

namespace ludo {

struct MatchSettings {
    // --- GUI scale and look
    static inline float myScale = 1;
    static inline float scaleFactor = 1;
    static inline float screenW = 0;  // logical size, refreshed every frame
    static inline float screenH = 0;
    static inline std::shared_ptr<eng::gui::Skin> mySkin;
    static inline bool DebugMode = false;

    // --- settings
    static inline bool onOffSwitch = false;  // dice close-up camera while a throw rolls
    static inline bool onOffSwitch2 = true;  // quick roll

    // --- players menu and the names it gives (the count it sets is the
    // seat table's `players`, match/seat_table.h)
    static inline int playerMenuStepCount = 2;
    static inline std::string playerName[5];  // 1..4: the local players' names
    static inline bool selectPlayers = false;
    static inline std::string GCMyAlias;  // the platform's name of this player

    // --- screens
    static inline bool showMainMenu = true;
    static inline bool gameIsPlaying = false;
    static inline bool showSettings = false;
    static inline bool showLanguageSelector = false;
    static inline bool showPopupWindow = false;
    static inline bool showUserDialogue = false;
    static inline bool showExternalGUI = false;
    static inline bool masterGUITrigger = false;
    static inline bool showPanelUI = false;
    static inline int showChatMessage = 0;  // 0 none, 1..4 bubble picture
    static inline bool chatEnable = true;
    static inline bool showInputChat = false;

    // --- popup
    static inline std::string popupText;
    static inline std::string popupYesRoutine;
    static inline int tsEffect = 0;
    // The frame in which the popup (or its latest text) was opened. Its
    // buttons take only presses that begin in a later frame: the touch that
    // opened it (a winning move) must not close it on release.
    static inline long popupOpenedFrame = -1;
    // The open popup belongs to the turn being played (the your-turn
    // reminder, a refused chip): it goes when the match ends. Results and
    // questions (a finisher, the save question) stay up to be read.
    static inline bool popupOfTheTurn = false;

    // Opens the popup: `txt` as its title, `effect` 0 in place or 2 entering
    // from above, `yes` empty (an Ok popup) or the name of a shell method that
    // the Yes button calls.
    static void showPopup(const std::string& txt, int effect, const std::string& yes) {
        popupText = txt;
        showPopupWindow = true;
        popupYesRoutine = yes;
        tsEffect = effect;
        popupOpenedFrame = eng::Time::frameCount;
        popupOfTheTurn = false;
    }
    // A popup of the turn being played (see popupOfTheTurn).
    static void showTurnPopup(const std::string& txt, int effect) {
        showPopup(txt, effect, "");
        popupOfTheTurn = true;
    }

    // --- the match's requests to the shell
    // The players menu opens with that many steps (1: the count, 2: and names).
    static void openPlayersMenu(int steps) {
        selectPlayers = true;
        playerMenuStepCount = steps;
    }
    // An overlay of the match (its colour choice, the save question) takes
    // the touches until the shell clears it.
    static void holdTouches() { masterGUITrigger = true; }
    // The board chooser's panel is up or closed.
    static void setPanelUp(bool up) { showPanelUI = up; }
    // The chat box opens.
    static void openChatInput() { showInputChat = true; }
    // The name the match gives the player of a colour (0..3).
    static void setPlayerName(int colour, const std::string& name) { playerName[colour + 1] = name; }
    // The match has ended: no match is played; room play also closes its
    // chat. Whatever belonged to the match goes with it, so that the main menu
    // is not kept hidden and the next match starts clean: the chat box, the
    // last chat bubble and a popup of the turn (it slides out as on Ok).
    static void matchEnded(bool closeChat) {
        gameIsPlaying = false;
        if (closeChat) chatEnable = false;
        showInputChat = false;
        showChatMessage = 0;
        closeTurnPopup();
    }
    // A popup of the turn goes (it slides out as on Ok): nobody needs to be
    // reminded of a turn that the computer plays now.
    static void closeTurnPopup() {
        if (showPopupWindow && popupOfTheTurn) {
            popupOfTheTurn = false;
            tsEffect = 4;
        }
    }
    // "Play again": a new match straight after the decided one.
    static void matchRestarted() {
        gameIsPlaying = true;
        showMainMenu = false;
    }
    // Back from the match screen to the main menu.
    static void backToMainMenu() {
        gameIsPlaying = false;
        showMainMenu = true;
    }
    // An online match was left: the main menu with the user dialogue.
    static void mainMenuWithDialogue() {
        showMainMenu = true;
        showUserDialogue = true;
    }

    // --- what the shell component answers (installed by it; empty: no shell)
    // Whether one of its own screens (instructions, share) is up.
    static inline std::function<bool()> ownScreensUp;
    // Leaves a match for the main menu, as the pause screen does.
    static inline std::function<void()> leaveMatchToMainMenu;
};

}  // namespace ludo

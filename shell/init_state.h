#pragma once
// Class-wide state of the shell component `_init`: the screen flags, the
// players and their names, the seat tables of online play, the settings and
// the popup. The match, online play, dialogs and ads read and write these
// fields directly; `_init` itself (init.h) draws the screens.
#include <string>

#include "engine/core/time.h"

namespace ludo {

struct InitState {
    // --- platform identity and GUI scale
    static inline std::string myAppName;
    static inline std::string appPlatform;
    static inline float myScale = 1;
    static inline bool isPortrait = false;
    static inline float scaleFactor = 1;
    static inline float screenW = 0;  // logical size, refreshed every frame
    static inline float screenH = 0;
    static inline bool DebugMode = false;

    // --- online seat tables (per colour id) and identities
    static inline std::string GCMyAlias;
    static inline std::string GCMyId;
    static inline std::string GCPlayerIds[4];
    static inline std::string GCPlayerAlias[4];
    static inline int GCPlayerStatus[4] = {0, 0, 0, 0};  // 0 not in the match, 1 playing, 2 finished
    static inline int GCPlayerTurnOrder[4] = {0, 0, 0, 0};
    static inline int GCcurPlayer = 0;
    static inline int GCLoggedOutCount = 0;
    static inline std::string gameID;
    static inline std::string userId;

    // --- players menu
    static inline int playerMenuStep = 1;
    static inline int playerMenuStepCount = 2;
    static inline int players = 1;
    static inline std::string playerName[5];
    static inline bool selectPlayers = false;

    // --- settings
    static inline bool onOffSwitch = false;  // dice close-up camera while a throw rolls
    static inline bool onOffSwitch2 = true;  // quick roll
    static inline float musicSlider = 0.5f;
    static inline float soundSlider = 0.9f;
    static inline bool showInGamePauseButton = true;
    static inline bool showEmailButton = true;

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
    static inline std::string chatMessage;
    static inline bool chatEnable = true;
    static inline std::string chatMessageOut;
    static inline bool showInputChat = false;
    static inline int tsEffect = 0;

    // --- popup
    static inline std::string popupText;
    static inline std::string popupYesRoutine;
    static inline bool popupOkPressed = false;
    // The frame in which the popup (or its latest text) was opened. Its
    // buttons take only presses that begin in a later frame: the touch that
    // opened it (a winning move) must not close it on release.
    static inline long popupOpenedFrame = -1;

    // --- launches
    static inline int launchCount = 0;
    static inline int lastlaunchCount = 0;

    // Opens the popup: `txt` as its title, `effect` 0 in place or 2 entering
    // from above, `yes` empty (an Ok popup) or the name of a shell method that
    // the Yes button calls.
    static void showPopup(const std::string& txt, int effect, const std::string& yes) {
        popupText = txt;
        showPopupWindow = true;
        popupYesRoutine = yes;
        tsEffect = effect;
        popupOpenedFrame = eng::Time::frameCount;
    }

    // Back to the values of a fresh application run.
    static void reset() {
        myAppName.clear(); appPlatform.clear();
        myScale = 1; isPortrait = false; scaleFactor = 1; screenW = 0; screenH = 0; DebugMode = false;
        GCMyAlias.clear(); GCMyId.clear();
        for (int i = 0; i < 4; ++i) {
            GCPlayerIds[i].clear(); GCPlayerAlias[i].clear(); GCPlayerStatus[i] = 0; GCPlayerTurnOrder[i] = 0;
        }
        GCcurPlayer = 0; GCLoggedOutCount = 0; gameID.clear(); userId.clear();
        playerMenuStep = 1; playerMenuStepCount = 2; players = 1;
        for (auto& n : playerName) n.clear();
        selectPlayers = false;
        onOffSwitch = false; onOffSwitch2 = true; musicSlider = 0.5f; soundSlider = 0.9f;
        showInGamePauseButton = true; showEmailButton = true;
        showMainMenu = true; gameIsPlaying = false; showSettings = false; showLanguageSelector = false;
        showPopupWindow = false; showUserDialogue = false; showExternalGUI = false; masterGUITrigger = false;
        showPanelUI = false; showChatMessage = 0; chatMessage.clear(); chatEnable = true; chatMessageOut.clear();
        showInputChat = false; tsEffect = 0;
        popupText.clear(); popupYesRoutine.clear(); popupOkPressed = false; popupOpenedFrame = -1;
        launchCount = 0; lastlaunchCount = 0;
    }
};

}  // namespace ludo

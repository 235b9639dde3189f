#pragma once
// Class-wide state of the shell component `_init`: the platform identity,
// the screen flags, the players and their names, the settings and the popup.
// `_init` itself (init.h) draws the screens.
//
// Parts live in their own headers, and InitState derives from them so that
// every field keeps its name here: what the match reads of the shell
// (match/match_settings.h), the match's seat table (match/seat_table.h), and
// what online play and the ads see of the shell (shell_requests.h).
#include <string>

#include "engine/core/field_table.h"
#include "shell/shell_requests.h"

namespace ludo {

struct InitState : ShellRequests {
    // --- platform identity
    static inline std::string myAppName;
    static inline std::string appPlatform;
    static inline bool isPortrait = false;

    // --- online identities
    static inline int GCLoggedOutCount = 0;
    static inline std::string gameID;
    static inline std::string userId;

    // --- players menu
    static inline int playerMenuStep = 1;

    // --- settings
    static inline float musicSlider = 0.5f;
    static inline float soundSlider = 0.9f;
    static inline bool showInGamePauseButton = true;
    static inline bool showEmailButton = true;

    // --- chat
    static inline std::string chatMessageOut;  // the chat box's text

    // --- popup
    static inline bool popupOkPressed = false;

    // --- launches
    static inline int launchCount = 0;
    static inline int lastlaunchCount = 0;

    // Every field of the shell's state, this struct's, shell_requests.h's and match/match_settings.h's,
    // declared once (their defaults are the initialisers above), in the order
    // of the driver's `state` reply; see the definition below the struct.
    static const eng::FieldTable<> fields;

    // Back to the values of a fresh application run (the skin and the shell's
    // answers stay: the shell component owns them).
    static void reset() {
        fields.reset();
        resetSeats();
    }
};

// Built at start-up, before anything writes the fields, so that each default
// is the initialiser. "shown" entries are the seat table's: the match resets
// them (resetSeats).
// clang-format off
inline const eng::FieldTable<> InitState::fields = eng::FieldTable<>()
    .state("showMainMenu", &showMainMenu).show()
    .state("gameIsPlaying", &gameIsPlaying).show()
    .state("selectPlayers", &selectPlayers).show()
    .state("playerMenuStep", &playerMenuStep).show()
    .state("playerMenuStepCount", &playerMenuStepCount).show()
    .shown("players", &players)
    .state("playerName", &playerName).show()
    .shown("GCPlayerStatus", &GCPlayerStatus)
    .shown("GCPlayerAlias", &GCPlayerAlias)
    .shown("GCPlayerIds", &GCPlayerIds)
    .state("GCMyAlias", &GCMyAlias).show()
    .state("GCMyId", &GCMyId).show()
    .shown("GCcurPlayer", &GCcurPlayer)
    .state("showSettings", &showSettings).show()
    .state("showLanguageSelector", &showLanguageSelector).show()
    .state("showPanelUI", &showPanelUI).show()
    .state("showExternalGUI", &showExternalGUI).show()
    .state("showUserDialogue", &showUserDialogue).show()
    .state("masterGUITrigger", &masterGUITrigger).show()
    .state("chatEnable", &chatEnable).show()
    .state("showChatMessage", &showChatMessage).show()
    .state("chatMessage", &chatMessage).show()
    .state("showInputChat", &showInputChat).show()
    .state("onOffSwitch", &onOffSwitch).show()
    .state("onOffSwitch2", &onOffSwitch2).show()
    .state("musicSlider", &musicSlider).show()
    .state("soundSlider", &soundSlider).show()
    .state("myScale", &myScale).show()
    .state("scaleFactor", &scaleFactor).show()
    .state("screenW", &screenW).show()
    .state("screenH", &screenH).show()
    .state("isPortrait", &isPortrait).show()
    .state("launchCount", &launchCount).show()
    .param("DebugMode", &DebugMode).show()  // the scene's `_init` may set it
    .state("showPopupWindow", &showPopupWindow).show("popup.open")
    .state("popupText", &popupText).show("popup.text")
    .state("popupYesRoutine", &popupYesRoutine).show("popup.yesRoutine")
    // Not in the driver's reply:
    .state("myAppName", &myAppName)
    .state("appPlatform", &appPlatform)
    .state("GCLoggedOutCount", &GCLoggedOutCount)
    .state("gameID", &gameID)
    .state("userId", &userId)
    .param("showInGamePauseButton", &showInGamePauseButton)
    .state("showEmailButton", &showEmailButton)
    .state("chatMessageOut", &chatMessageOut)
    .state("popupOkPressed", &popupOkPressed)
    .state("lastlaunchCount", &lastlaunchCount)
    .state("tsEffect", &tsEffect)
    .state("popupOpenedFrame", &popupOpenedFrame)
    .state("popupOfTheTurn", &popupOfTheTurn);
// clang-format on

}  // namespace ludo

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

    // Back to the values of a fresh application run.
    static void reset() {
        resetMatchSettings();
        resetSeats();
        myAppName.clear(); appPlatform.clear(); isPortrait = false;
        GCMyId.clear(); GCLoggedOutCount = 0; gameID.clear(); userId.clear();
        playerMenuStep = 1;
        musicSlider = 0.5f; soundSlider = 0.9f;
        showInGamePauseButton = true; showEmailButton = true;
        chatMessage.clear(); chatMessageOut.clear();
        popupOkPressed = false;
        launchCount = 0; lastlaunchCount = 0;
    }
};

}  // namespace ludo

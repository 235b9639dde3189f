#pragma once
// Class-wide state of the shell component `_init`: the platform identity,
// the screen flags, the players and their names, the settings and the popup.
// Online play, dialogs and ads read these fields; they change the chat and
// the screens through the requests below (and those of match_settings.h);
// `_init` itself (init.h) draws the screens.
//
// Two parts live in their own headers, and InitState derives from both so
// that every field keeps its name here: what the match reads of the shell
// (match_settings.h) and the match's seat table (match/seat_table.h).
#include <string>

#include "match/seat_table.h"
#include "shell/match_settings.h"

namespace ludo {

struct InitState : MatchSettings, SeatTable {
    // --- platform identity
    static inline std::string myAppName;
    static inline std::string appPlatform;
    static inline bool isPortrait = false;

    // --- online identities
    static inline std::string GCMyId;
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
    static inline std::string chatMessage;
    static inline std::string chatMessageOut;  // the chat box's text

    // --- popup
    static inline bool popupOkPressed = false;

    // --- launches
    static inline int launchCount = 0;
    static inline int lastlaunchCount = 0;

    // --- requests of online play and the ads
    // A chat line arrived: it shows in the bubble picture 1..4.
    // The chat bubbles' pictures by number (showChatMessage; 0: none).
    static constexpr int kBubbleRed = 1, kBubbleGreen = 2, kBubbleBlue = 3, kBubbleYellow = 4;
    // The bubble of a colour (0 red .. 3 green); red for anything else.
    static int chatBubbleOf(int colour) {
        static constexpr int bubbles[4] = {kBubbleRed, kBubbleBlue, kBubbleYellow, kBubbleGreen};
        return colour >= 0 && colour < 4 ? bubbles[colour] : kBubbleRed;
    }
    static void showChatLine(const std::string& line, int bubble) {
        chatMessage = line;
        showChatMessage = bubble;
    }
    // The chat of an online match opens or closes.
    static void enableChat(bool on) { chatEnable = on; }
    // A new online match opens its chat with nothing of an earlier match:
    // no bubble (it would hide the CHAT button) and the box closed.
    static void openChatForNewMatch() {
        chatEnable = true;
        showInputChat = false;
        showChatMessage = 0;
        chatMessage.clear();
    }
    // An outside screen (a full-screen ad) is up or gone.
    static void setExternalGuiUp(bool up) { showExternalGUI = up; }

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

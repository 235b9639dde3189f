#pragma once
// What online play and the ads see of the shell: the match's settings and
// seats that the shell holds (match_settings.h, seat_table.h), this player's
// online id, the chat line on screen, and the few requests below that change
// the chat and the screens. The shell's class-wide state (InitState,
// init_state.h) derives from this struct, so every name stays the same there
// and in the driver; online play and the ads include this header and nothing
// else of the shell.
#include <string>

#include "match/match_settings.h"
#include "match/seat_table.h"

namespace ludo {

struct ShellRequests : MatchSettings, SeatTable {
    static inline std::string GCMyId;       // the platform's id of this player
    static inline std::string chatMessage;  // the chat line in the bubble

    // --- requests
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
};

}  // namespace ludo

#pragma once
// Matches played to their end through the driver for the results and
// statistics scenarios: a short set-up whose moves the tests know.
#include "tests/qa/player.h"

namespace qa {

inline const char* kWords[] = {"red", "blue", "yellow", "green"};
inline const char* kChipWords[] = {"Red", "Blue", "Yellow", "Green"};

// Plays until the standings are up: throws for the humans (the roll button
// against the computer, the die in local play), moves the colour's chip 4
// (the only one left on the board in these set-ups) and closes every
// finisher's message.
inline void playUntilResults(Player& g) {
    for (int i = 0; i < 200; ++i) {
        json s = g.state();
        if (s["results"]["open"] == true) return;
        if (s["popup"]["open"] == true) {
            g.p.ok("wait 0.5");
            g.press("Ok");
            g.until("popup.open == false", 3);
            continue;
        }
        bool human = s["playMode"] == 2 || s["playerTurn"] == s["myColorId"];
        std::string chip = std::string(kChipWords[s["playerTurn"].get<int>()]) + "4";
        if (human && s["gameStatus"] == 101 && s["gameOver"] == false) {
            if (s["playMode"] == 2) g.p.ok("touch d6-0");
            else g.press("ROLLDICE");
        } else if (human && s["gameStatus"] == 95) {
            g.p.ok("touch " + chip);
            g.p.ok("frames 1");
            g.p.ok("touch " + chip);
        }
        g.p.ok("frames 10");
    }
    FAIL() << "the standings never came up";
}

inline void place(Player& g, int colour, int last) {
    for (int k = 0; k < 3; ++k) g.p.ok("set brikkePos." + std::to_string(colour * 4 + k) + " 45");
    g.p.ok("set brikkePos." + std::to_string(colour * 4 + 3) + " " + std::to_string(last));
}

// Main menu -> a local match of that many colours, red, blue, ... chosen in
// that order, in state 101.
inline void startLocal(Player& g, int players) {
    g.press("PLAY");
    ASSERT_TRUE(g.until("gameStatus == 2"));
    g.press("PLAYLOCAL");
    g.press("Players" + std::to_string(players));
    g.press("OK");
    for (int c = 0; c < players; ++c) {
        g.p.ok("frames 2");
        g.p.ok("touch " + std::string(kChipWords[c]));
    }
    ASSERT_TRUE(g.until("gameStatus == 101", 3));
}

// Local play of 2, 3 or 4 colours, red first to choose. The set-up: blue
// throws first; its last chip stands on 34, red's on its own square 10
// (blue's 40, where blue lands with a six), the others' on 40. The die
// shows 6, then 5s: blue captures red's chip with the six, throws again and
// finishes with a 5; yellow and green (when they play) finish with one 5
// each in the order of play; red, with its chip back in the yard, comes
// last without a throw.
inline void setUpCaptureAndFinish(Player& g, int players) {
    place(g, 0, 10);
    place(g, 1, 34);
    for (int c = 2; c < players; ++c) place(g, c, 40);
    g.p.ok("set playerTurn 1");
    g.p.ok("die 6 5 5 5 5 5");
}

}  // namespace qa

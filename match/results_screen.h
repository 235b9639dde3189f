#pragma once
// The results screen: once a match is decided and its last finisher's
// message closed, the standings take the place of the board's bottom bar.
// Every colour that played is listed by place with its name (the player's
// own marked, LudoGameLogic::shownName), its throws, sixes, captures and
// chips lost, and the match's length below; "PLAY_AGAIN" starts the same
// match again at once (against the computer and between local players),
// "MAIN_MENU" leaves as the pause screen's MAIN_MENU does, its save
// question included. Online "PLAY_AGAIN" offers a rematch to the same
// opponent through the room (both must accept; an offer unanswered for 30 s,
// or the other leaving, ends in the main menu); a row above the buttons says
// "REMATCH_WAITING" once this player asked, "REMATCH_OFFERED" once the other
// did, and keeps "CHAT", as the bottom bar had it.
//
// Drawn by the match screen in its GUI pass; texts are keys of sheet "LUDO"
// ("MAIN_MENU" of "INIT"). Sizes are GUI units (W, H and u as the match
// screen's). In a portrait screen the colours stand one below the other; where
// the screen is too low for that (landscape), in two columns.
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "match/match_online.h"

namespace ludo {

class LudoGameLogic;

struct ResultsLayout {
    eng::Rect panel, title;
    std::vector<eng::Rect> rows;  // one per colour that played, by place
    eng::Rect length, playAgain, mainMenu;
    eng::Rect status, chat;  // online: the rematch's state and CHAT, a row above the buttons
};

class ResultsScreen {
public:
    // Whether the standings are on screen now.
    static bool shown(const LudoGameLogic& game);
    // Where everything goes for that many colours (the play again (or chat)
    // button left out when `twoButtons` is false: the main menu button takes
    // the whole row).
    static ResultsLayout layout(const ScreenArea& area, int colours, bool twoButtons, bool onlineRow = false);
    static void draw(LudoGameLogic& game, const ScreenArea& area);
    // Pictures are loaded again in a fresh run.
    static void resetState();
    // "m:ss", or "h:mm:ss" from an hour on.
    static std::string lengthText(double seconds);
};

}  // namespace ludo

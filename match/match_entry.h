#pragma once
// The match's entry points for the shell's menus and yes-routines: the shell
// includes this header and nothing else of the match.
#include <string>

namespace ludo {

// The popup's yes-routines "LudoSaveGame" / "LudoLoadGame": store the match
// left on the board / restore the stored one (LudoGameLogic::saveGame and
// loadGame, keys in saved_match.h).
void saveMatch();
void loadMatch();
// The players menu's BACK: the colour choice closes and the match screen
// shows its mode choice again.
void backFromPlayersMenu();
// A chat line typed in the shell's chat box, handed to online play.
void handOverChat(const std::string& line);
// The board picture chosen in the settings (BoardControl::activeBoard).
int activeBoard();

}  // namespace ludo

#pragma once
// The saved match in the preferences store: plain integers under fixed keys.
//   "LudoSaveGame"                  1: a stored match waits to be offered
//   "LudoBrikke0".."LudoBrikke15"   chip positions (0..45)
//   "GCPlayerStatus0".."3"          seat statuses (0..2)
//   "LudoPlayerTurn"                colour in turn (0..3)
//   "PlayMode"                      1 or 2 (online matches are never stored)
//   "LudoPlayers"                   colours taking part (1..4)
//   "PlayersCompleted"              colours already home (0..4)
//   "MyColorID"                     the human's colour (0..3)
// A missing key reads as 0. The operations are LudoGameLogic's preSaveGame,
// saveGame and loadGame (ludo_game_logic.h).
#include <string>

#include "match/match_states.h"
#include "match/rules/board.h"

namespace ludo {

constexpr const char* kSaveGameKey = "LudoSaveGame";

std::string chipKey(int chip);      // "LudoBrikke" + chip
std::string statusKey(int colour);  // "GCPlayerStatus" + colour

struct SavedMatch {
    Positions brikkePos{};
    int GCPlayerStatus[4] = {0, 0, 0, 0};
    int playerTurn = 0;
    int playMode = kModeNone;
    int players = 0;
    int playersCompleted = 0;
    int myColorId = 0;
};

// Reads every key of the stored match (missing keys read as 0).
SavedMatch readSavedMatch();
// Empty when the stored values describe a match that can go on: every value
// in the range a match writes and the values agreeing with one another
// (savedMatchInconsistency); otherwise what is wrong.
std::string savedMatchFault(const SavedMatch& m);
// For values already in range: empty when the mode is 1 or 2, the seated and
// finished colours match "LudoPlayers" and "PlayersCompleted", the match is
// not over, the colour in turn is playing and, against the computer, the
// human's colour takes part, and no two colours share a track square
// except where one of them stands on its own start square.
std::string savedMatchInconsistency(const SavedMatch& m);
// Empty unless chips of two colours stand on one global track square that
// is not the start square of a chip standing on it (what play never leaves).
std::string sharedSquareFault(const Positions& brikkePos);

}  // namespace ludo

#pragma once
// The saved match in the preferences store: plain integers under fixed keys.
//   "LudoSaveGame"                  1: a stored match waits to be offered
//   "LudoBrikke0".."LudoBrikke15"   chip positions (0..45)
//   "GCPlayerStatus0".."3"          seat statuses (0..2)
//   "LudoPlayerTurn"                colour in turn (0..3)
//   "PlayMode"                      0..2 (online matches are never stored)
//   "LudoPlayers"                   colours taking part (1..4)
//   "PlayersCompleted"              colours already home (0..4)
//   "MyColorID"                     the human's colour (0..3)
// A missing key reads as 0. The operations are LudoGameLogic's preSaveGame,
// saveGame and loadGame (ludo_game_logic.h).
#include <string>

#include "match/rules/board.h"

namespace ludo {

constexpr const char* kSaveGameKey = "LudoSaveGame";

std::string chipKey(int chip);       // "LudoBrikke" + chip
std::string statusKey(int colour);   // "GCPlayerStatus" + colour

struct SavedMatch {
    Positions brikkePos{};
    int GCPlayerStatus[4] = {0, 0, 0, 0};
    int playerTurn = 0;
    int playMode = 0;
    int players = 0;
    int playersCompleted = 0;
    int myColorId = 0;
};

// Reads every key of the stored match (missing keys read as 0).
SavedMatch readSavedMatch();
// Empty when every value lies in the ranges a match writes; otherwise what is wrong.
std::string savedMatchFault(const SavedMatch& m);

}  // namespace ludo

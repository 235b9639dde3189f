/*
 * Forwards the shell's calls to class-wide match state, so none of them needs a live
 * LudoGameLogic.
 */
#include "match/match_entry.h"

#include "engine/core/object.h"
#include "match/board_control.h"
#include "match/ludo_game_logic.h"

namespace ludo {

void saveMatch() { LudoGameLogic::saveGame(); }
void loadMatch() { LudoGameLogic::loadGame(); }

void backFromPlayersMenu() {
    // Without an instance the colour camera, if set, is switched off directly.
    if (LudoGameLogic* g = LudoGameLogic::instance()) g->setColourRig(false);
    else if (LudoGameLogic::colorCam) LudoGameLogic::colorCam->setActive(false);
    LudoGameLogic::gameStatus = kStateModeChoice;
}

void handOverChat(const std::string& line) { LudoGameLogic::chatMessageOut = line; }

int activeBoard() { return BoardControl::activeBoard; }

}  // namespace ludo

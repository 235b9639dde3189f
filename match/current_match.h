#pragma once
// The one copy of the state of the match on the board: a MatchState (the
// rules' plain data, match/rules/match_state.h).
//
// Nothing else holds these values. The names the rest of the game and the
// automation driver use are references into it:
//   LudoGameLogic::brikkePos, canMove, brikkeSelected, playerTurn,
//   playersCompleted (class-wide) and chipsHome, takeChip, playerThrows,
//   gameOver (per component, ludo_game_logic.h);
//   SeatTable::GCPlayerStatus and players (seat_table.h; through InitState
//   the shell's names too).
// The turn cycle hands CurrentMatch::state to the rules as it is.
#include "match/rules/match_state.h"

namespace ludo {

struct CurrentMatch {
    // A fresh run: empty yards, nobody seated, one player in the players menu.
    static constexpr MatchState initial() {
        MatchState s;
        s.players = 1;
        return s;
    }
    static inline MatchState state = initial();
};

}  // namespace ludo

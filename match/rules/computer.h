#pragma once
// The computer opponent's choice of a chip, once per throw.
//
// Used by the turn cycle in state 95 on a computer's turn (play mode 1, the
// colour in turn is not the human's), after canMoveChips has filled
// `canMove`. The result goes into `brikkeSelected` and `takeChip`; the game
// then shows the chip for one second and applies the move. The choice is
// deterministic: the only chance in a computer's turn is the throw.
//
// Priorities, first match wins, chips looked at in order k = 0..3:
//   1 leave the yard   (all levels, with a six: first movable yard chip)
//   2 capture          (medium, hard; easy only while a movable chip of its
//                       own stands on its start square) - every movable chip
//                       whose track target holds another colour's chip is
//                       tried, so the highest k of them moves
//   3 leave the start  (easy, medium: first movable chip at position 1)
//   4 advance          (medium, hard: most advanced movable chip off the
//                       yard; easy: least advanced movable chip; ties go to
//                       the lower k)
//   then step 1 once more; when still nothing, no move (state 101 and
//   nextPlayer without a move).
#include "match/rules/board_index.h"
#include "match/rules/match_state.h"

namespace ludo {

enum class ComputerStep { None, LeaveYard, Capture, LeaveStart, Advance };

struct ComputerChoice {
    int brikkeSelected = kNoChip;  // chosen chip, kNoChip when none may move
    int takeChip = kNoChip;        // chip on the landing square of the chosen move
    ComputerStep step = ComputerStep::None;
    bool hasMove() const { return brikkeSelected != kNoChip; }
};

// `AIDifficulty`: kEasy (1), kMedium (2), kHard (3); any other value plays
// as easy, the level a new match engine starts with. `canMove` is the
// result of movableChips for the same positions, colour and value.
ComputerChoice chooseComputerMove(const Positions& brikkePos, const CanMove& canMove, int playerTurn, int value,
                                  int AIDifficulty);
// The same choice from a throw's moves already worked out (throwMoves for
// the colour in turn and the value): what the simulation calls per throw.
ComputerChoice chooseComputerMove(const ThrowMoves& moves, int playerTurn, int value, int AIDifficulty);

}  // namespace ludo

#pragma once
// The rules' view of a match: the fields that the rules read and change.
//
// The game keeps the match on the board in one MatchState
// (match/current_match.h) and hands it to the rules as it is; the simulation
// and the tests use a MatchState of their own.
#include <array>

#include "match/rules/board.h"

namespace ludo {

using CanMove = std::array<int, kChipsPerColour>;  // chip index, or kCannotMove

// `GCPlayerStatus` values per colour.
constexpr int kNotInMatch = 0;
constexpr int kPlaying = 1;
constexpr int kFinished = 2;

// Computer levels (`AIDifficulty`).
constexpr int kEasy = 1;
constexpr int kMedium = 2;
constexpr int kHard = 3;

struct MatchState {
    Positions brikkePos{};  // chip positions, see board.h
    // For the colour in turn, chip k: its index when it may move with the
    // current throw, kCannotMove otherwise.
    CanMove canMove{kCannotMove, kCannotMove, kCannotMove, kCannotMove};
    std::array<int, kColours> GCPlayerStatus{};  // kNotInMatch / kPlaying / kFinished
    std::array<int, kColours> chipsHome{};       // chips at the goal, per colour
    int playerTurn = kRed;                       // colour in turn
    int brikkeSelected = kNoChip;                // chip of the pending move
    int takeChip = kNoChip;                      // chip the pending move captures
    // Extra throws granted in this turn (the three tries); 2 also marks that
    // a chip has just reached the goal, which uses the tries up.
    int playerThrows = 0;
    int playersCompleted = 0;  // colours that have brought all four chips home
    int players = 0;           // colours taking part (the shell's `players`)
    bool gameOver = false;     // one colour left unfinished: no more throws
};

}  // namespace ludo

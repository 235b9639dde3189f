#pragma once
// Move rules and turn passing of a match, as plain functions.
//
// One variant of the game: one die; a six leaves the yard; the count into the
// goal is exact; no chip lands on a chip of its own colour outside the goal;
// landing on another colour's chip sends it to the yard unless it stands on
// its own start square. A six earns another throw; a colour with every chip
// in the yard or the goal gets three tries.
//
// Where the turn cycle of the game component uses each function:
//   throw read (state 95) ........ canMoveChips; when it finds nothing,
//                                  noMoveEndsOnlineTurn (room play), then
//                                  state 101 and nextPlayer
//   touch on a chip (95/96) ...... checkTouchedChip
//   computer's turn (95) ......... chooseComputerMove (computer.h)
//   received move (online) ....... validateMove, before state 98
//   move applied (98) ............ applyMove, state 101, nextPlayer
//   every frame .................. countChipsHome
//   match start .................. seatsAgainstComputer, onlineColourOfSeat,
//                                  firstPlayingColour
//   saved match checked .......... matchDecided
//   online opponent left ......... winByWalkover, then checkWinner
//
// The functions that look at the board answer from its occupancy
// (board_index.h). Those taking a BoardIndex use one the caller keeps in step
// with `brikkePos` (the simulation does, move by move); the others build it
// from `brikkePos` on each call. Both give the same answers.
#include <string_view>

#include "match/rules/board.h"
#include "match/rules/board_index.h"
#include "match/rules/match_state.h"

namespace ludo {

// Localization sheet of every key the match shows.
constexpr std::string_view kMatchSheet = "LUDO";

// isThrow, isPosition and moveTarget (the position a move reaches) are in
// board.h, beside the position encoding.

// ---------------------------------------------------------------- moves

// Which of the colour's chips may move with the value (`canMoveChips`):
// entry k is chip playerTurn x 4 + k, or kCannotMove when
//   - it is in the yard and the value is not 6, or
//   - position + value passes the goal, or
//   - the target is not the goal and an own chip stands on it, or
//   - the target is a track square held by a chip standing on its own start
//     square (protected: it can be neither captured nor landed on).
CanMove movableChips(const Positions& brikkePos, int playerTurn, int value);
bool anyMovable(const CanMove& canMove);
bool isMovable(const CanMove& canMove, int chip);

// The other colour's chip standing on the track square that the chip's move
// lands on (first in index order), or kNoChip. Home column and goal targets
// never capture. Legality is not checked here.
int chipToCapture(const Positions& brikkePos, int chip, int value);

// Why a touched chip may not move; each has a popup key in sheet "LUDO".
enum class Refusal { None, AlreadyHome, ExactMoves, MustHave6, ChipAlready, SafePos };
// "ALREADYHOME", "EXACTMOVES", "MUSTHAVE6", "CHIPALREADY", "SAFEPOS"; "" for None.
std::string_view refusalKey(Refusal refusal);

struct ChipCheck {
    enum class Verdict {
        Ignored,  // not a chip of the colour in turn (or no throw): no message
        Allowed,
        Refused,  // show refusalKey(refusal) by popup (effect 2)
    };
    Verdict verdict = Verdict::Ignored;
    Refusal refusal = Refusal::None;
    int target = 0;          // position the chip reaches, when allowed
    int takeChip = kNoChip;  // chip the move captures, when allowed

    bool allowed() const { return verdict == Verdict::Allowed; }
    std::string_view messageKey() const { return refusalKey(refusal); }
};

// The check of a chip a human has touched while a choice is awaited. Checks
// in order: past the goal ("ALREADYHOME" when already there, else
// "EXACTMOVES"); a yard chip needs a six ("MUSTHAVE6"); on the track an own
// chip on the target refuses ("CHIPALREADY"), another colour's chip there is
// captured unless it stands on its own start square ("SAFEPOS"); in the home
// column an own chip on the target refuses ("CHIPALREADY"); the goal is
// always free. Agrees with movableChips on every position.
ChipCheck checkTouchedChip(const Positions& brikkePos, int playerTurn, int chip, int value);

// A move received from another device, checked by the same rules before it
// is applied: the value must be a throw, the chip one of the colour in turn,
// the move allowed, and the announced capture the one the rules find.
enum class MoveFault { None, NotAThrow, NoSuchChip, NotInTurn, Refused, WrongCapture };
struct MoveValidation {
    MoveFault fault = MoveFault::None;
    ChipCheck check;  // the rules' own verdict, target and capture
    bool ok() const { return fault == MoveFault::None; }
};
MoveValidation validateMove(const Positions& brikkePos, int playerTurn, int chip, int value, int takeChip);

// ---------------------------------------------------------------- turn

// Fills state.canMove for state.playerTurn; true when some chip may move.
// When none may, the throw ends: the caller sets state 101 and calls
// nextPlayer with the same value.
bool canMoveChips(MatchState& state, int value);
bool canMoveChips(MatchState& state, const BoardIndex& index, int value);

// Room play only: whether a throw that moves nothing also ends the local
// turn on the other devices (`multiplayerTurnOver`): the value is not 6 and
// either a chip is out on the board (neither in the yard nor in the goal) or
// the tries are used up -- the same count that gives nextPlayer's three tries.
bool noMoveEndsOnlineTurn(const MatchState& state, int value);

// Applies the decided move (`brikkeSelected`, state 98): a yard chip goes to
// 1, any other chip on by the value; a chip reaching the goal sets
// `playerThrows` to 2; `brikkeSelected` is cleared; `takeChip`, if any, goes
// to the yard and is cleared. A selection that is not a chip, or a move that
// would pass the goal, changes no position (applied = false) but still
// clears both; so does a value that is not a throw (1..6). The move uses the
// real thrown value. The caller then sets state 101 and calls nextPlayer (with
// value 0 for a move that came from another device).
struct AppliedMove {
    bool applied = false;
    int chip = kNoChip;
    int from = 0;
    int to = 0;
    int captured = kNoChip;
    bool reachedGoal = false;
};
AppliedMove applyMove(MatchState& state, int value);
// The same, keeping `index` in step with the positions it changes.
AppliedMove applyMove(MatchState& state, BoardIndex& index, int value);

// A colour that has just brought its fourth chip home (`checkWinner`).
struct Finisher {
    int colour = -1;         // -1: nobody finished
    int place = 0;           // `playersCompleted` after it: 1 for the winner
    bool endsMatch = false;  // `gameOver` was set: at most one colour left
    bool finished() const { return colour >= 0; }
};

// Whether a match of `players` colours is decided once `playersCompleted`
// of them are home: at most one colour is left unfinished (a match of one
// colour is decided when that colour is home).
bool matchDecided(int players, int playersCompleted);

// `checkWinner` for the colour in turn: when all four of its chips are in the
// goal and it was not counted before, it becomes finished
// (`GCPlayerStatus` 2) and `playersCompleted` grows. When the match is then
// decided (matchDecided) and being played, `gameOver` is set.
// The caller builds the message ("CONGRAT"/"YOUWON"/"WINS" for place 1,
// "POSITION" + place after) and requests the interstitial 3 s after the end.
Finisher checkWinner(MatchState& state, bool gameIsPlaying = true);
Finisher checkWinner(MatchState& state, const BoardIndex& index, bool gameIsPlaying = true);

enum class TurnOutcome {
    Stopped,   // the match is over: nothing passes, nobody throws
    TryAgain,  // no chip out: another of the three tries (`playerThrows` grew)
    SixAgain,  // a six: the same colour throws again
    Passed,    // the turn passes to the next playing colour
};
struct TurnPass {
    TurnOutcome outcome = TurnOutcome::Stopped;
    int colour = 0;     // the colour that had thrown
    Finisher finisher;  // set when this move finished the colour
    bool throwsAgain() const { return outcome == TurnOutcome::TryAgain || outcome == TurnOutcome::SixAgain; }
};

// `nextPlayer` for the colour in turn after a throw of `value` (0: no throw
// of its own, as for a move applied from another device). Runs checkWinner
// first; if the match is over, stops. A colour with every chip in the yard or
// goal that is still playing gets up to three tries (`playerThrows` 0, 1, 2;
// value 0 earns none); otherwise a six earns another throw to a colour still
// playing, and any other value passes the turn to the next colour whose
// status is playing; `playerThrows` then becomes 0. With
// passTurnLocally = false (room play) a passing turn leaves `playerTurn` as
// it is: the command channel hands it over. The caller then starts the
// turn's timers and moves the turn marker.
TurnPass nextPlayer(MatchState& state, int value, bool passTurnLocally = true, bool gameIsPlaying = true);
TurnPass nextPlayer(MatchState& state, const BoardIndex& index, int value, bool passTurnLocally = true,
                    bool gameIsPlaying = true);

// The colour after `colour` (after 3 comes 0), then on past every colour
// whose status is not playing, at most four more steps.
int nextPlayingColour(const std::array<int, kColours>& GCPlayerStatus, int colour);
// From `colour` on (itself included), the first colour still playing; when
// none plays, `colour` itself.
int firstPlayingColour(const std::array<int, kColours>& GCPlayerStatus, int colour);

// Chips of a colour in the goal; chips in the yard or the goal.
int chipsInGoal(const Positions& brikkePos, int colour);
int chipsInYardOrGoal(const Positions& brikkePos, int colour);
// Recounts state.chipsHome for every colour.
void countChipsHome(MatchState& state);

// A colour whose every opponent has left an unfinished online match wins it
// by walkover: its chips go to the goal and the turn is its own, so that the
// checkWinner that follows ranks it first.
void winByWalkover(MatchState& state, int colour);

// ---------------------------------------------------------------- set-up

// Playing colours against the computer: `players` consecutive colours
// starting at myColorId + 1 - players when that is positive, otherwise at 0;
// the human's colour is always among them. Status 1 for them, 0 otherwise.
std::array<int, kColours> seatsAgainstComputer(int players, int myColorId);

// The colour that online seat `seat` (0..3, in the room's order) plays in a
// match of `players`: two players play blue and green (seat 0 blue, seat 1
// green); otherwise seat k plays colour k.
int onlineColourOfSeat(int players, int seat);
// The seat statuses of an online match of `players` colours: the colours of
// seats 0 .. players - 1 are playing, the others not in the match.
std::array<int, kColours> onlineSeats(int players);

}  // namespace ludo

/*
 * Decides which chips may move on a throw, applies the chosen move and passes the turn, as
 * functions over positions and one MatchState. For a touched chip, the chips on its target square
 * are looked up as a mask, which the moving colour's own masks sort into blockers and foes to
 * capture. A turn runs in a fixed order: canMoveChips, then brikkeSelected and takeChip are set,
 * then applyMove, then nextPlayer, which calls checkWinner itself. playerThrows links the last
 * steps: applyMove may set it, and nextPlayer reads, raises or resets it.
 */
#include "match/rules/rules.h"

#include <cstdint>

namespace ludo {
namespace {

ChipCheck refused(Refusal why) {
    ChipCheck r;
    r.verdict = ChipCheck::Verdict::Refused;
    r.refusal = why;
    return r;
}

// Spreads the bit mask into chip indices, bit k standing for chip k of the colour. With colour 2
// and mask 0101 the entries are 8, kCannotMove, 10, kCannotMove.
CanMove canMoveOf(const ThrowMoves& moves, int colour) {
    CanMove canMove{kCannotMove, kCannotMove, kCannotMove, kCannotMove};
    for (int k = 0; k < kChipsPerColour; ++k)
        if ((moves.movable >> k) & 1u) canMove[k] = chipIndex(colour, k);
    return canMove;
}

}  // namespace

CanMove movableChips(const Positions& brikkePos, int playerTurn, int value) {
    if (!isColour(playerTurn)) return CanMove{kCannotMove, kCannotMove, kCannotMove, kCannotMove};
    BoardIndex index(brikkePos);
    return canMoveOf(throwMoves(brikkePos, index, playerTurn, value), playerTurn);
}

bool anyMovable(const CanMove& canMove) {
    for (int entry : canMove)
        if (entry != kCannotMove) return true;
    return false;
}

bool isMovable(const CanMove& canMove, int chip) {
    if (!isChipIndex(chip)) return false;
    for (int entry : canMove)
        if (entry == chip) return true;
    return false;
}

int chipToCapture(const Positions& brikkePos, int chip, int value) {
    if (!isChipIndex(chip)) return kNoChip;
    int colour = colourOf(chip);
    Landing l = landingAt(colour, moveTarget(brikkePos[chip], value));
    // Keeps only the chips on the target square that this colour may capture. The lowest set bit
    // is the lowest chip index; the zero test must come first because __builtin_ctz(0) is
    // undefined.
    auto foes = static_cast<ChipMask>(BoardIndex(brikkePos).at(l.slot) & l.foes);
    return foes ? __builtin_ctz(foes) : kNoChip;
}

std::string_view refusalKey(Refusal refusal) {
    switch (refusal) {
        case Refusal::AlreadyHome: return "ALREADYHOME";
        case Refusal::ExactMoves: return "EXACTMOVES";
        case Refusal::MustHave6: return "MUSTHAVE6";
        case Refusal::ChipAlready: return "CHIPALREADY";
        case Refusal::SafePos: return "SAFEPOS";
        case Refusal::None: break;
    }
    return "";
}

ChipCheck checkTouchedChip(const Positions& brikkePos, int playerTurn, int chip, int value) {
    ChipCheck result;  // Ignored, takeChip none
    if (!isChipIndex(chip) || colourOf(chip) != playerTurn || !isThrow(value)) return result;
    int position = brikkePos[chip];
    if (!isPosition(position)) return result;

    // This test comes first so that a chip already home gets its own message: a throw is at least
    // 1, so from kGoal the sum is past the goal for every value. Past this line the goal can only
    // be reached by an exact count.
    if (position + value > kGoal) return refused(position == kGoal ? Refusal::AlreadyHome : Refusal::ExactMoves);
    if (position == kYard && value != 6) return refused(Refusal::MustHave6);
    int target = moveTarget(position, value);

    // An own chip or a guarded one anywhere on the square refuses, whatever
    // else stands there; the first of them in index order gives the reason.
    Landing l = landingAt(playerTurn, target);
    ChipMask there = BoardIndex(brikkePos).at(l.slot);
    // Blockers are tested before foes, so a refused move never reports a capture: refused() builds
    // a fresh result whose takeChip is kNoChip.
    if (auto blockers = static_cast<ChipMask>(there & l.blocks))
        return refused(colourOf(__builtin_ctz(blockers)) == playerTurn ? Refusal::ChipAlready : Refusal::SafePos);
    if (auto foes = static_cast<ChipMask>(there & l.foes)) result.takeChip = __builtin_ctz(foes);
    result.verdict = ChipCheck::Verdict::Allowed;
    result.target = target;
    return result;
}

MoveValidation validateMove(const Positions& brikkePos, int playerTurn, int chip, int value, int takeChip) {
    MoveValidation v;
    if (!isThrow(value)) v.fault = MoveFault::NotAThrow;
    else if (!isChipIndex(chip)) v.fault = MoveFault::NoSuchChip;
    else if (colourOf(chip) != playerTurn) v.fault = MoveFault::NotInTurn;
    // Stops before the board check, which would answer Ignored for all three of these faults and
    // lose the reason. The returned check then keeps its defaults.
    if (!v.ok()) return v;
    v.check = checkTouchedChip(brikkePos, playerTurn, chip, value);
    if (!v.check.allowed()) v.fault = MoveFault::Refused;
    else if (v.check.takeChip != takeChip) v.fault = MoveFault::WrongCapture;
    return v;
}

bool canMoveChips(MatchState& state, int value) { return canMoveChips(state, BoardIndex(state.brikkePos), value); }

bool canMoveChips(MatchState& state, const BoardIndex& index, int value) {
    // Cleared before the colour test, so an invalid playerTurn leaves no entries from an earlier
    // throw.
    state.canMove = CanMove{kCannotMove, kCannotMove, kCannotMove, kCannotMove};
    if (!isColour(state.playerTurn)) return false;
    ThrowMoves moves = throwMoves(state.brikkePos, index, state.playerTurn, value);
    state.canMove = canMoveOf(moves, state.playerTurn);
    return moves.movable != 0;
}

bool noMoveEndsOnlineTurn(const MatchState& state, int value) {
    // Must be asked before nextPlayer, which changes playerThrows. With all four chips in the yard
    // and a throw of 3, a count of 0 or 1 gives false and 2 gives true, just where nextPlayer
    // stops granting tries.
    if (value == 6 || !isColour(state.playerTurn)) return false;
    // The same count as the three tries of nextPlayer: a colour whose chips
    // are all in the yard or the goal keeps its turn for the tries it has left.
    return chipsInYardOrGoal(state.brikkePos, state.playerTurn) < kChipsPerColour || state.playerThrows > 1;
}

AppliedMove applyMove(MatchState& state, int value) {
    BoardIndex index(state.brikkePos);
    return applyMove(state, index, value);
}

AppliedMove applyMove(MatchState& state, BoardIndex& index, int value) {
    AppliedMove move;
    int chip = state.brikkeSelected;
    int take = state.takeChip;
    // The pending move is copied and cleared before any check, so a rejected one cannot be applied
    // again by a later call.
    state.brikkeSelected = kNoChip;
    state.takeChip = kNoChip;
    if (!isChipIndex(chip) || !isThrow(value)) return move;
    int from = state.brikkePos[chip];
    int to = moveTarget(from, value);
    if (!isPosition(from) || to > kGoal || to < kStartSquare) return move;

    state.brikkePos[chip] = to;
    // The index has to follow every position written here, because nextPlayer asks the index, not
    // brikkePos, whether the colour's chips are home.
    index.move(chip, from, to);
    move.applied = true;
    move.chip = chip;
    move.from = from;
    move.to = to;
    if (to == kGoal) {
        // Fails the "playerThrows <= 1" test in nextPlayer. Otherwise a chip brought home with a 3
        // while the other three stand in the yard would earn a further try; now the turn passes.
        state.playerThrows = 2;
        move.reachedGoal = true;
    }
    if (isChipIndex(take)) {
        // The old position of the captured chip is read here, so this must run before the next
        // line overwrites it.
        index.move(take, state.brikkePos[take], kYard);
        state.brikkePos[take] = kYard;
        move.captured = take;
    }
    return move;
}

bool matchDecided(int players, int playersCompleted) {
    // ">=": a match of one colour also ends when that colour is home.
    return playersCompleted >= 1 && playersCompleted + 1 >= players;
}

void winByWalkover(MatchState& state, int colour) {
    if (!isColour(colour)) return;
    state.playerTurn = colour;
    // GCPlayerStatus is left alone, since checkWinner ranks only a colour not yet marked finished.
    // The positions are written directly, so a BoardIndex built earlier no longer matches them.
    for (int k = 0; k < kChipsPerColour; ++k) state.brikkePos[chipIndex(colour, k)] = kGoal;
}

Finisher checkWinner(MatchState& state, bool gameIsPlaying) {
    return checkWinner(state, BoardIndex(state.brikkePos), gameIsPlaying);
}

Finisher checkWinner(MatchState& state, const BoardIndex& index, bool gameIsPlaying) {
    Finisher f;
    int c = state.playerTurn;
    if (!isColour(c) || !index.allInGoal(c)) return f;
    // A colour is ranked once, however often its turn is looked at again.
    if (state.GCPlayerStatus[c] == kFinished) return f;
    state.GCPlayerStatus[c] = kFinished;
    ++state.playersCompleted;
    f.colour = c;
    f.place = state.playersCompleted;
    // The status, the count and the place are recorded even when gameIsPlaying is false; only the
    // end of the match depends on it.
    if (matchDecided(state.players, state.playersCompleted) && gameIsPlaying) {
        state.gameOver = true;
        f.endsMatch = true;
    }
    return f;
}

TurnPass nextPlayer(MatchState& state, int value, bool passTurnLocally, bool gameIsPlaying) {
    return nextPlayer(state, BoardIndex(state.brikkePos), value, passTurnLocally, gameIsPlaying);
}

TurnPass nextPlayer(MatchState& state, const BoardIndex& index, int value, bool passTurnLocally, bool gameIsPlaying) {
    TurnPass pass;
    pass.colour = state.playerTurn;
    if (state.gameOver || !isColour(state.playerTurn)) return pass;
    pass.finisher = checkWinner(state, index, gameIsPlaying);
    if (state.gameOver) return pass;

    int c = state.playerTurn;
    // Read after checkWinner, so a colour that has just finished no longer counts as playing: it
    // gets no try, and even its six passes the turn.
    bool playing = state.GCPlayerStatus[c] == kPlaying;
    // Starting from 0, two fruitless throws raise playerThrows to 1 and 2 and return TryAgain; the
    // third falls through and passes the turn.
    if (index.allInYardOrGoal(c) && state.playerThrows <= 1 && value != 0 && playing) {
        ++state.playerThrows;
        pass.outcome = TurnOutcome::TryAgain;
        return pass;
    }
    if (value != 6 || !playing) {
        if (passTurnLocally) state.playerTurn = nextPlayingColour(state.GCPlayerStatus, c);
        pass.outcome = TurnOutcome::Passed;
    } else {
        pass.outcome = TurnOutcome::SixAgain;
    }
    // Reached for a six as well as for a passed turn, so the next throw starts with a full set of
    // tries. TryAgain returns earlier and keeps its count.
    state.playerThrows = 0;
    return pass;
}

int nextPlayingColour(const std::array<int, kColours>& GCPlayerStatus, int colour) {
    // The search ends on the colour it left, so a lone playing colour gets the turn back: from 2
    // it looks at 3, 0, 1 and then 2.
    int next = (colour + 1) % kColours;
    return firstPlayingColour(GCPlayerStatus, next);
}

int firstPlayingColour(const std::array<int, kColours>& GCPlayerStatus, int colour) {
    if (!isColour(colour)) colour = kRed;
    int c = colour;
    for (int step = 0; step < kColours; ++step) {
        if (GCPlayerStatus[c] == kPlaying) return c;
        c = (c + 1) % kColours;
    }
    return colour;
}

int chipsInGoal(const Positions& brikkePos, int colour) {
    int n = 0;
    for (int k = 0; k < kChipsPerColour; ++k)
        if (brikkePos[chipIndex(colour, k)] == kGoal) ++n;
    return n;
}

int chipsInYardOrGoal(const Positions& brikkePos, int colour) {
    int n = 0;
    for (int k = 0; k < kChipsPerColour; ++k) {
        int p = brikkePos[chipIndex(colour, k)];
        if (p == kYard || p == kGoal) ++n;
    }
    return n;
}

// Counted afresh from the positions, so it is also right after winByWalkover, which sets them
// without applyMove.
void countChipsHome(MatchState& state) {
    for (int c = 0; c < kColours; ++c) state.chipsHome[c] = chipsInGoal(state.brikkePos, c);
}

std::array<int, kColours> seatsAgainstComputer(int players, int myColorId) {
    std::array<int, kColours> status{};
    if (players < 1 || !isColour(myColorId)) return status;
    if (players > kColours) players = kColours;
    // Seats the human last when there is room below: colour 3 with 2 players starts at 2 and seats
    // 2 and 3. Colour 0 with 3 players gives -2, raised to 0, and seats 0, 1 and 2. The end is at
    // most kColours in both cases.
    int start = myColorId + 1 - players;
    if (start < 0) start = 0;
    for (int c = start; c < start + players; ++c) status[c] = kPlaying;
    return status;
}

int onlineColourOfSeat(int players, int seat) {
    if (players == 2 && (seat == 0 || seat == 1)) return seat == 0 ? kBlue : kGreen;
    return seat;
}

std::array<int, kColours> onlineSeats(int players) {
    std::array<int, kColours> status{};
    // The second bound keeps the seat a valid index into status when players is larger than
    // kColours.
    for (int seat = 0; seat < players && seat < kColours; ++seat) status[onlineColourOfSeat(players, seat)] = kPlaying;
    return status;
}

}  // namespace ludo

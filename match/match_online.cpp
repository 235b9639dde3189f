// The operations through which online play changes the match (match_online.h).
#include "match/match_online.h"

#include <cstdio>

#include "engine/core/time.h"
#include "match/dice_control.h"
#include "match/ludo_game_logic.h"
#include "match/seat_table.h"

namespace ludo {
namespace {
using G = LudoGameLogic;
}  // namespace

std::string moveTextOf(int value, int chip, int capture) {
    char buf[16];
    // The remainders keep non-negative input to five digits, and 99 for no capture passes
    // unchanged: value 3, chip 12, capture 4 gives "31204".
    std::snprintf(buf, sizeof buf, "%d%02d%02d", value % 10, chip % 100, capture % 100);
    return buf;
}

void installMatchOnline(MatchOnline* online) { G::online = online; }

void matchmakerMatchFound() { G::gameStatus = kStateMatchmakerStart; }

void onlineMatchStarts() { G::gameStatus = kStateStarting; }

void rematchStarts(LudoGameLogic& g) {
    G::playersCompleted = 0;
    g.chipsHome.fill(0);
    g.gameOver = false;
    g.startWaitTimer = 0;
    clearThrow();
    onlineMatchStarts();
}

void matchmakerFirstSeatArrived() {
    // Takes off the added 4, so 6 becomes seat 2; a second call for the same arrival would
    // subtract again.
    SeatTable::GCcurPlayer -= 4;
    onlineMatchStarts();
}

void seatOnlinePlayer(int colour, const std::string& id, const std::string& alias) {
    // The colour indexes both seat arrays, so one outside 0 to kColours - 1 is ignored.
    if (colour < 0 || colour >= kColours) return;
    SeatTable::GCPlayerIds[colour] = id;
    SeatTable::GCPlayerAlias[colour] = alias;
}

void setOnlinePlayers(int players) { SeatTable::players = players; }

void roomRequested() {
    for (int& p : G::brikkePos) p = kYard;
    G::gameStatus = kStateRoomWaiting;
}

void giveTurnTo(int colour) { G::playerTurn = colour; }

// Only the first die is zeroed; with one die in play MatchScreen::valueLabel then returns no text.
void clearThrow() { diceControl::diceNum[0] = 0; }

void computerTakesTurn(LudoGameLogic& g, int level) {
    g.AIDifficulty = level;
    // The thrown value stays in diceNum; only the choice of chip is dropped.
    if (G::gameStatus == kStateChipChosen) G::gameStatus = kStateThrowKnown;
}

// The timer holds a moment on the real-time clock, not a remaining duration.
void remindIn(LudoGameLogic& g, double seconds) { g.startWaitTimer = eng::Time::realtimeSinceStartup + seconds; }

std::string takeChatOut() {
    std::string line;
    // The swap empties the shared line, so a second call returns "" until handOverChat stores
    // another.
    line.swap(G::chatMessageOut);
    return line;
}

void celebrateWin(LudoGameLogic& g, const std::string& winText) {
    g.winTxt = winText;
    g.startRoutine(g.showWinner());
}

void takeBoard(LudoGameLogic& g, const std::vector<int>& positions, const std::vector<int>& status, int playerTurn,
               int playersCompleted) {
    // Extra entries are ignored, and a short vector leaves the remaining chips or seats as they
    // were.
    for (int i = 0; i < kChips && i < static_cast<int>(positions.size()); ++i) G::brikkePos[i] = positions[i];
    for (int c = 0; c < kColours && c < static_cast<int>(status.size()); ++c) SeatTable::GCPlayerStatus[c] = status[c];
    G::playerTurn = playerTurn;
    G::playersCompleted = playersCompleted;
    for (int& c : G::canMove) c = kCannotMove;
    g.playerThrows = 0;
    // Runs after playerTurn is set, because the marker follows the colour in turn.
    g.setFlashCircle();
}

}  // namespace ludo

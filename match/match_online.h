#pragma once
// The seam between the match engine and online play (matchmaker play,
// mode 3, and room play, mode 4).
//
// The turn cycle runs the same on every device; where an online match needs
// more, it calls the installed MatchOnline (LudoGameLogic::online). Without
// one (no online module, or a local match) every call does nothing and the
// answers are "no". The online module derives from this class and installs
// its instance (installMatchOnline).
//
// The other way round, online play reads the match's class-wide fields
// (gameStatus, playMode, playerTurn, brikkePos, ...) but changes the match
// only through the operations at the end of this header and the
// LudoGameLogic operations named in ludo_game_logic.h (applyReceivedMove,
// finishTurn, checkWinner, winByWalkover, disconnectAndExit, ...).
#include <string>
#include <vector>

namespace ludo {

class LudoGameLogic;

// The match screen's logical size and GUI scale (W, H and u of its pass).
struct ScreenArea {
    float W = 0, H = 0, u = 1;
};

class MatchOnline {
public:
    virtual ~MatchOnline() = default;

    // Per-frame update, right after the banner step: the outgoing chat and a
    // room that has emptied.
    virtual void afterBanner(LudoGameLogic&) {}
    // Per-frame update, right after the reminder step: the end of a decided
    // room match, the matchmaker start (state 9), received moves, turn
    // passes and turn orders, the lone player, incoming chat.
    virtual void afterReminder(LudoGameLogic&) {}
    // The colour this device's player plays in the running match; -1: none.
    virtual int localColour() const { return -1; }
    // Whether the local device may throw now (and gets the reminder).
    virtual bool localMayAct(const LudoGameLogic&) const { return false; }
    // Whether this device's computer plays the colour in turn now (room
    // play: a leaver's colour on the master's device, an idle player's turn
    // on its own): the turn cycle's computer steps throw and move for it.
    virtual bool computerPlaysTurn(const LudoGameLogic&) const { return false; }
    // The your-turn reminder has just been shown.
    virtual void reminderShown(LudoGameLogic&) {}
    // A local move was decided (selectMove): hand it to the other devices.
    // `moveText` is moveTextOf(value, chip, capture).
    virtual void handOverMove(LudoGameLogic&, const std::string& /*moveText*/) {}
    // Room play: the local turn is over (`multiplayerTurnOver`).
    virtual void turnOver(LudoGameLogic&) {}
    // The first colour to finish online: set winTxt and start showWinner, or
    // play sound 6 (the popup itself follows from the engine).
    virtual void firstFinisher(LudoGameLogic&, int /*colour*/) {}
    // startGame moved a two-player online match to blue and green: the
    // matchmaker's local seat moves with it.
    virtual void seatsMovedToBlueAndGreen(LudoGameLogic&) {}
    // The match has ended (endGame, before the play mode is cleared).
    virtual void matchEnded(LudoGameLogic&, int /*playMode*/) {}
    // Leaving or quitting a room match: the relay connection closes.
    virtual void closeConnection() {}

    // A rematch after a decided room match: this device's player asks for
    // one (the other device is told); once both have, the same players play
    // a new match in the same room. What the results screen shows of it:
    struct Rematch {
        bool possible = false;  // a decided room match with both players still in the room
        bool mine = false;      // this device's player asked
        bool theirs = false;    // the other player asked
    };
    virtual void wantRematch(LudoGameLogic&) {}
    virtual Rematch rematch(const LudoGameLogic&) const { return {}; }

    // The mode choice's ways into a room match (play mode 4, state 7): any
    // open room, or a room of one's own with a code for a friend.
    virtual void roomWanted(LudoGameLogic&, bool /*withFriend*/) {}
    // The match screen's GUI pass: the waiting screen of states 7 and 8
    // (the screen's BACK button stays the match screen's), and what room
    // play shows over a running match (state above 10).
    virtual void drawRoomScreen(LudoGameLogic&, const ScreenArea&) {}
    virtual void drawMatchOverlay(LudoGameLogic&, const ScreenArea&) {}
};

// ---- What online play may change in the match (match_online.cpp)

// Installs the online side (not owned); null: none.
void installMatchOnline(MatchOnline* online);

// Matchmaker: a match was found; the first seat is awaited (state 9).
void matchmakerMatchFound();
// Matchmaker: the first seat arrived (GCcurPlayer, 4 added): it is taken
// and the match starts (state 10).
void matchmakerFirstSeatArrived();
// The online match's seats are known: it starts (state 10, then startGame
// once the players menu is closed).
void onlineMatchStarts();
// A rematch in the same room: the decided match's result is cleared (no
// colour finished, nothing thrown) and the new match starts as above.
void rematchStarts(LudoGameLogic& g);
// Room play: the room was asked for; the board is emptied (the waiting
// screen shows no old match) and the match waits for the room (state 8).
void roomRequested();
// Seating (seat_table.h): the player with this relay id and name sits at
// the colour; the match has that many players.
void seatOnlinePlayer(int colour, const std::string& id, const std::string& alias);
void setOnlinePlayers(int players);
// The colour in turn, as the command channel hands the turn over.
void giveTurnTo(int colour);
// A turn handed over from another device carries no throw of this one.
void clearThrow();
// The computer takes the turn in hand at this level (kEasy .. kHard): a chip
// chosen once and not confirmed is let go again, so that it chooses afresh.
void computerTakesTurn(LudoGameLogic& g, int level);
// The reminder step runs again that many seconds from now.
void remindIn(LudoGameLogic& g, double seconds);
// The chat line the shell has handed over for sending ("" for none); it is
// taken, so it is sent once.
std::string takeChatOut();
// This device's player won: the winner's text and the stars.
void celebrateWin(LudoGameLogic& g, const std::string& winText);
// The master's board replaces the local one: chip positions and seat
// statuses (as many as given), the colour in turn and the ranking; no chip
// may move and no try is counted until the next throw; the turn marker
// follows.
void takeBoard(LudoGameLogic& g, const std::vector<int>& positions, const std::vector<int>& status, int playerTurn,
               int playersCompleted);

// Move text of the wire: the value (one digit), the moved chip (two digits)
// and the captured chip (two digits, 99 for none): "60599" is a six moving
// chip 5 without capture.
std::string moveTextOf(int value, int chip, int capture);

}  // namespace ludo

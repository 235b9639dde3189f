#pragma once
// The match's side of online play (matchmaker play, mode 3, and room play,
// mode 4), installed into LudoGameLogic::online (match/match_online.h).
// Every device runs the whole turn cycle; the device in turn throws and
// chooses, the others apply what it announces.
//
// Room play (mode 4), through the command channel's ChannelState:
//   - set-up: state 7 (once the players menu is closed) names the local
//     player and sends "ConnectAndMakeRoom" to the room client's object,
//     state 8 waits for the room's match to start, seats the room's players
//     and goes to state 10; a connection that ends before (it failed, or its
//     relay node went away) tells the player so and ends in the main menu;
//   - out: a chosen move becomes "MOVE" + move text, the end of the local turn
//     "TURNOVER" (carrying a move still waiting in the outbox), chat lines go
//     to the channel's chat queue;
//   - in (state 101 only, chat at any time): "MOVE", "PLAYERTURN" (with or
//     without a move), "TURNORDER" and "CHAT";
//   - the local device may throw while the channel's myTurn is set; a room
//     down to one player ends the match, and when the opponent left an
//     unfinished match (the room client's gameOverTrigger) the remaining
//     player is first declared the winner ("Player disconnected, " +
//     CONGRAT) through LudoGameLogic::winByWalkover; a received move still
//     waiting under a screen (the chat box) is applied before that, since
//     it may be the one that decided the match;
//   - a chat line's bubble is the seat of its sender, known by relay id;
//   - a decided match ends by itself: on the device that decided it the
//     reminder deadline (started anew when none runs) passes whatever popup
//     is up, and the room is left once everything this device sent is
//     answered (at most 30 s more), so that the deciding move reaches the
//     other device before it finds itself alone; that device then ends as
//     its room empties;
//   - a new room match starts with the chat box closed and no bubble;
//   - the room's display name is the matchmaker alias or the name the player
//     stored, else a guest name; the waiting screen, the player's own colour
//     and a word when the other device stops answering are drawn through
//     the match screen's hooks (room_screens.cpp).
// Matchmaker play (mode 3), through Multiplayer: state 9 (set by
// matchmakerFoundMatch) takes the first seat once it arrives and goes to
// state 10; a two-player match moves to blue and green and the local seat
// (GCMyOrder) with it; the local player throws when the colour in turn is
// GCMyOrder; state 101 applies "MOVE" and "NEXT" from
// Multiplayer::gameActions (checked by the rules as room moves are); the
// local move goes out as "MOVE" + seat + move text through
// Multiplayer::sendMessage; 2 s after the match ends the local seat's status
// becomes 0. No matchmaker delivers these messages on this platform: the
// by-name messages of Multiplayer (and the driver) do.
//
// The devices compare their boards at every turn hand-over; a device whose
// board differs from the master's asks for the master's state and applies it
// (board_check.h).
//
// Every received move is checked against the local board by the rules
// (ludo::validateMove) before it is applied; a refused move is an error of
// the sending device: logged as an error and not applied. Texts that do not
// parse are ignored with a warning.
#include <chrono>
#include <string>

#include "match/match_online.h"
#include "online/board_check.h"

namespace ludo {

class OnlineCoupling : public MatchOnline {
public:
    static OnlineCoupling& instance();
    // Installs the coupling into the match engine (and the room status line
    // of the match screen's waiting screen).
    static void install();

    // Name of the scene object that holds RoomClient.
    static inline std::string roomObjectName = "RoomClient";

    void afterBanner(LudoGameLogic& g) override;
    void afterReminder(LudoGameLogic& g) override;
    bool localMayAct(const LudoGameLogic& g) const override;
    bool computerPlaysTurn(const LudoGameLogic& g) const override;
    void reminderShown(LudoGameLogic& g) override;
    int localColour() const override;
    void wantRematch(LudoGameLogic& g) override;
    Rematch rematch(const LudoGameLogic& g) const override;
    void handOverMove(LudoGameLogic& g, const std::string& moveText) override;
    void turnOver(LudoGameLogic& g) override;
    void firstFinisher(LudoGameLogic& g, int colour) override;
    void seatsMovedToBlueAndGreen(LudoGameLogic& g) override;
    void matchEnded(LudoGameLogic& g, int playMode) override;
    void closeConnection() override;
    void roomWanted(LudoGameLogic& g, bool withFriend) override;
    void drawRoomScreen(LudoGameLogic& g, const ScreenArea& area) override;    // room_screens.cpp
    void drawMatchOverlay(LudoGameLogic& g, const ScreenArea& area) override;  // room_screens.cpp

    // Play with a friend: this device's room carries a code of six
    // characters (no look-alikes such as 0/O or 1/I/L) that the waiting screen
    // shows; the room is left out of random joins. Typing a friend's code
    // there and pressing FRIEND_JOIN leaves the own room for the friend's; a
    // code that names no waiting room says so (FRIEND_WRONG) and the own room
    // is made again.
    static constexpr std::string_view kCodeAlphabet = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";
    static constexpr int kCodeLength = 6;
    static std::string makeFriendCode();
    // The code in upper case without blanks, or "" when it cannot be one.
    static std::string normalizedCode(const std::string& typed);
    void joinFriend(const std::string& typed);
    // Play with a friend begins with the room's size (2, 3 or 4 players):
    // until it is chosen state 7 shows the choice and nothing connects; the
    // choice makes the code. A friend who joins by code takes the size of
    // the room joined. Random matches are always rooms of two.
    void chooseFriendSize(int players);
    int friendSize = 0;  // 0: not chosen yet
    // The relay has made this device's room under friendCode: the code can
    // be shown, it is joinable from every node of the lobby.
    bool codeShown() const;
    bool friendMode = false;
    std::string friendCode;  // this device's room code ("" outside friend play)
    std::string codeTyped;   // the text field for a friend's code
    bool wrongCode = false;  // the last code typed named no waiting room

    // The other device has left this device's calls unanswered this long
    // (seconds): past kSilentPeerSeconds the screen says so while the relay
    // decides whether it is gone.
    double unansweredFor = 0;
    static constexpr double kSilentPeerSeconds = 4.0;
    // The display name for the room: the matchmaker alias, else the name
    // the player stored; "" (a guest name) while it is the default one.
    static std::string roomDisplayName();

    // States 7 and 8 of a room match (runs every frame; the match screen may
    // call it from its GUI pass as well).
    void roomSetup(LudoGameLogic& g);
    // States 7 and 8 with the relay connection ended by itself (it could not
    // be made, or its node went away): the player is told (ONLINE_LOST) and
    // is back in the main menu. True when that happened.
    bool setUpLostConnection(LudoGameLogic& g);

    // Rooms of three and four play on when a player leaves while two or more
    // are left: every device says "<name> left" (the quick message) and
    // marks the colour kSeatComputer; the master's device plays it at medium
    // level, announced like any move, and after a master change the new
    // master does. A colour in turn that has finished is passed on at once
    // by the master's device (its own player is done and may be reading the
    // result, or gone).
    //
    // An idle player does not hold the others: kIdleSeconds after the
    // your-turn reminder was shown, with the player still in turn and no
    // chip confirmed, the device plays the turn for them as the computer at
    // medium level would ("Played for you"); after kIdleTurnsToLeave such
    // turns in a row the device leaves the match once that turn has passed,
    // and the others play its colour on as a leaver's. The 30 s hold on the
    // game's clock and on the wall clock alike (headless, the game's clock
    // runs far ahead of the network).
    static constexpr double kIdleSeconds = 30.0;
    static constexpr int kIdleTurnsToLeave = 3;
    int idleTurns = 0;            // turns played for the local player in a row
    bool playingForIdle = false;  // the local turn is played by the computer

    // The devices' check that they play the same match (board_check.h).
    BoardCheck boardCheck;

    // Who plays each colour of a room match: kSeatPlayer (a player in the
    // room, on its own device) or kSeatComputer (the colour of a player who
    // left, played by the computer on the master's device); "" for a colour
    // that is not in the match.
    static constexpr const char* kSeatPlayer = "player";
    static constexpr const char* kSeatComputer = "computer";
    std::string seatPlayedBy[4];

private:
    void applyRoomCommand(LudoGameLogic& g, const std::string& command, const std::string& message);
    // A matchmaker peer's "MOVE" or "NEXT" (Multiplayer::gameActions).
    void applyPeerAction(LudoGameLogic& g, const std::string& action);
    void lonePlayerWins(LudoGameLogic& g);
    // Seats the room's players and clears what one match kept of its players
    // (at the start and at a rematch).
    void seatRoomForNewMatch();
    // Per frame: players who left, finished colours in turn, idle deadlines.
    void playersWhoLeft();
    void passFinishedColour(LudoGameLogic& g);
    void idlePlayer(LudoGameLogic& g);
    // This device plays the colour in turn: its own player's, or a
    // leaver's on the master.
    bool turnPlayedHere() const;
    double idleDeadline_ = 0;  // game-clock time at which the idle turn is played (0: none)
    std::chrono::steady_clock::time_point idleWallDeadline_;  // and the same on the wall clock
    // Both players asked for a rematch: the room's players are seated again
    // and the new match starts as the first one did, the master in turn.
    void startRematch(LudoGameLogic& g);
    bool rematchMine_ = false, rematchTheirs_ = false;
    double rematchWaited_ = 0;  // seconds the end of the match has waited for an answer to an offer
    static constexpr double kRematchWaitSeconds = 30;
    // The moves still in the inbox when the room has emptied, applied in order.
    void applyUntakenMoves(LudoGameLogic& g);
    void showChat(const std::string& line, int senderID);
    // Who plays each seat, for the driver ("" for a seat nobody has).
    void noteSeatPlayers();
    bool reminderDue_ = false;
    double leaveWaited_ = 0;  // seconds the end of a decided match has waited for answers
    int codeTries_ = 0;       // new codes made because the server refused the room
    static constexpr int kCodeTries = 5;
    bool lonePlayerWin_ = false;  // checkWinner runs for the lone player
};

// The seat (0..3) whose entry in the shell's GCPlayerIds is this id written
// in decimal; the last one when several are; -1 when none is.
int seatOfPlayerId(int id);

}  // namespace ludo

#pragma once
// Names of the match's states, play modes and die phases.
//
// The values are fixed: the automation driver shows the fields `gameStatus`,
// `playMode` and `startRollDice` as these numbers, and the saved match
// stores the play mode. The fields stay plain ints; code compares and sets
// them only through these names.
//
// Where each match state is entered (LudoGameLogic unless named):
//    1 idle ............ endGame
//    2 mode choice ..... update step 5 (from 1 while the shell plays); back()
//                        from 4 and 6; leaving a room (match screen); the
//                        players menu's BACK (match_entry.h)
//    3, 4, 6 ........... chooseLevel, playLocal, playComputer (6 also back()
//                        from 3)
//    7 ................. the match screen's PLAYONLINE / PLAYFRIEND
//    8, 9, 10 .......... online play through match_online.h: roomRequested,
//                        matchmakerMatchFound, onlineMatchStarts; 10 also
//                        touchColour once the colours are chosen
//    95 ................ update step 8 (the throw is read)
//    96 ................ touchChip (the first touch on a chip)
//    98 ................ selectMove, applyReceivedMove
//    99 ................ startRollDice
//    101 ............... update step 6 (after startGame); canMoveChips and
//                        computerMove when nothing can move; the applied
//                        move; loadGame

namespace ludo {

// ---- match states (`LudoGameLogic::gameStatus`)
// Set-up, before the first throw:
constexpr int kStateIdle = 1;              // no match screen
constexpr int kStateModeChoice = 2;        // the mode buttons
constexpr int kStateColourVsComputer = 3;  // the human's colour against the computer
constexpr int kStateColoursLocal = 4;      // one colour per local player
// (5 was the colour choice of matchmaker play; nothing enters it)
constexpr int kStateLevelChoice = 6;      // the computer's level
constexpr int kStateRoomConnecting = 7;   // room play: connecting, making the room
constexpr int kStateRoomWaiting = 8;      // room play: waiting for the room's match
constexpr int kStateMatchmakerStart = 9;  // matchmaker: waiting for the first seat
constexpr int kStateStarting = 10;        // startGame once the players menu is closed
// The turn cycle:
constexpr int kStateThrowKnown = 95;        // the value is read; a chip is to be chosen
constexpr int kStateChipChosen = 96;        // a chip touched once (its path shown)
constexpr int kStateMoveDecided = 98;       // the move is applied in this frame
constexpr int kStateDieRolling = 99;        // the die is rolling
constexpr int kStateWaitingForThrow = 101;  // the colour in turn may throw

// States 10 and above: the match is starting or running (the banner shows,
// an emptied room ends it).
constexpr bool matchStartingOrRunning(int state) { return state >= kStateStarting; }
// States above 10: the turn cycle runs (the match was started).
constexpr bool matchRunning(int state) { return state > kStateStarting; }
// States above the die's roll: a throw may be made (the reminder waits for it).
constexpr bool throwAwaited(int state) { return state > kStateDieRolling; }
// The set-up screens before the first throw.
constexpr bool inSetUp(int state) { return state < kStateStarting; }

// ---- play modes (`LudoGameLogic::playMode`; also "PlayMode" of the saved match)
constexpr int kModeNone = 0;      // no match
constexpr int kModeComputer = 1;  // against the computer
constexpr int kModeLocal = 2;     // several players on this device
// 3: matchmaker play. This platform has no matchmaker (online/multiplayer.h):
// no menu sets it, but its by-name messages and the driver do, and the match
// then runs as with a matchmaker's peers.
constexpr int kModeMatchmaker = 3;
constexpr int kModeRoom = 4;  // online through the relay's rooms

// The modes whose colours are played on several devices.
constexpr bool isOnlineMode(int mode) { return mode == kModeMatchmaker || mode == kModeRoom; }

// Modes whose match stays on this device and can be saved (none included).
constexpr bool isDeviceMode(int mode) { return mode <= kModeLocal; }

// ---- die phases (`diceControl::startRollDice`)
constexpr int kDieIdle = 0;
constexpr int kDieThrowRequested = 1;
constexpr int kDieThrowing = 2;
constexpr int kDieQuickRollRequested = 3;
constexpr int kDieQuickRolling = 4;

}  // namespace ludo

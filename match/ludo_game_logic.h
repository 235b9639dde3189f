#pragma once
// The match engine `LudoGameLogic`, on the board's root object "GameLudo".
//
// The match's state is one MatchState (current_match.h) plus the seat table
// (seat_table.h). The fields below that the chips, the dice roller, the
// shell, online play and the driver name (brikkePos, playerTurn, takeChip,
// gameOver, ...) are references into it, not copies; the rules (plain
// functions in match/rules/) get CurrentMatch::state itself. The other
// fields here are the component's own: timers, the set-up's choices and
// scene references.
//
// Per-frame update, in this order:
//    1  banner wanted (playing and state above 9) -> "showBanner" on change
//       [online: MatchOnline::afterBanner]
//    2  your-turn reminder when its deadline passes (the deadline waits
//       while a shell screen, popup or panel is up, except in a decided room
//       match, which that deadline ends)
//       [online: MatchOnline::afterReminder]
//    3  computer's throw (mode 1, state 101; room play: a leaver's colour on the
//       master, an idle player's turn on its device)
//    4  computer's move (state 95): choose, then selectMove one second later
//    5  match entry: state 1 -> 2 while the shell plays; the last match's
//       chips and value cleared; saved match offered
//    6  start: state 10 once the players menu is closed -> startGame, 101
//    7  leaving: the shell's showMainMenu with a mode set -> endGame
//    8  throw finished: state 99 and the dice idle -> lastDice, 95, canMoveChips
//    9  a touch on the die "d6-0" in state 101 throws (sound 0); no touch
//       that lands on a shell screen, popup or panel reaches 9 or 10
//   10  no shell overlay: the keys (match_keys.cpp: throw, chip focus and
//       choice, colour choice); chip touch in 95/96 (not the computer's
//       turn); state 98 applies the decided move
//   11  goal counts recounted
//
// The record of the match (match_record.h) follows it: each throw as step 8
// reads it (and the device's statistics, match_statistics.h), each applied
// move's capture, each finisher, and the match decided; startGame and
// loadGame begin it afresh.
//
// Match states (`gameStatus`) and play modes (`playMode`) have their names
// and fixed values in match_states.h: 1 idle, 2 mode choice, 3 colour
// (against the computer), 4 colours (local), 6 level, 7 and 8 room set-up,
// 9 matchmaker start, 10 starting, 95 throw known, 96 chip chosen once,
// 98 move decided, 99 die rolling, 101 waiting for the throw.
//
// Calls from outside:
//   - the match screen (drawn later by its own module) draws through
//     `screenGUI` in every GUI pass and calls the button operations below
//     (playComputer, playLocal, chooseLevel, back, rollDicePressed);
//   - the shell reaches the match only through match_entry.h (its
//     yes-routines LudoSaveGame / LudoLoadGame end in the class-wide
//     saveGame() / loadGame(), also bound by name on "GameLudo": "saveGame",
//     "loadGame"); the match reads the shell through match/match_settings.h
//     and keeps the seat table (seat_table.h);
//   - online play installs a MatchOnline (match_online.h) in `online` and
//     changes the match only through the operations listed there.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/field_table.h"
#include "engine/core/math.h"
#include "match/current_match.h"
#include "match/match_online.h"
#include "match/match_record.h"
#include "match/match_states.h"
#include "match/rules/match_state.h"

namespace eng {
class GameObject;
class Camera;
class TextMesh;
}  // namespace eng

namespace ludo {

class LudoGameLogic : public eng::Component {
public:
    // ---- the match state's members, class-wide (current_match.h)
    static inline Positions& brikkePos = CurrentMatch::state.brikkePos;
    static inline CanMove& canMove = CurrentMatch::state.canMove;
    static inline int& brikkeSelected = CurrentMatch::state.brikkeSelected;
    static inline int& playerTurn = CurrentMatch::state.playerTurn;
    static inline int& playersCompleted = CurrentMatch::state.playersCompleted;
    // The rules' view: the same state, not a copy.
    static MatchState& state() { return CurrentMatch::state; }

    // ---- class-wide state of the component
    static inline int myColorId = 0;
    static inline int playMode = kModeNone;
    static inline int gameStatus = kStateIdle;
    static inline eng::GameObject* colorCam = nullptr;  // "ChooseColorCam"
    static inline bool noswitchBlink = false;
    static inline std::string chatMessageOut;
    // The keys' focus (match_keys.cpp): a chip of the colour in turn, or
    // kNoChip; during the colour choice a colour, or -1.
    static inline int focusChip = kNoChip;
    static inline int focusColour = -1;

    // The record of the match on the board (match_record.h): the results
    // screen's standings once it is decided.
    static inline MatchRecord record;

    // The installed online coupling (not owned); null: none.
    static inline MatchOnline* online = nullptr;
    // The match screen's drawing, called in every GUI pass (not owned by the
    // engine; empty: nothing drawn).
    static inline std::function<void(LudoGameLogic&)> screenGUI;
    // The component in the scene, or null.
    static LudoGameLogic* instance();

    // ---- the match state's members that a new component starts afresh
    // (current_match.h; the constructor resets them)
    std::array<int, kColours>& chipsHome = CurrentMatch::state.chipsHome;
    int& takeChip = CurrentMatch::state.takeChip;
    int& playerThrows = CurrentMatch::state.playerThrows;
    bool& gameOver = CurrentMatch::state.gameOver;

    LudoGameLogic();

    // ---- per-match state of the component
    double startWaitTimer = 0;    // real-time deadline of the reminder, 0 = off
    double startWaitTimerAI = 0;  // real-time deadline of the computer's move, 0 = off
    float waitPlayerMove = 14;
    int AIDifficulty = kEasy;
    int lastDice = 0;
    int playerTurnCounter = 0;
    int selectColorPlayerNum = 0;
    std::string tempName[kColours];
    bool doMultiplayerMove = false;
    std::string winTxt;
    bool bannerActive = false;
    bool lastChangeBannerActive = false;
    float screenW = 0, screenH = 0;
    bool displayAds = false;

    // ---- scene references (found by name at start)
    eng::GameObject* diceCam = nullptr;  // "diceCamera"
    eng::GameObject* chipRed = nullptr;
    eng::GameObject* chipBlue = nullptr;
    eng::GameObject* chipYellow = nullptr;
    eng::GameObject* chipGreen = nullptr;
    eng::GameObject* dice = nullptr;  // "d6-0"
    eng::GameObject* mainCamera = nullptr;
    eng::GameObject* colorCamera = nullptr;
    eng::GameObject* KavrenBanner = nullptr;
    eng::GameObject* movestep = nullptr;

    // ---- component lifecycle
    void configure(const eng::Params& values) override;
    void awake() override;
    void start() override;
    void update() override;
    void onGUI() override;
    void onDestroy() override;
    void onApplicationQuit() override;

    // ---- turn cycle
    void startRollDice();
    void canMoveChips();
    void selectMove();
    // The throw is over (moved or not): the finisher check, then the rules'
    // nextPlayer decides who throws next; timers and the turn marker follow.
    void finishTurn();
    void startMoveTimer();
    void setFlashCircle();
    void checkWinner();  // the finisher check and its messages (runs at once)
    // The colour wins an online match that its opponents left: its chips go
    // home (the rules' winByWalkover) and checkWinner runs.
    void winByWalkover(int colour);
    eng::Routine showWinner();
    // Ends the match: a started local match (state above 10) stores its
    // header and, with more than one colour on the board, asks to be saved.
    void endGame();
    void disconnectAndExit();
    void multiplayerTurnOver();
    // A move that arrived from another device: the value, the chip and the
    // capture are set and the move is applied in state 98; with passWithZero
    // the applied move passes the turn without a throw of its own.
    void applyReceivedMove(int value, int chip, int capture, bool passWithZero);
    // The match is ending: a decided move that still waits for an overlay
    // to close (state 98) is applied now, so that the board and the result
    // the match ends with include it.
    void applyWaitingMove();

    // ---- chips and markers
    // Handles one touch that began at a screen point, as in states 95/96.
    void touchChip(eng::Vec2 screenPoint);
    // What a touch on this chip does (the first shows its path, the second
    // on the same chip confirms it); a touch and the keys both end here.
    void chooseChip(int chip);
    void moveStep(int position);
    // Whether a shell screen, popup or panel is up: it takes the touches
    // then, and the match's touch and reminder wait.
    static bool shellHasTouch();
    // Whether it is a computer's turn: mode 1, colour in turn not the human's;
    // room play, when the online side says its computer plays the turn.
    bool computersTurn() const;
    // Whether the local side may throw now (modes 1 and 2 always).
    bool localMayThrow() const;

    // ---- standings and play again
    // Whether a player of this device plays the colour: the human against
    // the computer, this device's seat online (local play: nobody is marked).
    bool ownColour(int colour) const;
    // The colour's name as the name plate and the standings show it: the
    // player's own marked with the text "YOU_MARK" where the name does not
    // already say so.
    std::string shownName(int colour) const;
    // Whether "Play again" is offered now: a decided match against the
    // computer or between local players; online, a decided room match whose
    // rematch this device has not asked for yet.
    bool canPlayAgain() const;
    // "Play again" of the results screen: the decided match is left as the
    // main menu button leaves it, and a new one starts straight away with the
    // same mode, colours, names and level. Online it asks the other player
    // for a rematch through the room (both must ask; match_online.h).
    void playAgain();

    // ---- set-up
    void chooseColor(int colour);
    void startGame();
    // A touch that began at a screen point during the colour choice.
    void touchColour(eng::Vec2 screenPoint);
    // What a touch on this colour object ("Red" .. "Green") does.
    void chooseColourObject(eng::GameObject* object);
    void setColourRig(bool on);
    void showColourObjects();

    // ---- match screen buttons (the screen itself is drawn through screenGUI)
    void playComputer();          // "PLAYCOMPUTER": mode 1, level choice (6)
    void playLocal();             // "PLAYLOCAL": mode 2, colour choice (4)
    void chooseLevel(int level);  // "EASY" / "MEDIUM" / "HARD" -> 3
    void back();                  // "BACK" or the back key on screens 2 to 6
    void rollDicePressed();       // "ROLLDICE"

    // ---- saved match (keys in saved_match.h)
    static void preSaveGame();
    static void saveGame();
    // Restores the stored match and continues in state 101. A store whose
    // values no match could have written is refused (error logged,
    // "LudoSaveGame" cleared): false.
    static bool loadGame();
    // A match of mode 1 or 2 that is set up, not over and not left (also
    // while paused): what quitting the application stores.
    bool localMatchUnderWay() const;

    static void resetClassState();
    // The class-wide fields (their fresh-run defaults are the initialisers)
    // and the instance fields the driver shows, in the order of its reply.
    static const eng::FieldTable<LudoGameLogic> fields;

    // ---- keys (match_keys.cpp): the throw, the chips and the colour choice
    // by keyboard, in update step 10; the chips or colours they can reach.
    void keyPlay();
    std::vector<int> keyChipOrder() const;    // empty unless a chip is to be chosen by the local side
    std::vector<int> keyColourOrder() const;  // empty outside the colour choice
    // The cursor becomes a hand over a chip that may move, the die that may
    // be thrown and a colour that may be chosen.
    void pointerHints();
    // Where the focused chip or colour shows on screen (physical pixels):
    // the focus ring goes around it; empty without a focus or off screen.
    std::optional<eng::Rect> focusRect() const;
    eng::GameObject* focusObject() const;
    std::optional<eng::Rect> screenRectOf(eng::GameObject* object, eng::GameObject* cameraObject) const;

    // A text of the match's sheet ("LUDO") in the current language, for the
    // match's messages and the screens that show them.
    static std::string text(const std::string& key);

private:
    // What "Play again" repeats: taken when a match starts.
    struct SetUp {
        int mode = kModeNone;
        int players = 0;
        int myColour = 0;
        int level = kEasy;
        std::array<int, kColours> status{};
        std::array<std::string, kColours> names;
    } lastSetUp_;
    bool receivedMove_ = false;  // the decided move came from another device
    void recordMatchStart();
    void recordMatchDecided();
    void offerSavedMatch();
    void clearLastMatch();
    void applyDecidedMove();
    void computerMove();
    void reminder();
    eng::Routine interstitialAfterGameOver();
    eng::Camera* camera(eng::GameObject* obj) const;
    // The board's goal counter of a colour ("ChipsInGoal<c>"), found once.
    eng::TextMesh* goalCounter(int colour);
    eng::TextMesh* goalCounters_[kColours] = {};
    void setFlash(int colour, bool on);
    void placeMarker(eng::GameObject* marker, int position);
    bool keepDiceCam_ = false;
};

}  // namespace ludo

// The turn cycle of LudoGameLogic: the per-frame update, throws, moves,
// turn passing, finishers and the end of a match.
#include "match/ludo_game_logic.h"

#include "engine/core/application.h"
#include "engine/core/field_table.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/params.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/locale/localization.h"
#include "engine/physics/rigidbody_component.h"
#include "engine/render/camera.h"
#include "engine/render/particle_emitter.h"
#include "engine/render/text_mesh.h"
#include "match/dice_control.h"
#include "match/match_calls.h"
#include "match/match_settings.h"
#include "match/match_statistics.h"
#include "match/rules/computer.h"
#include "match/rules/rules.h"
#include "match/seat_table.h"

namespace ludo {
namespace {
// Set by awake and cleared by onDestroy or resetClassState, so instance() gives null before the
// component wakes and after it is gone.
LudoGameLogic* g_instance = nullptr;
using Settings = MatchSettings;
using Seats = SeatTable;

// Real time since start-up. The deadlines startWaitTimer and startWaitTimerAI are points on this
// clock, with 0 kept for "off".
double now() { return eng::Time::realtimeSinceStartup; }
// A reference into the dice roller's own array, not a copy: applyReceivedMove and applyDecidedMove
// write the value through it.
int& thrown() { return diceControl::diceNum[0]; }

// The search goes on behind the inserted text, so a replacement that contains `from` is not
// replaced again. `from` must not be empty: an empty string is found at every position and the
// loop would not end.
std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
    for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size()))
        s.replace(p, from.size(), to);
    return s;
}
}  // namespace

LudoGameLogic* LudoGameLogic::instance() { return g_instance; }

std::string LudoGameLogic::text(const std::string& key) {
    return eng::Localization::text(key, std::string(kMatchSheet));
}

// Built at start-up, before anything writes the fields: each default is the
// value the field starts with (the match state's: CurrentMatch::initial()).
const eng::FieldTable<LudoGameLogic> LudoGameLogic::fields = [] {
    using G = LudoGameLogic;
    // clang-format off
    return eng::FieldTable<G>()
        .state("gameStatus", &gameStatus).show()
        .state("playMode", &playMode).show()
        .state("playerTurn", &playerTurn).show()
        .state("myColorId", &myColorId).show()
        .state("brikkePos", &brikkePos).show()
        .state("canMove", &canMove).show()
        .state("brikkeSelected", &brikkeSelected).show()
        .state("playersCompleted", &playersCompleted).show()
        .state("noswitchBlink", &noswitchBlink).show()
        .state("focusChip", &focusChip).show().readOnly()
        .state("focusColour", &focusColour).show().readOnly()
        .state("chatMessageOut", &chatMessageOut)
        // The component's own, while one is in the scene:
        .shown("takeChip", [](G& g) -> int& { return g.takeChip; })
        .shown("playerThrows", [](G& g) -> int& { return g.playerThrows; })
        .shown("gameOver", [](G& g) -> bool& { return g.gameOver; })
        .shown("chipsHome", [](G& g) -> std::array<int, kColours>& { return g.chipsHome; })
        .shown("AIDifficulty", &G::AIDifficulty)
        .shown("lastDice", &G::lastDice)
        .shown("selectColorPlayerNum", &G::selectColorPlayerNum)
        .shown("playerTurnCounter", &G::playerTurnCounter)
        .shown("doMultiplayerMove", &G::doMultiplayerMove);
    // clang-format on
}();

// The table puts back the fields registered as state; colorCam, record and g_instance are not in
// it and are reset by hand. The installed `online` and `screenGUI` are left as they are.
void LudoGameLogic::resetClassState() {
    fields.reset();
    colorCam = nullptr;
    record = MatchRecord{};
    g_instance = nullptr;
}

// A new component starts its part of the match state afresh; the
// class-wide part stays until resetClassState or the next match.
LudoGameLogic::LudoGameLogic() {
    chipsHome.fill(0);
    takeChip = kNoChip;
    playerThrows = 0;
    gameOver = false;
}

// ------------------------------------------------------------ lifecycle

void LudoGameLogic::configure(const eng::Params& v) {
    // clang-format off
    static const eng::FieldTable<LudoGameLogic> table = eng::FieldTable<LudoGameLogic>()
        .param("waitPlayerMove", &LudoGameLogic::waitPlayerMove)
        .param("displayAds", &LudoGameLogic::displayAds);
    // clang-format on
    table.configure(*this, v);
}

// Leaves the board empty and the state idle, which is what step 5 of update waits for to enter a
// match. saveGame and loadGame are class-wide and bound without `this`; the other bindings hold
// this component and act on it.
void LudoGameLogic::awake() {
    g_instance = this;
    for (int& p : brikkePos) p = kYard;
    for (int& c : canMove) c = kCannotMove;
    for (int& c : chipsHome) c = 0;
    for (auto& n : tempName) n.clear();
    gameStatus = kStateIdle;
    bind("saveGame", [] { saveGame(); });
    bind("loadGame", [] { loadGame(); });
    bind("startRollDice", [this] { startRollDice(); });
    bind("endGame", [this] { endGame(); });
    bind("chooseColor", [this](const eng::Value& v) { chooseColor(v.asInt()); });
}

void LudoGameLogic::start() {
    auto& scene = eng::Scene::current();
    colorCam = scene.findAny("ChooseColorCam");
    diceCam = scene.findAny("diceCamera");
    chipRed = scene.findAny("Red");
    chipBlue = scene.findAny("Blue");
    chipYellow = scene.findAny("Yellow");
    chipGreen = scene.findAny("Green");
    dice = scene.findAny("d6-0");
    mainCamera = scene.findAny("MainCamera");
    colorCamera = scene.findAny("ColorCamera");
    // colorCam is looked up first because it stands in when the scene has no object called
    // "ColorCamera".
    if (!colorCamera) colorCamera = colorCam;
    KavrenBanner = scene.findAny("KavrenBanner");
    if (diceCam) diceCam->setActive(false);
    if (colorCam) colorCam->setActive(false);
    if (dice) dice->transform().setLocalRotation(eng::Quat::identity());
    // A scale below 1 counts as 1. The scaled size is cut to whole units: a width of 1000 at scale
    // 1.5 gives 666, not 666.67.
    float sf = Settings::scaleFactor > 1 ? Settings::scaleFactor : 1;
    screenW = static_cast<float>(static_cast<int>(eng::Screen::width() / sf));
    screenH = static_cast<float>(static_cast<int>(eng::Screen::height() / sf));
}

void LudoGameLogic::onDestroy() {
    // Clears the pointer only if it still means this component; if another one has woken since,
    // that one stays registered.
    if (g_instance == this) g_instance = nullptr;
}

// The cached pointer is a reference into goalCounters_, so a find is stored at once. A miss stays
// null and is looked up again on the next call.
eng::TextMesh* LudoGameLogic::goalCounter(int colour) {
    eng::TextMesh*& t = goalCounters_[colour];
    if (!t)
        if (eng::GameObject* o = eng::Scene::current().findAny("ChipsInGoal" + std::to_string(colour)))
            t = o->getComponent<eng::TextMesh>();
    return t;
}

// Looks below the object too, since the camera may sit on a child. Gives null for a null object,
// which callers must check.
eng::Camera* LudoGameLogic::camera(eng::GameObject* obj) const {
    return obj ? obj->getComponentInChildren<eng::Camera>() : nullptr;
}

bool LudoGameLogic::shellHasTouch() { return Settings::masterGUITrigger || Settings::showPanelUI; }

// The last match stays on the board after it ended (it can still be saved
// then); entering the match screen again starts from empty yards and no
// value thrown.
void LudoGameLogic::clearLastMatch() {
    for (int& p : brikkePos) p = kYard;
    for (int& c : canMove) c = kCannotMove;
    for (int& c : chipsHome) c = 0;
    for (int& v : diceControl::diceNum) v = 0;
    lastDice = 0;
    gameOver = false;
}

// Against the computer, each colour but myColorId is a computer's. In room play the online side
// decides, and without one installed the answer is false, as it is in local play.
bool LudoGameLogic::computersTurn() const {
    if (playMode == kModeComputer) return playerTurn != myColorId;
    return playMode == kModeRoom && online && online->computerPlaysTurn(*this);
}

// An online mode without an installed coupling may not throw, since nobody could say whose turn it
// is.
bool LudoGameLogic::localMayThrow() const {
    if (isOnlineMode(playMode)) return online && online->localMayAct(*this);
    return true;
}

// The steps share gameStatus, so one step can set up a later one within the same frame. A throw
// started in step 3 is not taken as finished in step 8, because startRollDice has just replaced
// the idle value that step 8 tests for.
void LudoGameLogic::update() {
    // 1. banner
    bannerActive = Settings::gameIsPlaying && matchStartingOrRunning(gameStatus);
    if (bannerActive != lastChangeBannerActive) {
        // Remembered before the request, so the banner is asked for once per change and not in
        // each frame.
        lastChangeBannerActive = bannerActive;
        requestBanner(bannerActive);
    }
    if (online) online->afterBanner(*this);

    // 2. reminder; its deadline waits while a shell screen, popup or panel
    // is up (the pause screen must not be covered by it). In a decided room
    // match the deadline ends the match instead (MatchOnline::afterReminder),
    // and that runs whatever is up: the finisher's message stays open until
    // somebody presses Ok, which nobody may ever do.
    bool endsDecidedRoomMatch = playMode == kModeRoom && gameOver;
    // Moving the deadline on by the frame's real time keeps the time left unchanged: with 5
    // seconds to go when a popup opens, about 5 are left when it closes. A deadline of 0 must stay
    // 0, or the addition would switch the reminder on.
    if (startWaitTimer > 0 && shellHasTouch() && !endsDecidedRoomMatch) startWaitTimer += eng::Time::unscaledDeltaTime;
    reminder();
    if (online) online->afterReminder(*this);

    // 3. computer's throw
    if (gameStatus == kStateWaitingForThrow && computersTurn() && !gameOver) startRollDice();

    // 4. computer's move
    if (gameStatus == kStateThrowKnown && computersTurn()) computerMove();

    // 5. match entry
    if (Settings::gameIsPlaying && gameStatus == kStateIdle) {
        // Leaving the idle state first makes this step run once per entry; otherwise the board
        // would be cleared again in the next frame.
        gameStatus = kStateModeChoice;
        clearLastMatch();
        offerSavedMatch();
    }

    // 6. start
    if (!Settings::selectPlayers && gameStatus == kStateStarting) {
        startGame();
        gameStatus = kStateWaitingForThrow;
    }

    // 7. leaving
    if (Settings::showMainMenu && playMode != kModeNone) {
        // The connection is closed before endGame, which sets playMode to kModeNone. That reset
        // also keeps this step from running again while the main menu stays up.
        if (playMode == kModeRoom && online) online->closeConnection();
        endGame();
    }

    // 8. throw finished
    if (gameStatus == kStateDieRolling && !diceControl::diceBusy && diceControl::startRollDice == kDieIdle) {
        // lastDice keeps the value after thrown() is overwritten; startRollDice reads it when the
        // next roll begins.
        lastDice = thrown();
        record.thrown(playerTurn, lastDice);
        DeviceStatistics::countThrow(lastDice);
        // Must come before canMoveChips, which sets the state back to 101 when no chip can move.
        // Set afterwards, 95 would hide that the turn has already ended.
        gameStatus = kStateThrowKnown;
        if (Settings::onOffSwitch && diceCam && !computersTurn()) diceCam->setActive(false);
        canMoveChips();
    }

    bool touchBegan = eng::Input::mouseButtonDown(0);
    eng::Vec2 touchAt = eng::Input::mousePosition();

    // A touch that lands on a shell screen, popup or panel is theirs: it
    // reaches neither the die nor the chips.
    if (shellHasTouch()) touchBegan = false;

    // 9. throw by touching the die
    if (touchBegan && throwAwaited(gameStatus) && !gameOver) {
        eng::Camera* cam = camera(mainCamera);
        if (cam && dice) {
            eng::Ray ray = cam->screenPointToRay(touchAt);
            auto hit = eng::Physics::raycast(ray.origin, ray.direction);
            // The first object the ray meets has to be the die, so anything with a collider in
            // front of it keeps the touch from throwing.
            if (hit && hit->object == dice) {
                playSound(kSoundButton);
                // The sound has already played here, so a touch on the die is heard even when the
                // local side may not throw.
                if (localMayThrow()) startRollDice();
                touchBegan = false;  // this touch is used up
            }
        }
    }

    // 10. the keys; chip choice and the decided move, while no shell overlay is up
    keyPlay();
    pointerHints();
    if (Settings::gameIsPlaying && !Settings::masterGUITrigger) {
        if ((gameStatus == kStateThrowKnown || gameStatus == kStateChipChosen) && !computersTurn() && touchBegan)
            touchChip(touchAt);
        // A computer's move decided in step 4 can be applied here in the same frame. While
        // masterGUITrigger is set the state simply stays 98 and the move waits, unless
        // applyWaitingMove applies it earlier.
        if (gameStatus == kStateMoveDecided && brikkeSelected != kNoChip) applyDecidedMove();
    }

    // 11. goal counts
    countChipsHome(state());
}

void LudoGameLogic::reminder() {
    if (startWaitTimer <= 0 || now() < startWaitTimer) return;
    // Switched off before the checks, so a deadline that passes while no throw is awaited is
    // dropped and not shown late. startMoveTimer sets the next one.
    startWaitTimer = 0;
    if (!throwAwaited(gameStatus) || gameOver) return;
    if (playMode == kModeLocal) {
        // playerName is indexed one above the colour: colour 2 has its name at index 3. A turn
        // value that is no colour gives an empty name instead of a read outside the names.
        std::string name = isColour(playerTurn) ? Settings::playerName[playerTurn + 1] : "";
        // The text carries both markers: "{N}" breaks after the name, "{n}"
        // inside the sentence. Leaving either in would show it literally.
        Settings::showTurnPopup(name + replaceAll(replaceAll(text("YOURTURN"), "{N}", "\n"), "{n}", "\n"), 0);
        return;
    }
    // Against the computer only the human is reminded; online only the device that may throw now.
    bool local = playMode == kModeComputer ? playerTurn == myColorId : localMayThrow();
    if (playMode != kModeNone && local) {
        Settings::showTurnPopup(replaceAll(replaceAll(text("YOURTURN"), "{N}", ""), "{n}", "\n"), 0);
        if (online) online->reminderShown(*this);
    }
}

// Runs in each frame of state 95 and works in two phases. The first call, with the timer at 0,
// chooses and stores the move; the calls after it only wait for the deadline, and then selectMove
// decides the move. A choice made at 20.0 seconds is decided in the first frame at or after 21.0.
void LudoGameLogic::computerMove() {
    if (startWaitTimerAI > 0) {
        if (now() >= startWaitTimerAI) {
            startWaitTimerAI = 0;
            selectMove();
        }
        return;
    }
    ComputerChoice choice = chooseComputerMove(brikkePos, canMove, playerTurn, thrown(), AIDifficulty);
    if (!choice.hasMove()) {
        // With no move to make the turn ends here. The state has to leave 95, or this function
        // would choose again in the next frame.
        gameStatus = kStateWaitingForThrow;
        finishTurn();
        return;
    }
    brikkeSelected = choice.brikkeSelected;
    takeChip = choice.takeChip;
    startWaitTimerAI = now() + 1.0;
    if (Settings::onOffSwitch && diceCam) diceCam->setActive(false);
}

// ------------------------------------------------------------ operations

void LudoGameLogic::startRollDice() {
    // Only places the request; the roll is over when this field is back at kDieIdle and diceBusy
    // is false, which step 8 checks. Nothing is tested here, so callers must check state and turn
    // first.
    diceControl::startRollDice = Settings::onOffSwitch2 ? kDieQuickRollRequested : kDieThrowRequested;
    gameStatus = kStateDieRolling;
    if (Settings::onOffSwitch && diceCam) diceCam->setActive(true);
    // lastDice still holds the previous throw at this point, since step 8 replaces it only when
    // this roll has ended.
    if (playMode == kModeComputer && computersTurn() && Settings::onOffSwitch2 && lastDice == 6)
        diceControl::reRollOnDbl6 = true;
}

void LudoGameLogic::rollDicePressed() {
    playSound(kSoundButton);
    // The button sounds on each press, but it throws only in state 101, in a match not yet over,
    // and when the turn belongs to the local side and not to a computer.
    if (gameStatus == kStateWaitingForThrow && !gameOver && localMayThrow() && !computersTurn()) startRollDice();
}

void LudoGameLogic::canMoveChips() {
    // A true result leaves the state at 95 for the player or computer to choose a chip. Otherwise
    // the turn ends at once.
    if (ludo::canMoveChips(state(), thrown())) return;
    // Asked before finishTurn, because nextPlayer works on the same state and the question is
    // about the colour that has just thrown.
    if (playMode == kModeRoom && noMoveEndsOnlineTurn(state(), thrown())) multiplayerTurnOver();
    gameStatus = kStateWaitingForThrow;
    finishTurn();
}

// Decides the move without carrying it out: step 10 or applyWaitingMove does that. Clearing
// canMove leaves no chip marked as movable meanwhile.
void LudoGameLogic::selectMove() {
    gameStatus = kStateMoveDecided;
    for (int& c : canMove) c = kCannotMove;
    // The text is built now, while value, chip and capture still describe the move; a move marked
    // by doMultiplayerMove is not sent out again.
    if (isOnlineMode(playMode) && online && !doMultiplayerMove)
        online->handOverMove(*this, moveTextOf(thrown(), brikkeSelected, takeChip));
}

// Puts the move where a local one would stand, so both are applied by the same code. `chip` must
// not be kNoChip: step 10 and applyWaitingMove both skip such a move, and the state would stay at
// 98.
void LudoGameLogic::applyReceivedMove(int value, int chip, int capture, bool passWithZero) {
    thrown() = value;
    brikkeSelected = chip;
    takeChip = capture;
    doMultiplayerMove = passWithZero;
    receivedMove_ = true;
    gameStatus = kStateMoveDecided;
}

void LudoGameLogic::applyWaitingMove() {
    // The test of step 10 without its wait for the overlay. Calling it again does nothing, as
    // applyDecidedMove leaves state 98.
    if (gameStatus == kStateMoveDecided && brikkeSelected != kNoChip) applyDecidedMove();
}

void LudoGameLogic::applyDecidedMove() {
    // Copied because thrown() may be set to 0 below, while the rules and the record need the real
    // value.
    int value = thrown();
    AppliedMove m = applyMove(state(), value);
    if (m.applied) {
        // A move from another device is the only sign here of its throw.
        if (receivedMove_ && !ownColour(colourOf(m.chip))) record.thrown(colourOf(m.chip), value);
        if (m.captured != kNoChip) record.captured(colourOf(m.chip), m.captured);
    }
    // Cleared whether or not the move was applied, so that the next local move is not taken for a
    // received one.
    receivedMove_ = false;
    gameStatus = kStateWaitingForThrow;
    if (doMultiplayerMove) {
        doMultiplayerMove = false;
        // finishTurn reads the value again, so a received 6 reaches nextPlayer as 0 and earns no
        // further throw here. The 0 also keeps finishTurn from announcing the end of a turn that
        // is not this device's.
        thrown() = 0;
    }
    finishTurn();
}

void LudoGameLogic::multiplayerTurnOver() {
    if (online) online->turnOver(*this);
}

void LudoGameLogic::finishTurn() {
    if (gameOver) return;
    // Colour and value are kept from before checkWinner and nextPlayer, which work on the shared
    // state; the checks further down concern the player who has just thrown.
    int c = playerTurn;
    int value = thrown();
    checkWinner();
    // checkWinner may have decided the match just now. Then nobody is next, and no reminder is
    // started.
    if (gameOver) return;
    TurnPass pass = ludo::nextPlayer(state(), value, playMode != kModeRoom, Settings::gameIsPlaying);
    // Room play: the command channel hands a passing turn on (TURNOVER,
    // PLAYERTURN); a move received from another device (value 0) is not ours
    // to hand over.
    if (pass.outcome == TurnOutcome::Passed && playMode == kModeRoom && value != 0) multiplayerTurnOver();
    // Uses the saved colour, not playerTurn, which may already name the next player. A computer
    // that throws again leaves the dice camera as it is.
    bool computerAgain = playMode == kModeComputer && c != myColorId && pass.throwsAgain();
    if (diceCam && !computerAgain) diceCam->setActive(false);
    // Has to follow nextPlayer: the timer depends on whose turn it is now.
    startMoveTimer();
    setFlashCircle();
}

void LudoGameLogic::winByWalkover(int colour) {
    ludo::winByWalkover(state(), colour);
    // Sending the walkover through the usual check gives it the same record entry, message and end
    // of match as a win on the board.
    checkWinner();
}

void LudoGameLogic::checkWinner() {
    keepDiceCam_ = false;
    Finisher f = ludo::checkWinner(state(), Settings::gameIsPlaying);
    if (!f.finished()) return;
    int c = f.colour;
    record.finished(c, f.place);
    // Comes after record.finished, so the last finisher's place is in the record when the match is
    // marked as decided.
    if (f.endsMatch) recordMatchDecided();
    bool isOnline = isOnlineMode(playMode);
    // The two name lists are indexed differently: the online alias by the colour itself, the local
    // name by colour + 1.
    std::string name = isOnline ? Seats::GCPlayerAlias[c] : Settings::playerName[c + 1];
    std::string message;
    if (f.place == 1) {
        // Emptied first because not every branch sets it: when a computer wins, an earlier
        // congratulation would otherwise stand in front of its name.
        winTxt.clear();
        if (playMode == kModeComputer) {
            if (c == myColorId) {
                winTxt = text("CONGRAT");
                startRoutine(showWinner());
            } else {
                playSound(kSoundOtherWon);
            }
        } else if (playMode == kModeLocal) {
            winTxt = text("CONGRAT");
            startRoutine(showWinner());
        } else if (isOnline && online) {
            online->firstFinisher(*this, c);
        }
        if (playMode == kModeComputer && c == myColorId) message = text("CONGRAT") + text("YOUWON");
        else message = winTxt + name + " " + text("WINS");
    } else if (isOnline) {
        message = name + " " + text("POSITION") + std::to_string(f.place);
    } else {
        message = name + ", " + text("POSITION") + std::to_string(f.place);
    }
    Settings::showPopup(message, 0, "");
    // Started as a routine, so the message is up and update keeps running while the three seconds
    // pass.
    if (f.endsMatch) startRoutine(interstitialAfterGameOver());
}

eng::Routine LudoGameLogic::interstitialAfterGameOver() {
    co_await eng::WaitForSeconds{3.0f};
    requestInterstitial();
}

eng::Routine LudoGameLogic::showWinner() {
    eng::GameObject* stars = eng::Scene::current().findAny("StarEmitter");
    auto* emitter = stars ? stars->getComponent<eng::ParticleEmitter>() : nullptr;
    if (emitter) emitter->emit = true;
    co_await eng::WaitForSeconds{1.0f};
    // The stars run for one second, and the winner's sound follows when they stop. A scene without
    // the emitter still gets the sound after the same wait.
    if (emitter) emitter->emit = false;
    playSound(kSoundWinnerStars);
}

void LudoGameLogic::startMoveTimer() {
    if (playMode == kModeComputer || playMode == kModeLocal) {
        // Counts before comparing, so the 21st call asks for an interstitial and starts again from
        // 0. Online turns are not counted.
        if (++playerTurnCounter > 20) {
            playerTurnCounter = 0;
            requestInterstitial();
        }
    }
    // With the default of 14 the reminder is due after 14 seconds against the computer or online,
    // and after 21 in local play, where the time is half as long again.
    if (playMode == kModeComputer && playerTurn == myColorId) startWaitTimer = now() + waitPlayerMove;
    else if (isOnlineMode(playMode) && localMayThrow()) startWaitTimer = now() + waitPlayerMove;
    else if (playMode == kModeLocal) startWaitTimer = now() + 1.5 * waitPlayerMove;
}

void LudoGameLogic::endGame() {
    for (int c = 0; c < kColours; ++c) setFlash(c, false);
    // Before the first throw (the mode, level or colour choice) the board
    // still shows the last match, which was already left: nothing to store
    // or to ask about.
    bool started = matchRunning(gameStatus);
    if (started && isDeviceMode(playMode)) preSaveGame();
    // Counts colours with at least one chip between kStartSquare and kLastHome, not the chips. One
    // colour with three chips there and the others with none gives 1, so the save question is not
    // asked.
    int coloursOnBoard = 0;
    for (int c = 0; c < kColours; ++c) {
        bool on = false;
        for (int k = 0; k < kChipsPerColour; ++k) {
            int p = brikkePos[chipIndex(c, k)];
            if (p >= kStartSquare && p <= kLastHome) on = true;
        }
        if (on) ++coloursOnBoard;
    }
    if (started && coloursOnBoard > 1 && isDeviceMode(playMode)) {
        Settings::showPopup(text("SAVEGAME"), 2, "LudoSaveGame");
        Settings::holdTouches();
    }
    for (int& c : canMove) c = kCannotMove;
    gameStatus = kStateIdle;
    // This call and the one to the online side still need the mode that is ending, so playMode is
    // cleared after them.
    Settings::matchEnded(playMode == kModeRoom);
    if (online) online->matchEnded(*this, playMode);
    playMode = kModeNone;
    Seats::players = 0;
    playersCompleted = 0;
    startWaitTimer = 0;
    startWaitTimerAI = 0;
    brikkeSelected = kNoChip;
    myColorId = 0;
    setColourRig(false);
    Seats::GCcurPlayer = 0;
}

void LudoGameLogic::disconnectAndExit() {
    if (online) online->closeConnection();
    // Must run before endGame, which clears the mode and the number of finished players that the
    // check and its message work with.
    checkWinner();
    endGame();
    Settings::mainMenuWithDialogue();
}

void LudoGameLogic::onGUI() {
    const eng::GuiEvent& ev = eng::GuiEvent::current();
    if (ev.pass == eng::GuiPass::PointerDown && Settings::gameIsPlaying &&
        (gameStatus == kStateColourVsComputer || gameStatus == kStateColoursLocal) && !Settings::masterGUITrigger) {
        const auto& events = eng::Input::frameEvents();
        // The pass gives only an index into this frame's input events; it is checked against the
        // list before the position is read.
        if (ev.eventIndex >= 0 && ev.eventIndex < static_cast<int>(events.size()))
            touchColour(events[ev.eventIndex].position);
    }
    // Goal counters on the board.
    if (ev.pass == eng::GuiPass::Repaint) {
        // Writes the counts that step 11 of update has put into chipsHome, and only in the repaint
        // pass, as the other passes draw nothing.
        for (int c = 0; c < kColours; ++c) {
            if (chipsHome[c] <= 0) continue;
            if (eng::TextMesh* t = goalCounter(c)) t->text = std::to_string(chipsHome[c]);
        }
    }
    if (screenGUI) screenGUI(*this);
}

}  // namespace ludo

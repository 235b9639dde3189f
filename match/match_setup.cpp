// Setting up a match: the mode, level and colour choices and startGame.
#include "engine/core/input.h"
#include "engine/core/messaging.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/physics/rigidbody_component.h"
#include "engine/render/camera.h"
#include "engine/render/text_mesh.h"
#include "match/ludo_game_logic.h"
#include "match/match_calls.h"
#include "match/match_settings.h"
#include "match/rules/rules.h"
#include "match/seat_table.h"

namespace ludo {
namespace {
using Settings = MatchSettings;
using Seats = SeatTable;

// Matches the whole word exactly and returns -1 for any other name, which callers take as "not a
// colour".
int colourFromWord(const std::string& name) {
    for (int c = 0; c < kColours; ++c)
        if (name == colourWord(c)) return c;
    return -1;
}
}  // namespace

// Stores the choice under the colour, while the name comes from the player's seat. With
// `selectColorPlayerNum` at 0, a pick of colour 2 copies `playerName[1]` into `tempName[2]`. The
// count is raised by the caller afterwards, so it must still be the old one here.
void LudoGameLogic::chooseColor(int colour) {
    if (!isColour(colour)) return;
    int seat = selectColorPlayerNum + 1;
    tempName[colour] = (seat >= 1 && seat <= 4) ? Settings::playerName[seat] : std::string();
    Seats::GCPlayerStatus[colour] = kPlaying;
}

void LudoGameLogic::setColourRig(bool on) {
    if (colorCam) colorCam->setActive(on);
}

void LudoGameLogic::showColourObjects() {
    for (eng::GameObject* o : {chipRed, chipBlue, chipYellow, chipGreen})
        if (o) o->setActive(true);
}

void LudoGameLogic::touchColour(eng::Vec2 screenPoint) {
    eng::Camera* cam = camera(colorCamera);
    if (!cam || !cam->isActiveAndEnabled()) return;
    eng::Ray ray = cam->screenPointToRay(screenPoint);
    auto hit = eng::Physics::raycast(ray.origin, ray.direction);
    if (!hit || !hit->object) return;
    chooseColourObject(hit->object);
}

// The colour is read from the object's name, so these objects must keep their colour words as
// names. Outside the two colour-choice states a valid object only makes the sound.
void LudoGameLogic::chooseColourObject(eng::GameObject* object) {
    int c = object ? colourFromWord(object->name()) : -1;
    if (c < 0) return;
    playSound(kSoundChipTouched);
    if (gameStatus == kStateColourVsComputer) {
        myColorId = c;
        setColourRig(false);
        gameStatus = kStateStarting;
    } else if (gameStatus == kStateColoursLocal) {
        chooseColor(c);
        object->setActive(false);  // a colour is chosen once
        if (++selectColorPlayerNum == Seats::players) {
            // `playerName` is read by seat but written by colour, so names are copied only after
            // the last choice. If the first player took colour 1 and were written at once,
            // `playerName[2]` would be lost before the second player's turn to choose.
            for (int k = 0; k < kColours; ++k)
                if (Seats::GCPlayerStatus[k] == kPlaying) Settings::setPlayerName(k, tempName[k]);
            setColourRig(false);
            gameStatus = kStateStarting;
        }
    }
}

// Resets the board, settles seats and names, picks who begins, then records the match.
// `gameStatus` is left for the caller to move on.
void LudoGameLogic::startGame() {
    gameOver = false;
    // Left over from a match that was abandoned mid-turn, these would take
    // tries from the first thrower or capture on the first move.
    playerThrows = 0;
    takeChip = kNoChip;
    for (int c = 0; c < kColours; ++c)
        if (eng::TextMesh* t = goalCounter(c)) t->text.clear();
    for (int& p : brikkePos) p = kYard;

    if (playMode == kModeComputer) {
        auto seats = seatsAgainstComputer(Seats::players, myColorId);
        for (int c = 0; c < kColours; ++c) {
            Seats::GCPlayerStatus[c] = seats[c];
            if (seats[c] != kPlaying) continue;
            // The fallback must stay the text of "YOU": `shownName` compares against it and then
            // shows the mark alone instead of adding it in brackets.
            if (c == myColorId)
                Settings::setPlayerName(c, Settings::GCMyAlias.empty() ? text("YOU") : Settings::GCMyAlias);
            else Settings::setPlayerName(c, text(std::string(defaultNameKey(c))));
        }
    }

    int first;
    if (isOnlineMode(playMode)) {
        // Read before `GCcurPlayer` is cleared below; online it carries the seat that begins.
        first = Seats::GCcurPlayer;
        // A room seats its players in list order (the matchmaker's receiver
        // keeps the statuses of a larger match itself).
        if (playMode == kModeRoom || Seats::players == 2) {
            auto seats = onlineSeats(Seats::players);
            for (int c = 0; c < kColours; ++c) Seats::GCPlayerStatus[c] = seats[c];
        }
        if (Seats::players == 2) {
            // The two seats move to the colours they play.
            first = onlineColourOfSeat(2, Seats::GCcurPlayer);
            // Seat 1 moves before seat 0. Seat 0 goes to blue, index 1, which is seat 1's own
            // slot, so the other order would overwrite the second player's alias and id.
            for (int seat = 1; seat >= 0; --seat) {
                int c = onlineColourOfSeat(2, seat);
                Seats::GCPlayerAlias[c] = Seats::GCPlayerAlias[seat];
                Seats::GCPlayerIds[c] = Seats::GCPlayerIds[seat];
            }
            if (online) online->seatsMovedToBlueAndGreen(*this);
        }
        Seats::GCcurPlayer = 0;
    } else {
        first = eng::Random::range(0, kColours);
    }
    // A starting value outside the colours falls back to `kRed` before the search for a colour
    // that is playing.
    playerTurn = firstPlayingColour(Seats::GCPlayerStatus, isColour(first) ? first : kRed);
    // Room play: the first seat of the master's list, its own, begins (blue
    // in a room of two, red in larger ones); TURNORDER confirms it.
    if (playMode == kModeRoom) playerTurn = onlineColourOfSeat(Seats::players, 0);

    showColourObjects();
    startMoveTimer();
    setFlashCircle();
    // Must follow the seat and name changes above, because it copies both into the set-up that
    // `playAgain` restores.
    recordMatchStart();

    if (Settings::DebugMode) {
        const int red[4] = {45, 45, 45, 42}, blue[4] = {45, 45, 45, 44};
        for (int k = 0; k < kChipsPerColour; ++k) {
            brikkePos[chipIndex(kRed, k)] = red[k];
            brikkePos[chipIndex(kBlue, k)] = blue[k];
        }
    }
}

// ---------------------------------------------------------------- screen buttons

void LudoGameLogic::playComputer() {
    playMode = kModeComputer;
    // Provisional; `chooseColourObject` sets the real colour after the level is chosen.
    myColorId = 0;
    gameStatus = kStateLevelChoice;
    Settings::openPlayersMenu(1);
    playSound(kSoundButton);
}

void LudoGameLogic::playLocal() {
    showColourObjects();
    playMode = kModeLocal;
    gameStatus = kStateColoursLocal;
    Settings::holdTouches();
    setColourRig(true);
    selectColorPlayerNum = 0;
    // Old `kPlaying` entries must go: the copy after the last choice takes every playing colour,
    // and would give an unchosen one an empty name.
    for (int& s : Seats::GCPlayerStatus) s = kNotInMatch;
    for (auto& n : tempName) n.clear();
    Settings::openPlayersMenu(2);
    playSound(kSoundButton);
}

void LudoGameLogic::chooseLevel(int level) {
    // A level out of range changes nothing and makes no sound.
    if (level < kEasy || level > kHard) return;
    AIDifficulty = level;
    Settings::holdTouches();
    setColourRig(true);
    gameStatus = kStateColourVsComputer;
    playSound(kSoundButton);
}

// Steps back one screen: from the computer's colours to the level, then to the mode choice. Local
// colours return straight to the mode choice, as local play has no level. Other states are
// ignored.
void LudoGameLogic::back() {
    switch (gameStatus) {
        case kStateModeChoice:
            Settings::backToMainMenu();
            playSound(kSoundButton);
            if (KavrenBanner) eng::Messaging::sendTo(KavrenBanner, "show", true);
            break;
        case kStateColourVsComputer:
            setColourRig(false);
            gameStatus = kStateLevelChoice;
            playSound(kSoundButton);
            break;
        case kStateColoursLocal:
            setColourRig(false);
            gameStatus = kStateModeChoice;
            playSound(kSoundButton);
            break;
        case kStateLevelChoice:
            gameStatus = kStateModeChoice;
            playSound(kSoundButton);
            break;
        default: break;
    }
}

}  // namespace ludo

// Storing, offering and restoring a match on one device.
#include "match/saved_match.h"

#include "engine/core/log.h"
#include "engine/prefs/preferences.h"
#include "match/ludo_game_logic.h"
#include "match/match_settings.h"
#include "match/rules/rules.h"
#include "match/seat_table.h"

namespace ludo {
namespace {
using eng::Preferences;
using Settings = MatchSettings;
using Seats = SeatTable;

bool within(int v, int lo, int hi) { return v >= lo && v <= hi; }
}  // namespace

std::string chipKey(int chip) { return "LudoBrikke" + std::to_string(chip); }
std::string statusKey(int colour) { return "GCPlayerStatus" + std::to_string(colour); }

SavedMatch readSavedMatch() {
    SavedMatch m;
    for (int k = 0; k < kChips; ++k) m.brikkePos[k] = Preferences::getInt(chipKey(k));
    for (int c = 0; c < kColours; ++c) m.GCPlayerStatus[c] = Preferences::getInt(statusKey(c));
    m.playerTurn = Preferences::getInt("LudoPlayerTurn");
    m.playMode = Preferences::getInt("PlayMode");
    m.players = Preferences::getInt("LudoPlayers");
    m.playersCompleted = Preferences::getInt("PlayersCompleted");
    m.myColorId = Preferences::getInt("MyColorID");
    return m;
}

std::string savedMatchFault(const SavedMatch& m) {
    for (int k = 0; k < kChips; ++k)
        if (!isPosition(m.brikkePos[k])) return chipKey(k) + " = " + std::to_string(m.brikkePos[k]);
    for (int c = 0; c < kColours; ++c)
        if (!within(m.GCPlayerStatus[c], 0, 2)) return statusKey(c) + " = " + std::to_string(m.GCPlayerStatus[c]);
    if (!within(m.playerTurn, 0, 3)) return "LudoPlayerTurn = " + std::to_string(m.playerTurn);
    if (!within(m.playMode, 0, 2)) return "PlayMode = " + std::to_string(m.playMode);
    if (!within(m.players, 1, 4)) return "LudoPlayers = " + std::to_string(m.players);
    if (!within(m.playersCompleted, 0, 4)) return "PlayersCompleted = " + std::to_string(m.playersCompleted);
    if (!within(m.myColorId, 0, 3)) return "MyColorID = " + std::to_string(m.myColorId);
    return savedMatchInconsistency(m);
}

// Values that are each in range can still describe no match to go on with:
// a match of mode 0 cannot be left again, nobody or only a lone colour left
// playing, or a count that disagrees with the seats, would never end.
std::string savedMatchInconsistency(const SavedMatch& m) {
    int seated = 0, finished = 0;
    for (int status : m.GCPlayerStatus) {
        seated += status != kNotInMatch;
        finished += status == kFinished;
    }
    if (m.playMode == kModeNone) return "PlayMode = 0: no match to continue";
    if (seated != m.players)
        return "LudoPlayers = " + std::to_string(m.players) + " but " + std::to_string(seated) + " colours seated";
    if (finished != m.playersCompleted)
        return "PlayersCompleted = " + std::to_string(m.playersCompleted) + " but " + std::to_string(finished) +
               " colours finished";
    if (matchDecided(m.players, finished)) return "the match is already over";
    if (m.GCPlayerStatus[m.playerTurn] != kPlaying)
        return "LudoPlayerTurn = " + std::to_string(m.playerTurn) + " is not a playing colour";
    if (m.playMode == kModeComputer && m.GCPlayerStatus[m.myColorId] == kNotInMatch)
        return "MyColorID = " + std::to_string(m.myColorId) + " is not in the match";
    return sharedSquareFault(m.brikkePos);
}

// A move onto another colour's chip captures it, unless that chip stands on
// its own start square; there the move is refused, and a chip coming out
// onto its start square captures what stands there. Chips of two colours
// can only share a square where one of them stands on its own start
// square (as a store written by another version or by hand may have it).
std::string sharedSquareFault(const Positions& brikkePos) {
    for (int a = 0; a < kChips; ++a) {
        int square = globalSquare(colourOf(a), brikkePos[a]);
        if (square == 0) continue;
        bool otherColour = false, guarded = brikkePos[a] == kStartSquare;
        for (int b = 0; b < kChips; ++b) {
            if (b == a || colourOf(b) == colourOf(a) || globalSquare(colourOf(b), brikkePos[b]) != square) continue;
            otherColour = true;
            guarded = guarded || brikkePos[b] == kStartSquare;
        }
        if (otherColour && !guarded)
            return chipKey(a) + " = " + std::to_string(brikkePos[a]) + " shares global square " +
                   std::to_string(square) + " with another colour";
    }
    return "";
}

void LudoGameLogic::preSaveGame() {
    if (!isDeviceMode(playMode)) return;
    Preferences::setInt("LudoPlayerTurn", playerTurn);
    Preferences::setInt("PlayMode", playMode);
    Preferences::setInt("LudoPlayers", Seats::players);
    Preferences::setInt("PlayersCompleted", playersCompleted);
    Preferences::setInt("MyColorID", myColorId);
    Preferences::save();
}

void LudoGameLogic::saveGame() {
    if (!isDeviceMode(playMode)) return;
    for (int k = 0; k < kChips; ++k) Preferences::setInt(chipKey(k), brikkePos[k]);
    for (int c = 0; c < kColours; ++c) Preferences::setInt(statusKey(c), Seats::GCPlayerStatus[c]);
    Preferences::setInt(kSaveGameKey, 1);
    Preferences::save();
}

bool LudoGameLogic::loadGame() {
    SavedMatch m = readSavedMatch();
    std::string fault = savedMatchFault(m);
    if (!fault.empty()) {
        eng::Log::error("Saved match is not valid (" + fault + "); it is not loaded");
        Preferences::setInt(kSaveGameKey, 0);
        Preferences::save();
        return false;
    }
    for (int k = 0; k < kChips; ++k) brikkePos[k] = m.brikkePos[k];
    for (int c = 0; c < kColours; ++c) Seats::GCPlayerStatus[c] = m.GCPlayerStatus[c];
    playerTurn = m.playerTurn;
    playMode = m.playMode;
    Seats::players = m.players;
    playersCompleted = m.playersCompleted;
    myColorId = m.myColorId;
    // A finished match earlier in this run must not freeze the loaded one.
    if (LudoGameLogic* g = instance()) g->gameOver = false;
    gameStatus = kStateWaitingForThrow;
    // The standings count from here: the throws before the save are not stored.
    if (LudoGameLogic* g = instance()) g->recordMatchStart();
    return true;
}

void LudoGameLogic::offerSavedMatch() {
    if (Preferences::getInt(kSaveGameKey) != 1) return;
    Preferences::setInt(kSaveGameKey, 0);
    Preferences::save();
    std::string fault = savedMatchFault(readSavedMatch());
    if (!fault.empty()) {
        eng::Log::error("Saved match is not valid (" + fault + "); it is not offered");
        return;
    }
    Settings::showPopup(text("LOADGAME"), 2, "LudoLoadGame");
}

// A local match under way is kept, also while its pause screen is up (the
// shell then holds gameIsPlaying false); a match that is over is not, since
// it would be offered with only one colour left to play.
bool LudoGameLogic::localMatchUnderWay() const {
    bool paused = Settings::showSettings && !Settings::showMainMenu;
    return (Settings::gameIsPlaying || paused) && matchRunning(gameStatus) &&
           (playMode == kModeComputer || playMode == kModeLocal) && !gameOver;
}

void LudoGameLogic::onApplicationQuit() {
    if (localMatchUnderWay()) {
        preSaveGame();
        saveGame();
    } else if (playMode == kModeRoom && online) {
        online->closeConnection();
    }
}

}  // namespace ludo

// The record of the match as it is played, its end, and "Play again".
#include "engine/core/time.h"
#include "engine/locale/localization.h"
#include "match/ludo_game_logic.h"
#include "match/match_calls.h"
#include "match/match_settings.h"
#include "match/match_statistics.h"
#include "match/rules/rules.h"
#include "match/seat_table.h"

namespace ludo {
namespace {
using Settings = MatchSettings;
using Seats = SeatTable;
double now() { return eng::Time::realtimeSinceStartup; }
}  // namespace

bool LudoGameLogic::ownColour(int colour) const {
    if (!isColour(colour)) return false;
    if (playMode == kModeComputer) return colour == myColorId;
    if (isOnlineMode(playMode)) return online && online->localColour() == colour;
    return false;
}

std::string LudoGameLogic::shownName(int colour) const {
    if (!isColour(colour)) return "";
    std::string name = isOnlineMode(playMode) ? Seats::GCPlayerAlias[colour] : Settings::playerName[colour + 1];
    if (!ownColour(colour)) return name;
    std::string mark = eng::Localization::text("YOU_MARK", std::string(kMatchSheet));
    if (name.empty() || name == text("YOU")) return mark;
    return name + " (" + mark + ")";
}

void LudoGameLogic::recordMatchStart() {
    std::array<bool, kColours> playing{};
    for (int c = 0; c < kColours; ++c) playing[c] = Seats::GCPlayerStatus[c] != kNotInMatch;
    record.begin(playing, now());
    lastSetUp_ = SetUp{playMode, Seats::players, myColorId, AIDifficulty, Seats::GCPlayerStatus, {}};
    for (int c = 0; c < kColours; ++c) lastSetUp_.names[c] = Settings::playerName[c + 1];
}

void LudoGameLogic::recordMatchDecided() {
    if (record.decided) return;
    record.decide(playerTurn, now());
    int captures = 0;
    bool won = false;
    for (int c = 0; c < kColours; ++c) {
        if (!record.inMatch[c]) continue;
        record.name[c] = shownName(c);
        bool own = ownColour(c);
        record.own[c] = own;
        // Local play: every colour is a player of this device.
        if (own || playMode == kModeLocal) captures += record.tally[c].captures;
        if (own && record.place[c] == 1) won = true;
    }
    DeviceStatistics::countMatch(playMode, AIDifficulty, won, captures, record.seconds);
}

bool LudoGameLogic::canPlayAgain() const {
    if (playMode == kModeRoom) {
        if (!online || !gameOver || !record.decided) return false;
        MatchOnline::Rematch m = online->rematch(*this);
        return m.possible && !m.mine;
    }
    return gameOver && record.decided && isDeviceMode(playMode) && playMode != kModeNone && lastSetUp_.mode == playMode;
}

void LudoGameLogic::playAgain() {
    if (!canPlayAgain()) return;
    if (playMode == kModeRoom) {
        // Online it is an offer to the same opponent through the room.
        playSound(kSoundButton);
        online->wantRematch(*this);
        return;
    }
    const SetUp again = lastSetUp_;
    playSound(kSoundButton);
    // Left as the main menu button leaves it; a decided match has at most
    // one colour on the board, so there is nothing to store or ask.
    endGame();
    playMode = again.mode;
    Seats::players = again.players;
    myColorId = again.myColour;
    AIDifficulty = again.level;
    for (int c = 0; c < kColours; ++c) {
        Seats::GCPlayerStatus[c] = again.status[c];
        Settings::setPlayerName(c, again.names[c]);
    }
    clearLastMatch();
    Settings::matchRestarted();
    // Update step 6 starts it (the players menu is not open).
    gameStatus = kStateStarting;
}

}  // namespace ludo

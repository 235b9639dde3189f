/*
 * Turns matchmaker events into seat table entries and sorts peer messages by kind. A found match
 * sets how many players are expected, each connection then fills the next seat, and the last one
 * sorts the ids, marks the seats as playing and finds the local seat. Names, the first seat and
 * chat lines take effect as their messages arrive, while moves and passes wait in gameActions
 * until OnlineCoupling takes them. A disconnection frees the seat and, during a match, may end the
 * game.
 */
#include "online/multiplayer.h"

#include <utility>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "match/ludo_game_logic.h"
#include "match/match_online.h"
#include "match/rules/match_state.h"
#include "online/payloads.h"
#include "shell/shell_requests.h"

namespace ludo {
namespace {

// Guards the uses of GCMyOrder as an index into the seat arrays.
bool isSeat(int s) { return s >= 0 && s < online::kSeats; }
}  // namespace

// Covers the statics, which outlive a component; connPlayers and lastLeftSeat belong to the
// instance and are not reset here.
void Multiplayer::resetClassState() {
    GCMyOrder = 0;
    gameActions.clear();
}

void Multiplayer::awake() {
    ShellRequests::GCPlayerIds[0] = "Player0";
    ShellRequests::GCPlayerIds[1] = "Player1";
    ShellRequests::GCPlayerIds[2].clear();
    ShellRequests::GCPlayerIds[3].clear();
    for (auto& a : ShellRequests::GCPlayerAlias) a.clear();
    bind("getMessage", [this](const eng::Value& v) { getMessage(v.asText()); });
    bind("sendMessage", [](const eng::Value& v) { sendMessage(v.asText()); });
    bind("sendChatMessage", [](const eng::Value& v) { sendChatMessage(v.asText()); });
    bind("matchmakerFoundMatch", [this](const eng::Value& v) { matchmakerFoundMatch(v.asInt()); });
    bind("playerConnected", [this](const eng::Value& v) { playerConnected(v.asText()); });
    bind("playerDisconnected", [this](const eng::Value& v) { playerDisconnected(v.asText()); });
    bind("matchmakerCancelled", [this] { matchmakerCancelled(); });
    bind("playerConnectionFailed", [this](const eng::Value& v) { playerConnectionFailed(v.asText()); });
    bind("friendRequestControllerFinished", [this] { friendRequestControllerFinished(); });
    bind("endMultiplayerGame", [this] { endMultiplayerGame(); });
}

// Once the local seat has left, playerDisconnected no longer counts it as playing and words its
// closing popup accordingly.
void Multiplayer::onApplicationPause(bool) {
    if (LudoGameLogic::playMode == kModeMatchmaker && isSeat(GCMyOrder))
        ShellRequests::GCPlayerStatus[GCMyOrder] = kNotInMatch;
}

void Multiplayer::getMessage(const std::string& gcmsg) {
    eng::Log::info("Peer message: " + gcmsg);
    auto m = online::parsePeerMessage(gcmsg);
    if (!m) {
        eng::Log::warning("Ignored peer message \"" + gcmsg + "\": not a valid message");
        return;
    }
    switch (m->header) {
        case online::PeerHeader::Alias:
            for (int i = 0; i < online::kSeats; ++i)
                if (ShellRequests::GCPlayerIds[i] == m->playerId) ShellRequests::GCPlayerAlias[i] = m->alias;
            break;
        case online::PeerHeader::Turn:
            // The digit keeps its added 4, because OnlineCoupling takes a value above 0 as the
            // sign that the first seat has arrived: seat 0 comes as 4.
            ShellRequests::GCcurPlayer = m->digit;
            eng::Log::info("Turn Order=" + m->text);
            break;
        case online::PeerHeader::Chat:
            ShellRequests::showChatLine(ShellRequests::GCPlayerAlias[m->seat] + ": " + m->text, 1);
            break;
        case online::PeerHeader::Move:
        // Keeps the raw text, since applyPeerAction parses it again once the match waits for a
        // throw. There is one slot, so a later action replaces an earlier one.
        case online::PeerHeader::Next: gameActions = gcmsg; break;
    }
}

// No matchmaker on this platform: nothing leaves the device.
void Multiplayer::sendMessage(const std::string&) {}
void Multiplayer::sendChatMessage(const std::string&) {}

void Multiplayer::matchmakerFoundMatch(int count) {
    eng::Log::info("matchmakerFoundMatch");
    // The count leaves out the local player: 1 means a match of two.
    ShellRequests::players = count + 1;
    ShellRequests::GCPlayerIds[0] = ShellRequests::GCMyId;
    // The local player holds seat 0 for now and is the first one counted.
    connPlayers = 1;
    ShellRequests::openChatForNewMatch();
    matchmakerMatchFound();
}

void Multiplayer::playerConnected(const std::string& playerId) {
    if (connPlayers >= online::kSeats) {
        eng::Log::warning("playerConnected: no free seat for " + playerId);
        return;
    }
    ++connPlayers;
    eng::Log::info("connPlayers=" + std::to_string(connPlayers));
    // connPlayers is already raised, so the first remote player (connPlayers 2) lands in seat 1.
    ShellRequests::GCPlayerIds[connPlayers - 1] = online::stripPeerPrefix(playerId);
    // Seats are settled only when everyone is here, as a later id could still change the sorted
    // order. The local seat is looked up afterwards because sorting may have moved it.
    if (connPlayers == ShellRequests::players) {
        sortIds();
        for (int i = 0; i < ShellRequests::players && i < online::kSeats; ++i) {
            ShellRequests::GCPlayerStatus[i] = kPlaying;
            if (ShellRequests::GCPlayerIds[i] == ShellRequests::GCMyId) GCMyOrder = i;
        }
    }
    eng::Log::info("Send alias");
    if (isSeat(GCMyOrder)) ShellRequests::GCPlayerAlias[GCMyOrder] = ShellRequests::GCMyAlias;
    if (GCMyOrder == 0) {
        eng::Log::info("I Master send out TurnOrder");
        startRoutine(makeTurnOrder());
    }
}

// Orders the ids by peerIdLess, so devices holding the same ids agree on the seats. Only ids are
// swapped; playerConnected sets the statuses and the local alias after this.
void Multiplayer::sortIds() {
    eng::Log::info("Sort start");
    int n = std::min(ShellRequests::players, online::kSeats);
    for (int j = 0; j + 1 < n; ++j)
        for (int i = j + 1; i < n; ++i)
            if (online::peerIdLess(ShellRequests::GCPlayerIds[i], ShellRequests::GCPlayerIds[j]))
                std::swap(ShellRequests::GCPlayerIds[j], ShellRequests::GCPlayerIds[i]);
}

eng::Routine Multiplayer::makeTurnOrder() {
    gameActions.clear();
    // Draws 4 to 7, a seat from 0 to 3 with 4 added.
    ShellRequests::GCcurPlayer = eng::Random::range(0, 4) + 4;
    // A copy, because the match may change GCcurPlayer during the wait below.
    int turn = ShellRequests::GCcurPlayer;
    eng::Log::info("GCcurPlayer=" + std::to_string(ShellRequests::GCcurPlayer));
    co_await eng::WaitForSeconds{1.0f};
    eng::Log::info("Turn sent: TURN" + std::to_string(turn));
}

void Multiplayer::playerDisconnected(const std::string& playerId) {
    std::string id = online::stripPeerPrefix(playerId);
    for (int i = 0; i < online::kSeats; ++i)
        if (ShellRequests::GCPlayerIds[i] == id) {
            ShellRequests::GCPlayerStatus[i] = kNotInMatch;
            lastLeftSeat = i;
        }
    // Outside a running match, freeing the seat is enough.
    if (!ShellRequests::gameIsPlaying) return;
    int inPlay = 0;
    // Finished colours do not count: with one of three finished and another leaving, inPlay is 1
    // and the game ends.
    for (int s : ShellRequests::GCPlayerStatus) inPlay += s == kPlaying;
    std::string name = ShellRequests::GCPlayerAlias[lastLeftSeat];
    if (inPlay > 1) {
        ShellRequests::showPopup("Player " + name + " disconnected", 0, "");
        return;
    }
    bool localInPlay = isSeat(GCMyOrder) && ShellRequests::GCPlayerStatus[GCMyOrder] == kPlaying;
    ShellRequests::showPopup(
        localInPlay ? "Player " + name + " disconnected\n YOU WIN" : "You disconnected\nGame Ended.", 0, "");
    ShellRequests::backToMainMenu();
}

void Multiplayer::matchmakerCancelled() {
    ShellRequests::enableChat(false);
    eng::Log::info("function matchmakerCancelled");
}

void Multiplayer::playerConnectionFailed(const std::string&) {}

void Multiplayer::friendRequestControllerFinished() { eng::Log::info("friendRequestControllerFinished"); }

void Multiplayer::endMultiplayerGame() {
    ShellRequests::players = 0;
    connPlayers = 0;
    GCMyOrder = 0;
    for (int i = 0; i < online::kSeats; ++i) {
        ShellRequests::GCPlayerStatus[i] = kNotInMatch;
        ShellRequests::GCPlayerIds[i].clear();
        ShellRequests::GCPlayerTurnOrder[i] = -1;
    }
}

}  // namespace ludo

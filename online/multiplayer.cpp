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
using S = ShellRequests;

bool isSeat(int s) { return s >= 0 && s < online::kSeats; }
}  // namespace

void Multiplayer::resetClassState() {
    GCMyOrder = 0;
    gameActions.clear();
}

void Multiplayer::awake() {
    S::GCPlayerIds[0] = "Player0";
    S::GCPlayerIds[1] = "Player1";
    S::GCPlayerIds[2].clear();
    S::GCPlayerIds[3].clear();
    for (auto& a : S::GCPlayerAlias) a.clear();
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

void Multiplayer::onApplicationPause(bool) {
    if (LudoGameLogic::playMode == kModeMatchmaker && isSeat(GCMyOrder)) S::GCPlayerStatus[GCMyOrder] = kNotInMatch;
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
                if (S::GCPlayerIds[i] == m->playerId) S::GCPlayerAlias[i] = m->alias;
            break;
        case online::PeerHeader::Turn:
            S::GCcurPlayer = m->digit;
            eng::Log::info("Turn Order=" + m->text);
            break;
        case online::PeerHeader::Chat:
            S::showChatLine(S::GCPlayerAlias[m->seat] + ": " + m->text, 1);
            break;
        case online::PeerHeader::Move:
        case online::PeerHeader::Next:
            gameActions = gcmsg;
            break;
    }
}

// No matchmaker on this platform: nothing leaves the device.
void Multiplayer::sendMessage(const std::string&) {}
void Multiplayer::sendChatMessage(const std::string&) {}

void Multiplayer::matchmakerFoundMatch(int count) {
    eng::Log::info("matchmakerFoundMatch");
    S::players = count + 1;
    S::GCPlayerIds[0] = S::GCMyId;
    connPlayers = 1;
    S::openChatForNewMatch();
    matchmakerMatchFound();
}

void Multiplayer::playerConnected(const std::string& playerId) {
    if (connPlayers >= online::kSeats) {
        eng::Log::warning("playerConnected: no free seat for " + playerId);
        return;
    }
    ++connPlayers;
    eng::Log::info("connPlayers=" + std::to_string(connPlayers));
    S::GCPlayerIds[connPlayers - 1] = online::stripPeerPrefix(playerId);
    if (connPlayers == S::players) {
        sortIds();
        for (int i = 0; i < S::players && i < online::kSeats; ++i) {
            S::GCPlayerStatus[i] = kPlaying;
            if (S::GCPlayerIds[i] == S::GCMyId) GCMyOrder = i;
        }
    }
    eng::Log::info("Send alias");
    if (isSeat(GCMyOrder)) S::GCPlayerAlias[GCMyOrder] = S::GCMyAlias;
    if (GCMyOrder == 0) {
        eng::Log::info("I Master send out TurnOrder");
        startRoutine(makeTurnOrder());
    }
}

void Multiplayer::sortIds() {
    eng::Log::info("Sort start");
    int n = std::min(S::players, online::kSeats);
    for (int j = 0; j + 1 < n; ++j)
        for (int i = j + 1; i < n; ++i)
            if (online::peerIdLess(S::GCPlayerIds[i], S::GCPlayerIds[j])) std::swap(S::GCPlayerIds[j], S::GCPlayerIds[i]);
}

eng::Routine Multiplayer::makeTurnOrder() {
    gameActions.clear();
    S::GCcurPlayer = eng::Random::range(0, 4) + 4;
    int turn = S::GCcurPlayer;
    eng::Log::info("GCcurPlayer=" + std::to_string(S::GCcurPlayer));
    co_await eng::WaitForSeconds{1.0f};
    eng::Log::info("Turn sent: TURN" + std::to_string(turn));
}

void Multiplayer::playerDisconnected(const std::string& playerId) {
    std::string id = online::stripPeerPrefix(playerId);
    for (int i = 0; i < online::kSeats; ++i)
        if (S::GCPlayerIds[i] == id) {
            S::GCPlayerStatus[i] = kNotInMatch;
            lastLeftSeat = i;
        }
    if (!S::gameIsPlaying) return;
    int inPlay = 0;
    for (int s : S::GCPlayerStatus) inPlay += s == kPlaying;
    std::string name = S::GCPlayerAlias[lastLeftSeat];
    if (inPlay > 1) {
        S::showPopup("Player " + name + " disconnected", 0, "");
        return;
    }
    bool localInPlay = isSeat(GCMyOrder) && S::GCPlayerStatus[GCMyOrder] == kPlaying;
    S::showPopup(localInPlay ? "Player " + name + " disconnected\n YOU WIN" : "You disconnected\nGame Ended.", 0, "");
    S::backToMainMenu();
}

void Multiplayer::matchmakerCancelled() {
    S::enableChat(false);
    eng::Log::info("function matchmakerCancelled");
}

void Multiplayer::playerConnectionFailed(const std::string&) {}

void Multiplayer::friendRequestControllerFinished() { eng::Log::info("friendRequestControllerFinished"); }

void Multiplayer::endMultiplayerGame() {
    S::players = 0;
    connPlayers = 0;
    GCMyOrder = 0;
    for (int i = 0; i < online::kSeats; ++i) {
        S::GCPlayerStatus[i] = kNotInMatch;
        S::GCPlayerIds[i].clear();
        S::GCPlayerTurnOrder[i] = -1;
    }
}

}  // namespace ludo

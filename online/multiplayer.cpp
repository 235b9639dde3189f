#include "online/multiplayer.h"

#include <utility>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "match/ludo_game_logic.h"
#include "match/match_online.h"
#include "match/rules/match_state.h"
#include "online/payloads.h"
#include "shell/init_state.h"

namespace ludo {
namespace {
using ShellState = InitState;

bool isSeat(int s) { return s >= 0 && s < online::kSeats; }
}  // namespace

void Multiplayer::resetClassState() {
    GCMyOrder = 0;
    gameActions.clear();
}

void Multiplayer::awake() {
    ShellState::GCPlayerIds[0] = "Player0";
    ShellState::GCPlayerIds[1] = "Player1";
    ShellState::GCPlayerIds[2].clear();
    ShellState::GCPlayerIds[3].clear();
    for (auto& a : ShellState::GCPlayerAlias) a.clear();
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
    if (LudoGameLogic::playMode == kModeMatchmaker && isSeat(GCMyOrder))
        ShellState::GCPlayerStatus[GCMyOrder] = kNotInMatch;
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
                if (ShellState::GCPlayerIds[i] == m->playerId) ShellState::GCPlayerAlias[i] = m->alias;
            break;
        case online::PeerHeader::Turn:
            ShellState::GCcurPlayer = m->digit;
            eng::Log::info("Turn Order=" + m->text);
            break;
        case online::PeerHeader::Chat:
            ShellState::showChatLine(ShellState::GCPlayerAlias[m->seat] + ": " + m->text, 1);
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
    ShellState::players = count + 1;
    ShellState::GCPlayerIds[0] = ShellState::GCMyId;
    connPlayers = 1;
    ShellState::openChatForNewMatch();
    matchmakerMatchFound();
}

void Multiplayer::playerConnected(const std::string& playerId) {
    if (connPlayers >= online::kSeats) {
        eng::Log::warning("playerConnected: no free seat for " + playerId);
        return;
    }
    ++connPlayers;
    eng::Log::info("connPlayers=" + std::to_string(connPlayers));
    ShellState::GCPlayerIds[connPlayers - 1] = online::stripPeerPrefix(playerId);
    if (connPlayers == ShellState::players) {
        sortIds();
        for (int i = 0; i < ShellState::players && i < online::kSeats; ++i) {
            ShellState::GCPlayerStatus[i] = kPlaying;
            if (ShellState::GCPlayerIds[i] == ShellState::GCMyId) GCMyOrder = i;
        }
    }
    eng::Log::info("Send alias");
    if (isSeat(GCMyOrder)) ShellState::GCPlayerAlias[GCMyOrder] = ShellState::GCMyAlias;
    if (GCMyOrder == 0) {
        eng::Log::info("I Master send out TurnOrder");
        startRoutine(makeTurnOrder());
    }
}

void Multiplayer::sortIds() {
    eng::Log::info("Sort start");
    int n = std::min(ShellState::players, online::kSeats);
    for (int j = 0; j + 1 < n; ++j)
        for (int i = j + 1; i < n; ++i)
            if (online::peerIdLess(ShellState::GCPlayerIds[i], ShellState::GCPlayerIds[j]))
                std::swap(ShellState::GCPlayerIds[j], ShellState::GCPlayerIds[i]);
}

eng::Routine Multiplayer::makeTurnOrder() {
    gameActions.clear();
    ShellState::GCcurPlayer = eng::Random::range(0, 4) + 4;
    int turn = ShellState::GCcurPlayer;
    eng::Log::info("GCcurPlayer=" + std::to_string(ShellState::GCcurPlayer));
    co_await eng::WaitForSeconds{1.0f};
    eng::Log::info("Turn sent: TURN" + std::to_string(turn));
}

void Multiplayer::playerDisconnected(const std::string& playerId) {
    std::string id = online::stripPeerPrefix(playerId);
    for (int i = 0; i < online::kSeats; ++i)
        if (ShellState::GCPlayerIds[i] == id) {
            ShellState::GCPlayerStatus[i] = kNotInMatch;
            lastLeftSeat = i;
        }
    if (!ShellState::gameIsPlaying) return;
    int inPlay = 0;
    for (int s : ShellState::GCPlayerStatus) inPlay += s == kPlaying;
    std::string name = ShellState::GCPlayerAlias[lastLeftSeat];
    if (inPlay > 1) {
        ShellState::showPopup("Player " + name + " disconnected", 0, "");
        return;
    }
    bool localInPlay = isSeat(GCMyOrder) && ShellState::GCPlayerStatus[GCMyOrder] == kPlaying;
    ShellState::showPopup(localInPlay ? "Player " + name + " disconnected\n YOU WIN" : "You disconnected\nGame Ended.",
                          0, "");
    ShellState::backToMainMenu();
}

void Multiplayer::matchmakerCancelled() {
    ShellState::enableChat(false);
    eng::Log::info("function matchmakerCancelled");
}

void Multiplayer::playerConnectionFailed(const std::string&) {}

void Multiplayer::friendRequestControllerFinished() { eng::Log::info("friendRequestControllerFinished"); }

void Multiplayer::endMultiplayerGame() {
    ShellState::players = 0;
    connPlayers = 0;
    GCMyOrder = 0;
    for (int i = 0; i < online::kSeats; ++i) {
        ShellState::GCPlayerStatus[i] = kNotInMatch;
        ShellState::GCPlayerIds[i].clear();
        ShellState::GCPlayerTurnOrder[i] = -1;
    }
}

}  // namespace ludo

// Turn order and the master hand-over of RPC_TurnBased_Controller.
#include <algorithm>
#include <charconv>

#include "engine/core/log.h"
#include "online/payloads.h"
#include "online/rpc_turn_based_controller.h"

namespace ludo {
namespace {

const char* trueFalse(bool b) { return b ? "True" : "False"; }

// Joins the first n ids with commas, clamped to the list's size; an n of zero or less gives an
// empty string.
std::string joinIds(const std::vector<eng::RelayPlayer>& players, int n) {
    std::string s;
    for (int i = 0; i < n && i < static_cast<int>(players.size()); ++i) {
        if (i > 0) s += ",";
        s += std::to_string(players[i].id);
    }
    return s;
}

// Reads "count:id,id,..." as written by makePlayerListString.
void readPlayerList(const std::string& text, int& count, std::vector<int>& ids) {
    // Both outputs are cleared first, so a text without a colon yields count 0 and no ids. "2:5,9"
    // yields count 2 and ids 5 and 9. The count is the number written before the colon and is not
    // compared with the ids, so callers bound their loops by both.
    count = 0;
    ids.clear();
    size_t colon = text.find(':');
    if (colon == std::string::npos) return;
    std::from_chars(text.data(), text.data() + colon, count);
    size_t start = colon + 1;
    while (start < text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        int id = 0;
        std::from_chars(text.data() + start, text.data() + comma, id);
        ids.push_back(id);
        start = comma + 1;
    }
}

}  // namespace

void RPC_TurnBased_Controller::startGameInit() {
    RoomPicture& r = room();
    ChannelState& ch = channel();
    startedGameInitDone = true;
    eng::Log::info(std::string("startGameInit: isMaster=") + trueFalse(r.isMaster) + " myID=" + std::to_string(r.myID));
    if (r.isMaster) {
        makeTurnOrder();
        ch.seatIds.clear();
        for (int i = 0; i < r.players && i < static_cast<int>(r.gamePlayers.size()); ++i)
            ch.seatIds.push_back(r.gamePlayers[i].id);
        ch.curPlayerTurn = r.myID;
        queueMasterMessage(std::string(online::kTurnOrder), turnOrder);
        ch.myTurn = true;
    }
    makePlayerListString();
    playerNumberChanged();
}

void RPC_TurnBased_Controller::makeTurnOrder() {
    // The number before the colon is this player's id, not a count as in gamePlayersString: player
    // 7 in a room of 3, 7 and 9 writes "7:3,7,9".
    turnOrder = std::to_string(room().myID) + ":" + joinIds(room().gamePlayers, room().players);
    eng::Log::info("TurnOrder=" + turnOrder);
}

void RPC_TurnBased_Controller::makePlayerListString() {
    const auto& list = room().gamePlayers;
    gamePlayersString = std::to_string(list.size()) + ":" + joinIds(list, static_cast<int>(list.size()));
    eng::Log::info("gamePlayersString=" + gamePlayersString);
    eng::Log::info(std::string("isMaster=") + trueFalse(room().isMaster) + " myID=" + std::to_string(room().myID));
}

// Moves the confirmations to the players' new slots, matching by id between gamePlayersString, the
// order at the last call, and the present list. If "3:4,6,9" had confirmations 0,1,0 and player 6
// leaves, slot 1 now belongs to 9 and takes the old slot 2 value, 0.
void RPC_TurnBased_Controller::playerNumberChanged() {
    if (!room().isMaster) return;
    ChannelState& ch = channel();
    // A copy is needed because the slots are overwritten while old values are still being read.
    // Players without an old slot keep the 1 set below.
    std::vector<int> saved = ch.lastClientConfirmID;
    for (int& c : ch.lastClientConfirmID) c = 1;
    int count = 0;
    std::vector<int> recorded;
    readPlayerList(gamePlayersString, count, recorded);
    const auto& list = room().gamePlayers;
    for (size_t i = 0; i < list.size() && i < ch.lastClientConfirmID.size(); ++i)
        for (int j = 0; j < count && j < static_cast<int>(recorded.size()) && j < static_cast<int>(saved.size()); ++j)
            if (list[i].id == recorded[j]) ch.lastClientConfirmID[i] = saved[j];
    // Records the present order as the baseline for the next change, so it has to come after the
    // matching.
    makePlayerListString();
}

void RPC_TurnBased_Controller::newMasterDetected() {
    RoomPicture& r = room();
    ChannelState& ch = channel();
    r.newMasterDetected = false;
    if (ch.myConfirmID != 0 && r.isMaster) {
        // The command was on its way to the old master: handle it here.
        ch.toMasterSenderID = r.myID;
        ch.toMasterCommand = ch.unconfirmedCommand;
        ch.toMasterMessage = ch.unconfirmedMessage;
        resetClientMessageVars();
        doReceivedMasterCommand();
        while (!ch.toMasterQueue.empty()) {
            ch.toMasterCommand = ch.toMasterQueue.front().first;
            ch.toMasterMessage = ch.toMasterQueue.front().second;
            ch.toMasterQueue.pop_front();
            doReceivedMasterCommand();
        }
    }
    if (r.isMaster) {
        // Ends the old master's wait; master messages queued above survive.
        resetMasterMessageVars();
        if (!ch.myTurn && ch.curPlayerTurn >= 0 && r.slotOf(ch.curPlayerTurn) < 0) {
            // The turn is a leaver's (mostly the old master's own): its colour
            // is this device's to play now. Everybody hears whose turn it is,
            // a device that missed the old master's last word included.
            queueMasterMessage(std::string(online::kPlayerTurn), std::to_string(ch.curPlayerTurn));
            ch.deliver(std::string(online::kPlayerTurn), std::to_string(ch.curPlayerTurn));
            eng::Log::info("The turn of " + std::to_string(ch.curPlayerTurn) + ", who left, is played here");
        } else if (!ch.myTurn) {
            onMasterChangeWhoTurnCheckTimer = 0;
            onMasterChangeWhoTurnCheck = true;
            eng::Log::info("PlayerTurn timer started");
        }
    } else if (ch.myTurn) {
        sendGameMessageToMaster(std::string(online::kStillMyTurn), "");
        eng::Log::info("I not Master, send STILLMYTURN");
    }
}

void RPC_TurnBased_Controller::handTurnOn(int from, const std::string& extraCommand) {
    ChannelState& ch = channel();
    stopWhoTurnCheck();  // the turn is known: see doReceivedMasterCommand
    ch.curPlayerTurn = nextPlayer(from, extraCommand);
    ch.myTurn = ch.curPlayerTurn == room().myID;
    // The master's own move is already on its board: the bare id.
    ch.deliver(std::string(online::kPlayerTurn), std::to_string(ch.curPlayerTurn));
}

int RPC_TurnBased_Controller::nextPlayer(int id, const std::string& extraCommand) {
    const RoomPicture& r = room();
    int n = std::min(r.players, static_cast<int>(r.gamePlayers.size()));
    if (n <= 0) {
        eng::Log::warning("nextPlayer: nobody in the room, the turn stays with " + std::to_string(id));
        return id;
    }
    const auto& seats = channel().seatIds;
    if (!seats.empty()) {
        // Round the seats of the match, leavers' colours included; from an
        // id that has no seat (-1: none known yet), the first seat.
        auto at = std::find(seats.begin(), seats.end(), id);
        int result =
            at == seats.end() ? seats.front() : seats[static_cast<size_t>(at - seats.begin() + 1) % seats.size()];
        std::string text = std::to_string(result);
        if (!extraCommand.empty()) text += ":" + extraCommand;
        queueMasterMessage(std::string(online::kPlayerTurn), text);
        return result;
    }
    // The present player with the next higher id, after the highest the lowest.
    bool found = false;
    int next = 0, lowest = 0;
    for (int i = 0; i < n; ++i) {
        int pid = r.gamePlayers[i].id;
        if (i == 0 || pid < lowest) lowest = pid;
        if (pid > id && (!found || pid < next)) {
            next = pid;
            found = true;
        }
    }
    int result = found ? next : lowest;
    std::string text = std::to_string(result);
    if (!extraCommand.empty()) text += ":" + extraCommand;
    queueMasterMessage(std::string(online::kPlayerTurn), text);
    return result;
}

int RPC_TurnBased_Controller::getPlayerDataPosInArray(int id) const { return room().slotOf(id); }

}  // namespace ludo

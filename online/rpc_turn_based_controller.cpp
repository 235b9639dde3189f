// The confirmed command channel: remote methods, the per-frame pass, the
// outbox and the master's handling of accepted commands.
#include "online/rpc_turn_based_controller.h"

#include <algorithm>
#include <variant>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "online/payloads.h"
#include "online/room_client.h"

namespace ludo {
namespace {

// The calls answered and repeated by this channel (game messages, their
// receipts, commands to the master and its confirmations) need no
// acknowledgement from the transport as well; chat has no answer and goes
// reliably.
constexpr auto kConfirmed = eng::RelayDelivery::ConfirmedByGame;

constexpr float kConfirmRetrySeconds = 2.5f;
constexpr float kReceiptRetrySeconds = 1.5f;
// A master message is resent until every player has answered: the first
// three resends 1.5 s apart, then each wait half as long again as the one
// before, up to kLongestReceiptWait. Giving one up would leave the devices
// with different boards or nobody able to throw.
constexpr int kEvenResends = 3;
constexpr float kLongestReceiptWait = 4.0f;

float receiptWait(int resends) {
    float wait = kReceiptRetrySeconds;
    for (int n = kEvenResends; n <= resends && wait < kLongestReceiptWait; ++n) wait *= 1.5f;
    return wait < kLongestReceiptWait ? wait : kLongestReceiptWait;
}

const char* trueFalse(bool b) { return b ? "True" : "False"; }

// Succeeds only if argument i exists and holds a string; otherwise `out` keeps its old value. An
// index past the end is a plain false, not an error.
bool textArg(const std::vector<eng::RelayArg>& args, size_t i, std::string& out) {
    if (i >= args.size() || !std::holds_alternative<std::string>(args[i])) return false;
    out = std::get<std::string>(args[i]);
    return true;
}

// The same rule for numbers: the argument must hold exactly a 32-bit integer, and no other type is
// converted.
bool intArg(const std::vector<eng::RelayArg>& args, size_t i, int& out) {
    if (i >= args.size() || !std::holds_alternative<std::int32_t>(args[i])) return false;
    out = std::get<std::int32_t>(args[i]);
    return true;
}

std::string who(const eng::RelayPlayer& p) { return p.name + " (ID=" + std::to_string(p.id) + ")"; }

}  // namespace

void RPC_TurnBased_Controller::awake() {
    state_ = OnlineState::forNewComponents();
    init();
    channel().lastMessageID = 0;
    channel().curPlayerTurn = -1;
    channel().myTurn = false;
    gamePlayersString.clear();
    bind("RoomDisconnectFromGame", [this] {
        eng::Log::info("RoomDisconnectFromGame: channel reset");
        // Moves that reached this device and that its match has not taken yet
        // (the opponent's last one, accepted here or waiting in the inbox)
        // outlive the reset: the match applies them before it declares the
        // player left alone the winner.
        std::vector<ChannelState::InboxEntry> untaken = untakenMoves();
        init();
        for (const auto& e : untaken) channel().deliver(e.command, e.message, e.senderID);
    });
}

// Hooks onRelayEvent() into the RoomClient on the same object. Without one, no remote call comes
// in and call() returns false for everything going out.
void RPC_TurnBased_Controller::start() {
    roomClient_ = gameObject()->getComponent<RoomClient>();
    if (roomClient_) roomClient_->setEventListener([this](const eng::RelayEvent& e) { onRelayEvent(e); });
    else eng::Log::error("RPC_TurnBased_Controller: no RoomClient on " + gameObject()->name());
}

void RPC_TurnBased_Controller::onRelayEvent(const eng::RelayEvent& e) {
    if (e.type == eng::RelayEventType::Call) receiveCall(e.player, e.method, e.args);
    if (e.type == eng::RelayEventType::JoinedRoom) {
        // Message ids count within one room: a new room starts both devices at 0.
        channel().lastMessageID = 0;
        channel().boardTagIn.clear();
        channel().boardTagOut.clear();
        // Nobody's turn until the master's TURNORDER says who begins: a turn
        // still held at the end of the previous match would let this device
        // throw as well.
        channel().curPlayerTurn = -1;
        channel().myTurn = false;
    }
}

bool RPC_TurnBased_Controller::call(const std::string& method, const std::vector<eng::RelayArg>& args,
                                    eng::RelayTarget target, eng::RelayDelivery delivery) {
    if (!roomClient_) return false;
    return roomClient_->transport().call(method, args, target, delivery);
}

bool RPC_TurnBased_Controller::inList(const eng::RelayPlayer& p) const { return room().slotOf(p.id) >= 0; }

// ---------------------------------------------------------------- per-frame pass

void RPC_TurnBased_Controller::update() {
    ChannelState& ch = channel();
    RoomPicture& r = room();
    float dt = eng::Time::deltaTime;

    // 1-3: match start, player list, master change
    if (r.gameStarted && !startedGameInitDone) startGameInit();
    if (r.gameStarted && r.numberOfPlayersChanged) {
        playerNumberChanged();
        r.numberOfPlayersChanged = false;
    }
    if (r.gameStarted && r.newMasterDetected) newMasterDetected();

    // 4: confirmation wait, then the next queued command to the master
    if (ch.myConfirmID != 0) {
        ch.waitForConfirmationTimer += dt;
        if (ch.waitForConfirmationTimer > kConfirmRetrySeconds) {
            ch.waitForConfirmationTimer = 0;
            std::string line = "Retry send to Master, Command=" + ch.unconfirmedCommand +
                               " Message=" + ch.unconfirmedMessage + " ID=" + std::to_string(ch.myConfirmID);
            if (!ch.unconfirmedCommand.empty()) {
                eng::Log::info(line);
                resendToMaster();
            } else {
                eng::Log::error("This should not happen (empty command)!! " + line);
            }
        }
    } else if (!ch.toMasterQueue.empty() && !r.isMaster) {
        auto [command, message] = ch.toMasterQueue.front();
        ch.toMasterQueue.pop_front();
        sendGameMessageToMaster(command, message);
    }

    // 5: receipt wait; without anybody else in the room there is nobody to answer
    if (waitReceivedMSGConfirm) {
        ch.waitForConfirmationTimer += dt;
        if (r.players <= 1) {
            resetMasterMessageVars();
            eng::Log::warning("MaxRetry Failed(ts): nobody else is in the room");
        } else if (receiptsComplete()) {
            // The last missing answer was a player's who has left since.
            resetMasterMessageVars();
        } else if (ch.waitForConfirmationTimer > receiptWait(resendCount)) {
            ++resendCount;
            ch.waitForConfirmationTimer = 0;
            eng::Log::warning("Retry attempt " + std::to_string(resendCount) + ", MasterCommand=" + ch.MasterCommand +
                              ", MasterMessage=" + ch.MasterMessage +
                              ", lastMessageID=" + std::to_string(ch.lastMessageID));
            sendGameMessage(true);
        }
    }

    // 6: the deferred answer, else the accepted command and the next master message
    if (!ch.msgLock.empty()) {
        std::string lock = ch.msgLock;
        ch.msgLock.clear();
        if (lock == "ReceiptGameMessage") {
            call("ReceiptGameMessage", {ch.lastMessageID, r.myID}, eng::RelayTarget::Master, kConfirmed);
        } else if (lock == "ConfirmFromMaster") {
            std::vector<eng::RelayArg> args{ch.toMasterConfirmID};
            if (!ch.boardTagOut.empty()) args.emplace_back(ch.boardTagOut);
            call("ConfirmFromMaster", args, eng::RelayTarget::Others, kConfirmed);
        } else if (lock == "resetMasterMessageVars") {
            resetMasterMessageVars();
        }
    } else {
        // Commands from the others are handled while a master message still
        // waits for receipts: that wait has no limit now, and the others'
        // turns must not hang on one lost receipt.
        if (ch.receivedCommandToMaster && r.isMaster) {
            if (!accepted_.empty()) {
                Accepted a = accepted_.front();
                accepted_.erase(accepted_.begin());
                ch.toMasterSenderID = a.sender;
                ch.toMasterCommand = a.command;
                ch.toMasterMessage = a.message;
            }
            ch.receivedCommandToMaster = !accepted_.empty();
            doReceivedMasterCommand();
        }
        if (!waitReceivedMSGConfirm && r.isMaster) {
            if (!ch.MasterSendMessage && !ch.masterQueue.empty()) {
                ch.MasterCommand = ch.masterQueue.front().first;
                ch.MasterMessage = ch.masterQueue.front().second;
                ch.masterQueue.pop_front();
                ch.MasterSendMessage = true;
            }
            if (ch.MasterSendMessage) sendGameMessage();
        }
    }

    // 7: who-turn check after a master change
    if (onMasterChangeWhoTurnCheck) {
        onMasterChangeWhoTurnCheckTimer += dt;
        if (onMasterChangeWhoTurnCheckTimer > 5.0f) {
            stopWhoTurnCheck();
            handTurnOn(ch.curPlayerTurn, "");
        }
    }

    // 8
    checkCommandOut();
}

// ---------------------------------------------------------------- sending

void RPC_TurnBased_Controller::queueMasterMessage(const std::string& command, const std::string& message) {
    channel().masterQueue.emplace_back(command, message);
}

void RPC_TurnBased_Controller::sendGameMessage(bool resend) {
    ChannelState& ch = channel();
    if (!resend) {
        ++ch.lastMessageID;
        ch.waitForConfirmationTimer = 0;
    }
    ch.MasterSendMessage = false;
    auto target = ch.MasterBuffered ? eng::RelayTarget::OthersBuffered : eng::RelayTarget::Others;
    ch.MasterBuffered = false;
    std::vector<eng::RelayArg> args{ch.MasterCommand, ch.MasterMessage, ch.lastMessageID};
    if (!ch.boardTagOut.empty()) args.emplace_back(ch.boardTagOut);
    call("GameMessage", args, target, kConfirmed);
    eng::Log::info("GameMessage Sent: MasterCommand=" + ch.MasterCommand + ", MasterMessage=" + ch.MasterMessage +
                   ", lastMessageID=" + std::to_string(ch.lastMessageID) + ", resend=" + trueFalse(resend));
    waitReceivedMSGConfirm = true;
    ch.receiptsPending = true;
    noteReceipt(room().myID);
}

void RPC_TurnBased_Controller::sendGameMessageToMaster(const std::string& command, const std::string& message) {
    ChannelState& ch = channel();
    if (ch.myConfirmID != 0) {
        // One command is on its way: it goes again, the new one waits its turn.
        resendToMaster();
        ch.toMasterQueue.emplace_back(command, message);
        return;
    }
    ch.myConfirmID = eng::Random::range(10, 9000000);
    ch.unconfirmedCommand = command;
    ch.unconfirmedMessage = message;
    ch.waitForConfirmationTimer = 0;
    call("GameMessageToMaster", {command, message, ch.myConfirmID}, eng::RelayTarget::Master, kConfirmed);
}

void RPC_TurnBased_Controller::resendToMaster() {
    const ChannelState& ch = channel();
    call("GameMessageToMaster", {ch.unconfirmedCommand, ch.unconfirmedMessage, ch.myConfirmID},
         eng::RelayTarget::Master, kConfirmed);
}

void RPC_TurnBased_Controller::sendChat(const std::string& message) {
    call("ChatMessage", {message}, eng::RelayTarget::Others);
}

void RPC_TurnBased_Controller::checkCommandOut() {
    ChannelState& ch = channel();
    RoomPicture& r = room();
    while (!ch.chatOut.empty()) {
        sendChat(ch.chatOut.front());
        ch.chatOut.pop_front();
    }
    if (ch.gameCommandOut.empty()) return;
    const std::string word = ch.gameCommandOut;
    const std::string payload = ch.gameMessageOut;
    ch.gameCommandOut.clear();
    ch.gameMessageOut.clear();
    if (word == online::kTurnOver) {
        ch.myTurn = false;
        if (r.isMaster) {
            // The turn that ends was the master's own or that of a colour its
            // device plays for a player who left (curPlayerTurn names it).
            handTurnOn(ch.curPlayerTurn >= 0 ? ch.curPlayerTurn : r.myID, payload);
        } else {
            sendGameMessageToMaster(word, payload);
        }
    } else if (word == online::kChat) {
        sendChat(payload);
    } else if (r.isMaster) {
        queueMasterMessage(word, payload);
    } else {
        sendGameMessageToMaster(word, payload);
    }
}

// ---------------------------------------------------------------- receiving

void RPC_TurnBased_Controller::receiveCall(const eng::RelayPlayer& sender, const std::string& method,
                                           const std::vector<eng::RelayArg>& args) {
    std::string a, b, tag;
    int n = 0, m = 0;
    bool ok = false;
    // The master's board tag may follow the arguments of its two calls.
    auto tagAt = [&](size_t i) { return args.size() == i || (args.size() == i + 1 && textArg(args, i, tag)); };
    if (method == "GameMessage") {
        ok = tagAt(3) && textArg(args, 0, a) && textArg(args, 1, b) && intArg(args, 2, n);
        if (ok) GameMessage(sender, a, b, n, tag);
    } else if (method == "ReceiptGameMessage") {
        ok = args.size() == 2 && intArg(args, 0, n) && intArg(args, 1, m);
        if (ok) ReceiptGameMessage(sender, n, m);
    } else if (method == "GameMessageToMaster") {
        ok = args.size() == 3 && textArg(args, 0, a) && textArg(args, 1, b) && intArg(args, 2, n);
        if (ok) GameMessageToMaster(sender, a, b, n);
    } else if (method == "ConfirmFromMaster") {
        ok = tagAt(1) && intArg(args, 0, n);
        if (ok) ConfirmFromMaster(sender, n, tag);
    } else if (method == "ChatMessage") {
        ok = args.size() == 1 && textArg(args, 0, a);
        if (ok) ChatMessage(sender, a);
    } else {
        eng::Log::warning("Ignored unknown remote method \"" + method + "\" from " + who(sender));
        return;
    }
    if (!ok) eng::Log::warning("Ignored \"" + method + "\" with bad arguments from " + who(sender));
}

bool RPC_TurnBased_Controller::namesRoomPlayers(const std::string& command, const std::string& message) const {
    if (command == online::kTurnOrder) {
        auto t = online::parseTurnOrder(message);
        if (!t || static_cast<int>(t->ids.size()) != room().players) return false;
        for (int id : t->ids)
            if (room().slotOf(id) < 0) return false;
        return true;
    }
    if (command == online::kPlayerTurn) {
        // The turn may be a leaver's colour, which the master's device plays.
        auto p = online::parsePlayerTurn(message);
        const auto& seats = channel().seatIds;
        return p && (room().slotOf(p->id) >= 0 || std::find(seats.begin(), seats.end(), p->id) != seats.end());
    }
    return true;
}

void RPC_TurnBased_Controller::GameMessage(const eng::RelayPlayer& sender, const std::string& command,
                                           const std::string& message, int messageID, const std::string& boardTag) {
    RoomPicture& r = room();
    ChannelState& ch = channel();
    if (r.isMaster || sender.id != r.masterID || !inList(sender)) {
        eng::Log::warning("Ignored GameMessage from " + who(sender) + ", who is not the room's master");
        return;
    }
    noteBoardTag(boardTag);
    if (messageID > ch.lastMessageID) {
        ch.lastMessageID = messageID;
        if (!online::isMasterMessage(command, message) || !namesRoomPlayers(command, message))
            eng::Log::warning("Ignored GameMessage " + command + " \"" + message +
                              "\" from the master: not a valid command");
        else doGameActions(command, message);
    }
    ch.msgLock = "ReceiptGameMessage";
}

void RPC_TurnBased_Controller::doGameActions(const std::string& command, const std::string& message) {
    ChannelState& ch = channel();
    ch.deliver(command, message);
    if (command == online::kTurnOrder) {
        if (auto t = online::parseTurnOrder(message)) ch.seatIds = t->ids;
    }
    if (command == online::kPlayerTurn || command == online::kTurnOrder) {
        auto id = online::parseRelayId(std::string_view(message).substr(0, message.find(':')));
        if (id) {
            ch.curPlayerTurn = *id;
            ch.myTurn = ch.curPlayerTurn == room().myID;
        }
    }
}

void RPC_TurnBased_Controller::ReceiptGameMessage(const eng::RelayPlayer& sender, int messageID, int playerID) {
    RoomPicture& r = room();
    ChannelState& ch = channel();
    if (!r.isMaster || !inList(sender) || playerID != sender.id) {
        eng::Log::warning("Ignored ReceiptGameMessage from " + who(sender));
        return;
    }
    // Only receipts for the message now waiting count; late repeats of an
    // answered one would end the wait of the next.
    if (messageID != ch.lastMessageID || !waitReceivedMSGConfirm) return;
    noteReceipt(sender.id);
    if (receiptsComplete()) ch.msgLock = "resetMasterMessageVars";
}

void RPC_TurnBased_Controller::noteReceipt(int playerID) {
    auto& from = channel().receiptsFrom;
    if (std::find(from.begin(), from.end(), playerID) == from.end()) from.push_back(playerID);
}

bool RPC_TurnBased_Controller::receiptsComplete() const {
    const RoomPicture& r = room();
    const auto& from = channel().receiptsFrom;
    for (int i = 0; i < r.players && i < static_cast<int>(r.gamePlayers.size()); ++i)
        if (std::find(from.begin(), from.end(), r.gamePlayers[i].id) == from.end()) return false;
    return true;
}

void RPC_TurnBased_Controller::GameMessageToMaster(const eng::RelayPlayer& sender, const std::string& command,
                                                   const std::string& message, int confirmID) {
    RoomPicture& r = room();
    ChannelState& ch = channel();
    // The slot is also the index into lastClientConfirmID, which keeps one id for each player.
    int slot = r.slotOf(sender.id);
    if (!r.isMaster || slot < 0 || slot >= static_cast<int>(ch.lastClientConfirmID.size())) {
        eng::Log::warning("Ignored GameMessageToMaster from " + who(sender));
        return;
    }
    // A refused command leaves before its id is noted, so it is neither queued nor confirmed.
    if (!online::isCommandToMaster(command, message)) {
        eng::Log::warning("Ignored GameMessageToMaster " + command + " \"" + message + "\" from " + who(sender) +
                          ": not a valid command");
        return;
    }
    // An id equal to the sender's last one marks a repeat. Say 512 arrives: it is stored and
    // queued. If the confirmation gets lost and 512 arrives again, this block is skipped and the
    // confirmation alone is sent anew.
    if (confirmID != ch.lastClientConfirmID[slot]) {
        ch.toMasterConfirmID = confirmID;
        // Id 1 is the exception: it is not remembered, so every arrival counts as a new command,
        // and no confirmation follows below.
        if (confirmID != 1) ch.lastClientConfirmID[slot] = confirmID;
        accepted_.push_back(Accepted{sender.id, command, message, confirmID});
        ch.receivedCommandToMaster = true;
    }
    if (confirmID != 1) {
        ch.toMasterConfirmID = confirmID;
        // Confirms acceptance, not completion: update() sends this answer first and handles the
        // queued command in a later pass.
        ch.msgLock = "ConfirmFromMaster";
    }
}

void RPC_TurnBased_Controller::ConfirmFromMaster(const eng::RelayPlayer& sender, int confirmID,
                                                 const std::string& boardTag) {
    if (sender.id != room().masterID || !inList(sender)) {
        eng::Log::warning("Ignored ConfirmFromMaster from " + who(sender) + ", who is not the room's master");
        return;
    }
    noteBoardTag(boardTag);
    if (confirmID == channel().myConfirmID) resetClientMessageVars();
}

void RPC_TurnBased_Controller::ChatMessage(const eng::RelayPlayer& sender, const std::string& message) {
    const eng::RelayPlayer* p = room().player(sender.id);
    if (!p) {
        eng::Log::warning("Ignored ChatMessage from " + who(sender) + ", who is not in the room");
        return;
    }
    // The shown name comes from the room's own player list, looked up by id, and not from the
    // event.
    channel().deliver(std::string(online::kChat), p->name + ": " + message, p->id);
}

void RPC_TurnBased_Controller::noteBoardTag(const std::string& text) {
    if (text.empty()) return;
    auto tag = online::parseBoardTag(text);
    if (!tag) {
        eng::Log::warning("Ignored board tag \"" + text + "\" from the master");
        return;
    }
    // Tags travel on calls that can overtake one another: the newest counts.
    auto known = online::parseBoardTag(channel().boardTagIn);
    if (!known || tag->checkpoint >= known->checkpoint) channel().boardTagIn = text;
}

// ---------------------------------------------------------------- master side

void RPC_TurnBased_Controller::doReceivedMasterCommand() {
    ChannelState& ch = channel();
    if (ch.toMasterCommand == online::kTurnOver) {
        // Whose turn it was is known now: a who-turn check still running
        // would hand on the turn of whoever holds it by then.
        stopWhoTurnCheck();
        ch.curPlayerTurn = nextPlayer(ch.toMasterSenderID, ch.toMasterMessage);
        ch.myTurn = ch.curPlayerTurn == room().myID;
        std::string text = std::to_string(ch.curPlayerTurn);
        if (!ch.toMasterMessage.empty()) text += ":" + ch.toMasterMessage;
        ch.deliver(std::string(online::kPlayerTurn), text);
    } else if (ch.toMasterCommand == online::kStillMyTurn) {
        ch.curPlayerTurn = ch.toMasterSenderID;
        stopWhoTurnCheck();
    } else {
        ch.deliver(ch.toMasterCommand, ch.toMasterMessage);
        // With more than two in the room a move (a six, thrown again) must
        // reach the others as well; its sender does not apply it twice.
        if (ch.toMasterCommand == online::kMove && room().players > 2)
            queueMasterMessage(ch.toMasterCommand, ch.toMasterMessage);
    }
}

// ---------------------------------------------------------------- resets

void RPC_TurnBased_Controller::resetMasterMessageVars() {
    ChannelState& ch = channel();
    ch.receiptsFrom.clear();
    ch.waitForConfirmationTimer = 0;
    waitReceivedMSGConfirm = false;
    ch.receiptsPending = false;
    resendCount = 0;
    ch.MasterSendMessage = false;
    ch.msgLock.clear();
}

void RPC_TurnBased_Controller::resetClientMessageVars() {
    ChannelState& ch = channel();
    ch.waitForConfirmationTimer = 0;
    ch.unconfirmedCommand.clear();
    ch.unconfirmedMessage.clear();
    // 0 frees the channel to the master: the next update() may send the following entry of
    // toMasterQueue.
    ch.myConfirmID = 0;
}

void RPC_TurnBased_Controller::stopWhoTurnCheck() {
    onMasterChangeWhoTurnCheck = false;
    onMasterChangeWhoTurnCheckTimer = 0;
}

std::vector<ChannelState::InboxEntry> RPC_TurnBased_Controller::untakenMoves() const {
    const ChannelState& ch = channel();
    std::vector<ChannelState::InboxEntry> moves;
    auto keep = [&](const std::string& command, const std::string& message, int sender) {
        bool withMove =
            command == online::kMove || (command == online::kPlayerTurn && message.find(':') != std::string::npos);
        if (withMove) moves.push_back({command, message, sender});
    };
    keep(ch.gameCommandIn, ch.gameMessageIn, ch.gameSenderIn);
    for (const auto& e : ch.inboxQueue) keep(e.command, e.message, e.senderID);
    // Accepted on the master and not handled yet: a move, or a turn handed
    // over with the move that ended it (delivered as the master would, the
    // turn going to the one player left: this one).
    for (const Accepted& a : accepted_) {
        if (a.command == online::kMove) keep(a.command, a.message, 0);
        else if (a.command == online::kTurnOver && !a.message.empty())
            keep(std::string(online::kPlayerTurn), std::to_string(room().myID) + ":" + a.message, 0);
    }
    return moves;
}

void RPC_TurnBased_Controller::init() {
    ChannelState& ch = channel();
    // Confirm ids by slot, for the largest room there is (the size of the
    // next room is not known yet).
    auto slots = static_cast<size_t>(RoomPicture::kMostPlayers);
    ch.lastClientConfirmID.assign(slots, 0);
    resetMasterMessageVars();
    resetClientMessageVars();
    startedGameInitDone = false;
    ch.gameCommandIn.clear();
    ch.gameMessageIn.clear();
    ch.gameSenderIn = 0;
    ch.gameCommandOut.clear();
    ch.gameMessageOut.clear();
    ch.inboxQueue.clear();
    ch.chatOut.clear();
    ch.masterQueue.clear();
    ch.toMasterQueue.clear();
    accepted_.clear();
    ch.receivedCommandToMaster = false;
    ch.boardTagOut.clear();
    ch.boardTagIn.clear();
    ch.seatIds.clear();
    // The next room starts both devices' message ids at 0.
    ch.lastMessageID = 0;
    // A check left running would hand a turn on in a room that is gone.
    stopWhoTurnCheck();
}

}  // namespace ludo

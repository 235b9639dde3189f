#pragma once
// `RPC_TurnBased_Controller`: the confirmed command channel between the
// devices of a room, with the turn order and the hand-over when the room's
// master changes. It sits on the online scene object next to RoomClient and
// sends and receives its remote calls through RoomClient's connection.
//
// Traffic is a star around the master:
//   master -> others  "GameMessage"(command, message, messageID): accepted
//                     when the id is above the receiver's lastMessageID,
//                     always answered by "ReceiptGameMessage"(lastMessageID,
//                     myID) to the master. The master resends until every
//                     player's receipt is in: three times 1.5 s apart, then
//                     with waits growing to 4 s. A message is never given up
//                     while another player is in the room (a lost one would
//                     leave the boards apart or nobody able to throw); with
//                     nobody else left the wait ends ("MaxRetry Failed(ts)").
//   other -> master   "GameMessageToMaster"(command, message, confirmID) with
//                     a random confirm id; the master answers
//                     "ConfirmFromMaster"(confirmID) to all others, handles
//                     the command once, and confirms repeats again. The
//                     sender resends every 2.5 s until confirmed.
//   anyone -> others  "ChatMessage"(message), no ids or receipts.
// The master's two calls carry one more text argument when it has one: the
// tag of its board at its last checkpoint (ChannelState::boardTagOut); a
// receiver keeps the newest in boardTagIn (online/board_check.h).
// Every remote call is checked: "GameMessage" and "ConfirmFromMaster" only
// from the room's current master, "ReceiptGameMessage" and
// "GameMessageToMaster" only on the master and only from players in the
// list, "ChatMessage" only from players in the list; arguments and payloads
// that do not parse (payloads.h) are ignored with a warning.
//
// The match talks to the channel only through ChannelState (online_state.h):
// it writes "MOVE" / "TURNOVER" into gameCommandOut / gameMessageOut and
// chat lines into chatOut, reads "MOVE", "PLAYERTURN", "TURNORDER" and
// "CHAT" from gameCommandIn / gameMessageIn (takeInbox() when handled), and
// reads myTurn. One master message is in flight at a time and one command
// to the master is awaiting confirmation at a time; later ones wait in
// order behind them, as do inbox entries the match has not taken yet.
//
// Per-frame pass (update): 1 startGameInit once the room's match started;
// 2 player list changed; 3 master changed; 4 confirmation wait (resend
// after 2.5 s) and the next queued command to the master; 5 receipt wait
// (resends with growing waits; ends when nobody else is in the room); 6 the one deferred
// answer in msgLock, else the accepted command on the master (also while a
// master message waits for receipts), then the next master message once none waits; 7 the who-turn check after a master change (5 s);
// 8 checkCommandOut.
//
// Rooms of 2, 3 or 4: a master message is complete when every player now
// in the room has answered it (one who leaves meanwhile holds nothing up);
// a move sent to the master alone (a six, thrown again) goes on to the
// others as a master message when more than two play; the turn goes round
// the seats of TURNORDER (ChannelState::seatIds), a leaver's colour
// included, whose turns the master's device plays. After a master change the
// new master plays a turn that a leaver held at once and tells everybody;
// when the who-turn check runs out it hands the turn on as a TURNOVER would,
// and its own match hears it as well.
//
// Message ids restart at 0 for every room on both devices (channel reset
// and room joined), so that every match of a run starts in step whichever
// device was master before. Joining a room also clears the turn (myTurn
// false, curPlayerTurn -1) until the master's TURNORDER names the beginner.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/net/relay_transport.h"
#include "online/online_state.h"

namespace ludo {

class RoomClient;

class RPC_TurnBased_Controller : public eng::Component {
public:
    // Instance fields.
    bool waitReceivedMSGConfirm = false;
    int resendCount = 0;
    bool onMasterChangeWhoTurnCheck = false;
    float onMasterChangeWhoTurnCheckTimer = 0;
    std::string gamePlayersString;
    bool startedGameInitDone = false;
    std::string turnOrder;

    ChannelState& channel() const { return state_->channel; }
    RoomPicture& room() const { return state_->room; }

    void awake() override;
    void start() override;
    void update() override;

    // ---- remote methods (sender as the relay service reports it)
    void receiveCall(const eng::RelayPlayer& sender, const std::string& method, const std::vector<eng::RelayArg>& args);
    void GameMessage(const eng::RelayPlayer& sender, const std::string& command, const std::string& message,
                     int messageID, const std::string& boardTag = "");
    void ReceiptGameMessage(const eng::RelayPlayer& sender, int messageID, int playerID);
    void GameMessageToMaster(const eng::RelayPlayer& sender, const std::string& command, const std::string& message,
                             int confirmID);
    void ConfirmFromMaster(const eng::RelayPlayer& sender, int confirmID, const std::string& boardTag = "");
    void ChatMessage(const eng::RelayPlayer& sender, const std::string& message);

    // ---- local operations
    void sendGameMessage(bool resend = false);
    // Sends a command to the master, or queues it while one is unconfirmed.
    void sendGameMessageToMaster(const std::string& command, const std::string& message);
    void sendChat(const std::string& message);
    void checkCommandOut();
    void doGameActions(const std::string& command, const std::string& message);
    void doReceivedMasterCommand();
    void resetMasterMessageVars();
    void resetClientMessageVars();
    // The channel reset (also run for "RoomDisconnectFromGame").
    void init();
    // Queues a master message (sent when the previous one is complete).
    void queueMasterMessage(const std::string& command, const std::string& message);

    // ---- turn order and hand-over (turn_order.cpp)
    void startGameInit();
    void makeTurnOrder();
    void makePlayerListString();
    void playerNumberChanged();
    void newMasterDetected();
    // The present player after `id` (after the highest id, the lowest) and
    // the "PLAYERTURN" master message for it; with nobody in the list, `id`
    // itself and no message.
    // Once the match's seats are known (ChannelState::seatIds) the turn goes
    // round them in seat order, leavers' colours included; before that, by
    // relay id as above.
    int nextPlayer(int id, const std::string& extraCommand);
    // Master: the turn passes on from `from` (nextPlayer), and the master's
    // own match hears it (the bare id in its inbox); myTurn follows.
    void handTurnOn(int from, const std::string& extraCommand);
    int getPlayerDataPosInArray(int id) const;

private:
    struct Accepted {
        int sender;
        std::string command;
        std::string message;
        int confirmID;
    };
    void onRelayEvent(const eng::RelayEvent& e);
    // The moves in the inbox and among the accepted commands, in order.
    std::vector<ChannelState::InboxEntry> untakenMoves() const;
    bool call(const std::string& method, const std::vector<eng::RelayArg>& args, eng::RelayTarget target,
              eng::RelayDelivery delivery = eng::RelayDelivery::Reliable);
    void resendToMaster();
    void noteBoardTag(const std::string& text);
    bool inList(const eng::RelayPlayer& p) const;
    bool namesRoomPlayers(const std::string& command, const std::string& message) const;
    void stopWhoTurnCheck();
    void noteReceipt(int playerID);
    // Every player now in the room has answered the current master message.
    bool receiptsComplete() const;

    OnlineState* state_ = nullptr;
    RoomClient* roomClient_ = nullptr;
    // Commands accepted on the master and not yet handled, in arrival order.
    std::vector<Accepted> accepted_;
};

}  // namespace ludo

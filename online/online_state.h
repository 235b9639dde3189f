#pragma once
// The class-wide state of room play: the room picture kept by RoomClient
// and the command channel's outbox, inbox and bookkeeping kept by
// RPC_TurnBased_Controller. The match reads and writes these fields directly.
//
// The game has one device and so one OnlineState, OnlineState::game(). A
// RoomClient / RPC_TurnBased_Controller pair binds to the state named by
// OnlineState::forNewComponents() when it is created (the game's own unless
// changed), which lets a test run two devices side by side in one scene.
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "engine/net/relay_transport.h"

namespace ludo {

class RoomClient;

struct RoomPicture {
    std::string version = "1.0";  // only players of the same version meet
    // The room's size: random matches are always two-player rooms; a friend
    // room holds 2, 3 or 4 (chosen by its creator, kMostPlayers at most).
    static constexpr int kTwoPlayers = 2;
    static constexpr int kMostPlayers = 4;
    int maxPlayersPerRoom = kTwoPlayers;
    std::vector<eng::RelayPlayer> gamePlayers;  // the service's list, in its order
    int myID = 0;                               // set when the match starts
    std::string myName;                         // display name; "" gives a guest name
    bool gameOverTrigger = false;               // the opponent left: the match ends
    int players = 0;                            // entries of gamePlayers
    bool isMaster = false;
    bool gameStarted = false;
    bool numberOfPlayersChanged = false;  // consumed by the channel's turn order
    bool newMasterDetected = false;       // consumed by the channel's hand-over
    int masterID = 0;                     // relay id of the room's current master (0: none known)
    // The last request to join a room by name, or to create one, was refused
    // (set by the room client, cleared by whoever handles it).
    bool joinRefused = false;
    bool createRefused = false;

    // Slot (index in gamePlayers, among the first `players`) of the player
    // with this relay id; the last one when several match; -1 when none.
    int slotOf(int id) const;
    const eng::RelayPlayer* player(int id) const;
};

struct ChannelState {
    // The master message being sent, and the ones queued behind it.
    std::string MasterCommand;
    std::string MasterMessage;
    bool MasterSendMessage = false;
    bool MasterBuffered = false;
    std::deque<std::pair<std::string, std::string>> masterQueue;
    int lastMessageID = 0;

    // The last command accepted by the master.
    int toMasterSenderID = 0;
    std::string toMasterCommand;
    std::string toMasterMessage;
    int toMasterConfirmID = 0;
    bool receivedCommandToMaster = false;

    // Relay ids that have answered the current master message (the
    // master's own from the moment it sends). The message is complete when
    // every player now in the room is among them: a player who leaves while
    // the master waits no longer holds it up.
    std::vector<int> receiptsFrom;
    std::string msgLock;  // the deferred answer of the next pass
    std::vector<int> lastClientConfirmID;

    // This device's command to the master awaiting confirmation, and the
    // ones queued behind it.
    std::string unconfirmedCommand;
    std::string unconfirmedMessage;
    int myConfirmID = 0;
    std::deque<std::pair<std::string, std::string>> toMasterQueue;

    // Inbox (for the match; entries behind the first wait in inboxQueue) and
    // outbox (from the match; chat lines have their own queue).
    // gameSenderIn is the relay id of the player a chat line came from (0 for
    // everything else): display names need not differ, ids do.
    struct InboxEntry {
        std::string command;
        std::string message;
        int senderID = 0;
    };
    std::string gameCommandIn;
    std::string gameMessageIn;
    int gameSenderIn = 0;
    std::deque<InboxEntry> inboxQueue;
    std::string gameCommandOut;
    std::string gameMessageOut;
    std::deque<std::string> chatOut;

    // The board check (online/board_check.h): on the master, the tag of its
    // last checkpoint, sent as the last argument of every "GameMessage" and
    // "ConfirmFromMaster"; elsewhere the newest tag heard from the master.
    std::string boardTagOut;
    std::string boardTagIn;

    // The master waits for receipts of its current message (kept by the
    // channel beside its own waitReceivedMSGConfirm, for the match to read).
    bool receiptsPending = false;
    // Nothing of this device is still on its way: no master message waiting
    // or unanswered, no command to the master unconfirmed or queued.
    bool allAnswered() const {
        return !receiptsPending && !MasterSendMessage && masterQueue.empty() && myConfirmID == 0 &&
               toMasterQueue.empty() && gameCommandOut.empty();
    }

    float waitForConfirmationTimer = 0;
    // The match's players in seat order, as the master's TURNORDER named
    // them; a player who leaves keeps its place (the master's device plays
    // its colour). The turn goes round this list; empty before TURNORDER.
    std::vector<int> seatIds;
    int curPlayerTurn = -1;  // relay id of the player in turn
    bool myTurn = false;

    // Puts a command into the inbox, behind any the match has not taken yet.
    void deliver(const std::string& command, const std::string& message, int senderID = 0);
    // The match has handled the first inbox entry: the next one moves up.
    void takeInbox();
};

struct OnlineState {
    RoomPicture room;
    ChannelState channel;
    RoomClient* roomClient = nullptr;  // the room client bound to this state

    static OnlineState& game();
    static OnlineState*& forNewComponents();
    // Back to the values of a fresh application run.
    void reset();
};

}  // namespace ludo

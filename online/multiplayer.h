#pragma once
// `Multiplayer`: the receiving side of matchmaker play (play mode 3). It
// turns matchmaker events into the match's seat table (match/seat_table.h:
// GCPlayerIds, GCPlayerAlias, GCPlayerStatus, ..., written directly as they
// arrive) and peer messages into seat names, the first turn, chat lines and
// move actions; a found match enters state 9 through match_online.h.
//
// Peer messages (payloads.h, parsePeerMessage), each first written to the log:
//   "ALIA" id "|" name   every seat holding that id gets the name
//   "TURN" d text        GCcurPlayer = d (first seat + 4, taken over by the
//                        match in state 9)
//   "CHAT" s text        chatMessage = alias of seat s + ": " + text,
//                        showChatMessage = 1
//   "MOVE" s v cc tt     gameActions = the message
//   "NEXT" s v           gameActions = the message
// Anything else is ignored with a warning.
//
// This platform has no matchmaker: nothing but the by-name messages below
// (and the driver) delivers the events, and the two sending operations do
// nothing. The match side of mode 3 (the first seat, blue and green, the
// moves in gameActions, the end) is online/online_coupling.h. While a mode 3
// match is paused or resumed, the local seat leaves it (status 0).
//
// By-name methods: "getMessage", "sendMessage", "sendChatMessage",
// "matchmakerFoundMatch", "playerConnected", "playerDisconnected",
// "matchmakerCancelled", "playerConnectionFailed",
// "friendRequestControllerFinished", "endMultiplayerGame".
#include <string>

#include "engine/core/component.h"

namespace ludo {

class Multiplayer : public eng::Component {
public:
    // Class-wide.
    static inline int GCMyOrder = 0;        // the local seat; seat 0 is the match's master
    static inline std::string gameActions;  // last "MOVE" / "NEXT" received

    // Instance.
    int connPlayers = 0;
    int lastLeftSeat = 0;  // the seat of the latest disconnection (its name is shown)

    void awake() override;
    void onApplicationPause(bool paused) override;

    void getMessage(const std::string& gcmsg);
    static void sendMessage(const std::string& msgOut);
    static void sendChatMessage(const std::string& msgOut);
    void matchmakerFoundMatch(int count);
    void playerConnected(const std::string& playerId);
    void playerDisconnected(const std::string& playerId);
    void matchmakerCancelled();
    void playerConnectionFailed(const std::string& error);
    void friendRequestControllerFinished();
    void endMultiplayerGame();
    void sortIds();
    eng::Routine makeTurnOrder();

    static void resetClassState();
};

}  // namespace ludo

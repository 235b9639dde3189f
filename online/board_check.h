#pragma once
// The board check of room play: the devices of a room make sure that they
// play the same match, and a device that has drifted takes the master's.
//
// Every device counts the turn hand-overs ("PLAYERTURN") it applies in a
// match: these are its checkpoints, numbered from 1, and both devices apply
// them in the same order. Once a hand-over and the move it carries are on the
// board, the device takes the short hash of the board, the colour in turn and
// the colours' status (hashOf). The master puts the tag of its last
// checkpoint into ChannelState::boardTagOut, which travels with every master
// message and confirmation; another device keeps its own hashes of the last
// checkpoints and compares each tag it hears (ChannelState::boardTagIn) with
// its hash at that checkpoint. When they differ it asks for the master's
// state ("STATEREQUEST", sent once it waits for a throw with nothing in its
// outbox) and may not throw until the master's "STATE" arrives. The master
// answers once its inbox is empty and it waits for a throw, so that the state
// it sends stands exactly where the request sits among its other messages;
// the other device applies it in that order and plays on.
#include <deque>
#include <string>

#include "online/payloads.h"

namespace ludo {

class LudoGameLogic;

class BoardCheck {
public:
    // A new room match: no checkpoint yet, nothing asked for.
    void reset();

    // A hand-over was applied from the inbox (its move, if any, is applied
    // in state 98 of the same or a later frame).
    void handOverApplied();
    // Per frame, before the local player can act, and after each applied
    // command: records a pending checkpoint once its move is on the board,
    // compares the master's tag, and sends the request when one is due.
    void update(LudoGameLogic& g);
    // The local device waits for the master's state and may not throw.
    bool waitingForState() const { return requested_; }

    // Master: another device asked for the state.
    void stateRequested() { answerDue_ = true; }
    // Master: per frame, sends the asked-for state when it can.
    void answer(LudoGameLogic& g);
    // Other device: the master's state arrived in the inbox; it replaces the
    // local board, turn and ranking.
    void applyState(LudoGameLogic& g, const online::StatePayload& state);

    // The short hash of the match as it stands now (8 hex digits).
    static std::string hashOfMatch();
    // The match as it stands now, as a "STATE" payload for this checkpoint.
    online::StatePayload stateOfMatch() const;

    int checkpoint() const { return checkpoint_; }
    // Repairs applied in this run (for the driver and the tests).
    int repairs = 0;

private:
    void record();
    void compare();

    struct Entry {
        int checkpoint;
        std::string hash;
    };
    int checkpoint_ = 0;
    bool pending_ = false;       // a hand-over waits for its move before its hash is taken
    std::deque<Entry> history_;  // other devices: own hashes of the last checkpoints
    int comparedUpTo_ = 0;       // the last checkpoint of a master's tag looked at
    int differsAt_ = 0;          // a difference found, not asked about yet (0: none)
    bool requested_ = false;     // asked; waiting for the master's state
    bool answerDue_ = false;     // master: a request waits for its answer
};

}  // namespace ludo

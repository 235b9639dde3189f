#pragma once
// The seat table of a match: how many colours take part, who sits at each
// colour and whether the colour is still playing. The match owns it; the
// players menu sets `players`, the colour choice and startGame fill the
// table for local play, room play through the seam's seatOnlinePlayer and
// setOnlinePlayers (match_online.h), the matchmaker's receiver
// (online/multiplayer.cpp) as its events arrive, and the saved match
// restores the statuses. The rules change the statuses as colours finish.
// The shell reads
// it as part of its class-wide state (InitState derives from it), so the
// fields keep their names there and in the driver.
//
// GCPlayerStatus and players are names for the members of the one match
// state (current_match.h), which the rules read and change.
#include <array>
#include <string>

#include "match/current_match.h"

namespace ludo {

struct SeatTable {
    static inline std::string GCPlayerIds[4];    // online: the player's id at each colour
    static inline std::string GCPlayerAlias[4];  // online: the player's name at each colour
    // Per colour: kNotInMatch, kPlaying or kFinished (match/rules/match_state.h).
    static inline std::array<int, 4>& GCPlayerStatus = CurrentMatch::state.GCPlayerStatus;
    static inline int& players = CurrentMatch::state.players;  // colours taking part
    static inline int GCPlayerTurnOrder[4] = {0, 0, 0, 0};
    // Online: the seat to throw first (matchmaker: plus 4 until the match takes it).
    static inline int GCcurPlayer = 0;

    static void resetSeats() {
        for (int i = 0; i < 4; ++i) {
            GCPlayerIds[i].clear();
            GCPlayerAlias[i].clear();
            GCPlayerStatus[i] = kNotInMatch;
            GCPlayerTurnOrder[i] = 0;
        }
        GCcurPlayer = 0;
        players = 1;
    }
};

}  // namespace ludo

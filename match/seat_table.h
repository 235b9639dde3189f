#pragma once
// The seat table of a match: who sits at each colour and whether the colour
// is still playing. The match owns it; the colour choice and startGame fill
// it for local play, online play through its seating (online_coupling.cpp,
// multiplayer.cpp), the saved match restores the statuses. The shell reads
// it as part of its class-wide state (InitState derives from it), so the
// fields keep their names there and in the driver.
#include <string>

namespace ludo {

struct SeatTable {
    static inline std::string GCPlayerIds[4];    // online: the player's id at each colour
    static inline std::string GCPlayerAlias[4];  // online: the player's name at each colour
    // Per colour: kNotInMatch, kPlaying or kFinished (match/rules/match_state.h).
    static inline int GCPlayerStatus[4] = {0, 0, 0, 0};
    static inline int GCPlayerTurnOrder[4] = {0, 0, 0, 0};
    // Online: the seat to throw first (matchmaker: plus 4 until the match takes it).
    static inline int GCcurPlayer = 0;

    static void resetSeats() {
        for (int i = 0; i < 4; ++i) {
            GCPlayerIds[i].clear();
            GCPlayerAlias[i].clear();
            GCPlayerStatus[i] = 0;
            GCPlayerTurnOrder[i] = 0;
        }
        GCcurPlayer = 0;
    }
};

}  // namespace ludo

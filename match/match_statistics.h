#pragma once
// The device's statistics of every match played on it, kept in the
// preferences store: matches decided and won by mode and level, captures
// made by this device's players, the total length of the decided matches,
// and how often the die showed each face. The match engine adds to them (a
// throw as its value is read, a match as it is decided); the statistics
// screen of the shell reads them, tests the face counts for fairness
// (match/rules/die_fairness.h) and may reset them.
//
// Keys: "StatsFace1" .. "StatsFace6", "StatsPlayedComputer1" .. 3 and
// "StatsWonComputer1" .. 3 (by level), "StatsPlayedLocal",
// "StatsPlayedOnline", "StatsWonOnline", "StatsCaptures" (integers),
// "StatsMatchSeconds" (float). Every change is saved at once.
#include <array>

#include "match/rules/die_fairness.h"

namespace ludo {

struct DeviceStatistics {
    std::array<int, 3> playedComputer{};  // by level: easy, medium, hard
    std::array<int, 3> wonComputer{};
    int playedLocal = 0;
    int playedOnline = 0;
    int wonOnline = 0;
    int captures = 0;
    double matchSeconds = 0;
    FaceCounts faces{};

    int played() const;
    int won() const;
    // Mean length of a decided match in seconds (0 before the first).
    double averageSeconds() const;
    DieFairness fairness() const { return dieFairness(faces); }

    // The stored figures (zero where nothing is stored).
    static DeviceStatistics load();
    // A die came to rest on `face` (1..6).
    static void countThrow(int face);
    // A match of `mode` (match_states.h; `level` 1..3 against the computer)
    // was decided; `won` when this device's player came first.
    static void countMatch(int mode, int level, bool won, int captures, double seconds);
    // Every figure back to zero.
    static void reset();
};

}  // namespace ludo

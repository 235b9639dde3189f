#pragma once
// The record of the match on the board: what each colour threw, captured and
// lost, the order in which the colours finished, and how long the match ran.
// The match engine keeps one (LudoGameLogic::record) and fills it as the
// match goes; the results screen shows it as the standings once the match
// is decided, and the per-device statistics add it up (match_statistics.h).
//
// Only what this device sees is counted: in room play the opponent's throws
// that moved a chip (a throw that moved nothing is not sent between the
// devices).
#include <array>
#include <string>

#include "match/rules/board.h"

namespace ludo {

struct ColourTally {
    int throws = 0;
    int sixes = 0;
    int captures = 0;   // chips of other colours this colour sent home
    int chipsLost = 0;  // chips of this colour sent home by others
    bool operator==(const ColourTally&) const = default;
};

struct MatchRecord {
    std::array<bool, kColours> inMatch{};    // the colours that played
    std::array<std::string, kColours> name;  // as the name plate shows it
    std::array<bool, kColours> own{};        // played by a player of this device
    std::array<ColourTally, kColours> tally{};
    std::array<int, kColours> place{};  // 1 the winner ...; 0 not placed yet
    double startedAt = 0;               // real seconds since the application started
    double seconds = 0;                 // the match's length, once decided
    bool decided = false;

    void begin(const std::array<bool, kColours>& playing, double now);
    void thrown(int colour, int value);
    void captured(int byColour, int chip);
    void finished(int colour, int place);
    // The match is decided: every colour still unplaced takes the next
    // place, in the order of play from `nextInTurn` (the one left when one
    // colour is left; the walkover's loser online).
    void decide(int nextInTurn, double now);
    // The playing colours by place (unplaced last, in colour order).
    std::array<int, kColours> byPlace() const;
    int placedCount() const;
};

}  // namespace ludo

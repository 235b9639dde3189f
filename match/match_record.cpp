/*
 * Keeps the tallies and places of one match: begin clears the whole record, the counters fill it
 * during play, and the first decide fixes the length and the remaining places.
 */
#include "match/match_record.h"

#include <algorithm>

namespace ludo {

void MatchRecord::begin(const std::array<bool, kColours>& playing, double now) {
    *this = MatchRecord{};
    inMatch = playing;
    startedAt = now;
}

void MatchRecord::thrown(int colour, int value) {
    if (!isColour(colour) || value < 1 || value > 6) return;
    ++tally[colour].throws;
    if (value == 6) ++tally[colour].sixes;
}

void MatchRecord::captured(int byColour, int chip) {
    if (!isColour(byColour) || !isChipIndex(chip)) return;
    ++tally[byColour].captures;
    ++tally[colourOf(chip)].chipsLost;
}

void MatchRecord::finished(int colour, int p) {
    // The first place given stands; a later call for the same colour changes nothing.
    if (isColour(colour) && place[colour] == 0) place[colour] = p;
}

int MatchRecord::placedCount() const {
    int n = 0;
    for (int p : place) n += p > 0;
    return n;
}

void MatchRecord::decide(int nextInTurn, double now) {
    if (decided) return;
    decided = true;
    seconds = now > startedAt ? now - startedAt : 0;
    int next = placedCount() + 1;
    int from = isColour(nextInTurn) ? nextInTurn : 0;
    for (int k = 0; k < kColours; ++k) {
        // Wraps round the colours: with two placed and nextInTurn 2, it tries 2, 3, 0, 1 and gives
        // place 3 to the first unplaced player.
        int c = (from + k) % kColours;
        if (inMatch[c] && place[c] == 0) place[c] = next++;
    }
}

std::array<int, kColours> MatchRecord::byPlace() const {
    std::array<int, kColours> order{0, 1, 2, 3};
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        // 50 and 99 sort behind the real places, so unplaced players come next and colours not in
        // the match last.
        auto key = [this](int c) { return !inMatch[c] ? 99 : (place[c] == 0 ? 50 : place[c]); };
        return key(a) < key(b);
    });
    return order;
}

}  // namespace ludo

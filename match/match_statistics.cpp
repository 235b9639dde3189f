/*
 * Keeps running totals directly in the preferences store and reads them back as one snapshot. The
 * counting methods and reset() are static and never touch a loaded DeviceStatistics, so a snapshot
 * does not follow later counts until load() is called again. A level's figures stand at level - 1
 * in the arrays but under the level itself in the keys.
 */
#include "match/match_statistics.h"

#include <string>

#include "engine/prefs/preferences.h"
#include "match/match_states.h"
#include "match/rules/match_state.h"

namespace ludo {
namespace {
using P = eng::Preferences;

std::string faceKey(int face) { return "StatsFace" + std::to_string(face); }
std::string playedComputerKey(int level) { return "StatsPlayedComputer" + std::to_string(level); }
std::string wonComputerKey(int level) { return "StatsWonComputer" + std::to_string(level); }
constexpr const char* kPlayedLocal = "StatsPlayedLocal";
constexpr const char* kPlayedOnline = "StatsPlayedOnline";
constexpr const char* kWonOnline = "StatsWonOnline";
constexpr const char* kCaptures = "StatsCaptures";
constexpr const char* kMatchSeconds = "StatsMatchSeconds";

// Read, add, write back; a missing key counts as 0. It does not save, so a caller can group
// several changes and save once at the end.
void add(const std::string& key, int n) { P::setInt(key, P::getInt(key, 0) + n); }
}  // namespace

int DeviceStatistics::played() const {
    int n = playedLocal + playedOnline;
    for (int p : playedComputer) n += p;
    return n;
}

int DeviceStatistics::won() const {
    int n = wonOnline;
    for (int w : wonComputer) n += w;
    return n;
}

// matchSeconds is a double, so fractions survive: 90 seconds over 4 matches give 22.5.
double DeviceStatistics::averageSeconds() const { return played() > 0 ? matchSeconds / played() : 0; }

DeviceStatistics DeviceStatistics::load() {
    DeviceStatistics s;
    for (int level = kEasy; level <= kHard; ++level) {
        s.playedComputer[level - 1] = P::getInt(playedComputerKey(level), 0);
        s.wonComputer[level - 1] = P::getInt(wonComputerKey(level), 0);
    }
    s.playedLocal = P::getInt(kPlayedLocal, 0);
    s.playedOnline = P::getInt(kPlayedOnline, 0);
    s.wonOnline = P::getInt(kWonOnline, 0);
    s.captures = P::getInt(kCaptures, 0);
    s.matchSeconds = P::getFloat(kMatchSeconds, 0);
    for (int f = 1; f <= 6; ++f) s.faces[f - 1] = P::getInt(faceKey(f), 0);
    return s;
}

void DeviceStatistics::countThrow(int face) {
    if (face < 1 || face > 6) return;
    add(faceKey(face), 1);
    P::save();
}

void DeviceStatistics::countMatch(int mode, int level, bool won, int captures, double seconds) {
    if (mode == kModeComputer && level >= kEasy && level <= kHard) {
        add(playedComputerKey(level), 1);
        if (won) add(wonComputerKey(level), 1);
    } else if (mode == kModeLocal) {
        // A local match has no figure for wins, so `won` is ignored here.
        add(kPlayedLocal, 1);
    } else if (isOnlineMode(mode)) {
        add(kPlayedOnline, 1);
        if (won) add(kWonOnline, 1);
    } else {
        // Leaving early keeps the captures and seconds of an uncounted match out of the totals,
        // which averageSeconds() divides by played().
        return;
    }
    add(kCaptures, captures);
    P::setFloat(kMatchSeconds, P::getFloat(kMatchSeconds, 0) + static_cast<float>(seconds > 0 ? seconds : 0));
    P::save();
}

void DeviceStatistics::reset() {
    for (int level = kEasy; level <= kHard; ++level) {
        P::deleteKey(playedComputerKey(level));
        P::deleteKey(wonComputerKey(level));
    }
    // Deleting is enough for a reset, since load() reads a missing key as 0.
    for (const char* k : {kPlayedLocal, kPlayedOnline, kWonOnline, kCaptures, kMatchSeconds}) P::deleteKey(k);
    for (int f = 1; f <= 6; ++f) P::deleteKey(faceKey(f));
    P::save();
}

}  // namespace ludo

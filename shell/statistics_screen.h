#pragma once
// The statistics screen, opened from the main menu's STATISTICS: the
// device's figures (match/match_statistics.h) and the die's fairness for
// everyone to see. A table gives the matches played and won against the
// computer by level, on this device and online; then the captures and the
// average match; then a bar chart of how often each face came up, with the
// count a fair die would give marked across it, and a sentence saying
// whether the counts are consistent with a fair die (chi-square with five
// degrees of freedom, its p-value; below 0.01 they are called unusual).
// STATS_RESET asks through the shell's popup (its Yes calls
// "resetStatistics" on "_init"); BACK or the back key closes the screen.
//
// Texts are keys of sheet "INIT" (the levels' names of "LUDO"); numbers are
// written with the marks of the language (thousands 1,204 in English,
// 1.204 in German, 1 204 in French; decimals 0.67 and 0,67). Sizes are GUI units of the shell's frame (myScale s). Portrait:
// one column; from 600 units of width, figures left and die right.
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "match/match_statistics.h"

namespace ludo {

struct StatisticsLayout {
    eng::Rect title;
    eng::Rect table;  // the figures
    eng::Rect chart;  // the bars' area (counts above, faces below)
    eng::Rect verdict;
    eng::Rect reset, back;
};

class StatisticsScreen {
public:
    bool open = false;

    // Pictures are made again in a fresh run.
    static void resetState();
    // left, top, width, height of the frame and its scale.
    static StatisticsLayout layout(float left, float top, float W, float H, float s);
    // The sentence on the die ("STATS_FAIR"/"STATS_UNFAIR" with the figures,
    // or "STATS_NO_THROWS"), in the current language.
    static std::string verdictText(const DieFairness& f);
    // A count with the language's thousands separator ("1,204").
    static std::string grouped(long long n);
    // A figure with `decimals` places and the language's decimal mark.
    static std::string decimal(double x, int decimals);

    // One GUI pass; `interactive` false while a popup is over it. Returns
    // true when STATS_RESET was pressed (the caller asks the question).
    bool draw(float left, float top, float W, float H, float s, bool interactive);
};

}  // namespace ludo

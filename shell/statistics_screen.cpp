/*
 * Draws the statistics screen from figures loaded anew in every pass. draw takes its rectangles
 * from layout, fills the table from top to bottom, scales the die chart and writes the verdict.
 * Counts and fractions go through grouped and decimal, which use the number marks of the current
 * language. Between passes this code keeps only the open flag and three plain textures. It clears
 * no statistics itself: the caller learns from draw's result that a reset was asked for.
 */
#include "shell/statistics_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/input.h"
#include "engine/gui/gui.h"
#include "engine/gui/key_edges.h"
#include "engine/locale/localization.h"
#include "engine/res/resources.h"

namespace ludo {
namespace gui = eng::gui;
using eng::Rect;

namespace {
std::string initText(const std::string& key) { return eng::Localization::text(key, "INIT"); }
std::string ludoText(const std::string& key) { return eng::Localization::text(key, "LUDO"); }

// The search goes on behind the inserted value, so a value that contains the key cannot cause an
// endless loop. The key must not be empty, since an empty one is found at every position.
std::string replaced(std::string s, const std::string& key, const std::string& value) {
    for (size_t p = s.find(key); p != std::string::npos; p = s.find(key, p + value.size()))
        s.replace(p, key.size(), value);
    return s;
}

// The marks a language writes numbers with: thousands and decimals.
struct NumberMarks {
    const char* thousands;
    const char* decimal;
};
NumberMarks numberMarks() {
    const std::string& lang = eng::Localization::currentLanguage();
    if (lang == "EN" || lang.empty() || lang == "keys") return {",", "."};
    // A no-break space groups the thousands in French and the Nordic and
    // Slavic languages, a point in the others; all of them write a decimal comma.
    for (const char* spaced : {"FR", "NO", "SV", "FI", "PT", "RU"})
        if (lang == spaced) return {"\xC2\xA0", ","};
    return {".", ","};
}

// Rounds to whole seconds and never goes over to hours: 125.6 gives "2:06" and 3700 gives "61:40".
// Zero and negative input give "0:00".
std::string minutesText(double seconds) {
    long t = seconds > 0 ? static_cast<long>(seconds + 0.5) : 0;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%ld:%02ld", t / 60, t % 60);
    return buf;
}

// Units at scale 1.
// The whole screen fits the 440 units of height that every layout gets.
constexpr float kTitle = 30, kGap = 4, kRow = 16, kHeader = 30, kRows = 10;
// One column at scale 1 takes 30 + 4 + 190 + 4 + 142 + 4 + 40 = 414 units, or 434 with a margin
// above and below. Only 6 of the 440 are left for anything added.
constexpr float kChart = 100, kVerdict = 38, kButtons = 40, kMargin = 10;
constexpr float kTwoColumns = 600;

struct Pictures {
    eng::TextureRef bar, expected, frame;
    bool loaded = false;
};
// The textures are made on first use; after resetState has dropped them, the next draw makes them
// again.
Pictures& pictures() {
    static Pictures p;
    if (!p.loaded) {
        p.loaded = true;
        p.bar = eng::Texture::solid(eng::Color(0.25f, 0.55f, 0.95f, 1));
        p.expected = eng::Texture::solid(eng::Color(1.0f, 0.82f, 0.2f, 1));
        p.frame = eng::Texture::solid(eng::Color(0.08f, 0.08f, 0.1f, 1));
    }
    return p;
}
}  // namespace

void StatisticsScreen::resetState() { pictures() = Pictures{}; }

std::string StatisticsScreen::grouped(long long n) {
    std::string digits = std::to_string(n < 0 ? -n : n), out;
    const std::string sep = numberMarks().thousands;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A mark goes in wherever the number of digits still to come is a multiple of three:
        // 1234567 gets one before the 2 and one before the 5.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += sep;
        out += digits[i];
    }
    return (n < 0 ? "-" : "") + out;
}

std::string StatisticsScreen::decimal(double x, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, x);
    std::string s = buf;
    // With 0 decimals there is no point to find, and the text stays as it is.
    size_t dot = s.find('.');
    if (dot != std::string::npos) s.replace(dot, 1, numberMarks().decimal);
    return s;
}

std::string StatisticsScreen::verdictText(const DieFairness& f) {
    if (f.throws <= 0) return initText("STATS_NO_THROWS");
    std::string s = initText(f.consistentWithFair() ? "STATS_FAIR" : "STATS_UNFAIR");
    s = replaced(s, "{chi}", decimal(f.chiSquare, 1));
    s = replaced(s, "{n}", grouped(f.throws));
    // Small p-values keep their first figure ("0.004", not "0.00").
    s = replaced(s, "{p}", decimal(f.pValue, f.pValue < 0.01 ? 3 : 2));
    return s;
}

// Puts table and chart side by side from 600 units of width per scale step, otherwise one below
// the other. W = 840 at s = 1 gives two columns of 320 at 95 and 425, which leaves 95 on both
// sides. W = 620 at s = 2 stays below 1200 and gives one column of 580 at 20.
StatisticsLayout StatisticsScreen::layout(float left, float top, float W, float H, float s) {
    StatisticsLayout l;
    const float m = kMargin * s;
    const bool wide = W >= kTwoColumns * s;
    const float colW = std::min(wide ? (W - 3 * m) / 2 : W - 2 * m, 320 * s);
    const float tableH = kHeader * s + kRows * kRow * s;
    const float dieH = kChart * s + kGap * s + kVerdict * s;
    const float bodyH = wide ? std::max(tableH, dieH) : tableH + kGap * s + dieH;
    const float totalH = kTitle * s + kGap * s + bodyH + kGap * s + kButtons * s;
    // Centres the whole block but keeps at least the margin above it: H = 440 at s = 1 gives (440
    // - 414) / 2 = 13.
    float y = top + std::max(m, (H - totalH) / 2);
    const float x0 = wide ? left + W / 2 - colW - m / 2 : left + W / 2 - colW / 2;
    l.title = Rect(left + m, y, W - 2 * m, kTitle * s);
    y += (kTitle + kGap) * s;
    l.table = Rect(x0, y, colW, tableH);
    const float dieX = wide ? left + W / 2 + m / 2 : x0;
    const float dieY = wide ? y : y + tableH + kGap * s;
    l.chart = Rect(dieX, dieY, colW, kChart * s);
    l.verdict = Rect(dieX, dieY + (kChart + kGap) * s, colW, kVerdict * s);
    y += bodyH + kGap * s;
    const float bw = 140 * s;
    l.reset = Rect(left + W / 2 - bw - m / 2, y, bw, kButtons * s);
    l.back = Rect(left + W / 2 + m / 2, y, bw, kButtons * s);
    return l;
}

bool StatisticsScreen::draw(float left, float top, float W, float H, float s, bool interactive) {
    const DeviceStatistics st = DeviceStatistics::load();
    const DieFairness f = st.fairness();
    const StatisticsLayout l = layout(left, top, W, H, s);
    Pictures& pic = pictures();
    gui::Label(l.title, initText("STATISTICS"));

    // The table: matches played and won by mode and level, then the rest.
    const Rect& t = l.table;
    const float numW = 70 * s, labelW = t.width - 2 * numW, row = kRow * s;
    float y = t.y;
    gui::Label(Rect(t.x + labelW, y, numW, kHeader * s), initText("STATS_PLAYED"), "ButtonTiny");
    gui::Label(Rect(t.x + labelW + numW, y, numW, kHeader * s), initText("STATS_WON"), "ButtonTiny");
    y += kHeader * s;
    // Each call moves y down by one row. The caption below and the nine calls fill exactly the
    // kRows rows that layout reserves, so another row needs a larger kRows too.
    auto line = [&](const std::string& label, const std::string& a, const std::string& b) {
        gui::Label(Rect(t.x, y, labelW, row), label, "SliderLabel");
        gui::Label(Rect(t.x + labelW, y, numW, row), a, "SliderLabel");
        if (!b.empty()) gui::Label(Rect(t.x + labelW + numW, y, numW, row), b, "SliderLabel");
        y += row;
    };
    gui::Label(Rect(t.x, y, t.width, row), initText("STATS_COMPUTER"), "SliderLabel");
    y += row;
    const char* levels[] = {"EASY", "MEDIUM", "HARD"};
    for (int k = 0; k < 3; ++k)
        line("   " + ludoText(levels[k]), grouped(st.playedComputer[k]), grouped(st.wonComputer[k]));
    line(initText("STATS_LOCAL"), grouped(st.playedLocal), "");
    line(initText("STATS_ONLINE"), grouped(st.playedOnline), grouped(st.wonOnline));
    line(initText("STATS_CAPTURES"), grouped(st.captures), "");
    line(initText("STATS_AVERAGE"), minutesText(st.averageSeconds()), "");
    line(initText("STATS_DIE"), grouped(f.throws), "");
    // The legend of the line across the bars, in its colour.
    gui::contentColor = eng::Color(1.0f, 0.82f, 0.2f, 1);
    line(initText("STATS_EXPECTED"), f.throws > 0 ? decimal(f.expected, 1) : "-", "");
    // The tint is shared GUI state; without this the labels drawn after the legend would be yellow
    // as well.
    gui::contentColor = eng::Color::white();

    // The chart: a bar per face, scaled to the largest of the counts and the
    // expected count; counts above, faces below; the expected count across.
    const Rect& c = l.chart;
    const float label = 16 * s, barTop = c.y + label, barBottom = c.y + c.height - label;
    const float barArea = barBottom - barTop, slot = c.width / 6;
    // Starting from the expected count keeps its line inside the frame even when no bar reaches
    // it. With 10 expected and a largest count of 15, the line lies two thirds of the way up.
    double most = f.expected;
    for (long long n : st.faces) most = std::max(most, static_cast<double>(n));
    gui::DrawTexture(Rect(c.x, barTop, c.width, barArea), pic.frame);
    for (int face = 0; face < 6; ++face) {
        // The test avoids a division by zero while nothing has been thrown.
        const float h = most > 0 ? static_cast<float>(st.faces[face] / most) * barArea : 0;
        const float x = c.x + face * slot;
        gui::DrawTexture(Rect(x + slot * 0.2f, barBottom - h, slot * 0.6f, h), pic.bar);
        gui::Label(Rect(x, c.y, slot, label), grouped(st.faces[face]));
        gui::Label(Rect(x, barBottom, slot, label), std::to_string(face + 1));
    }
    if (f.throws > 0) {
        const float ey = barBottom - static_cast<float>(f.expected / most) * barArea;
        gui::DrawTexture(Rect(c.x, ey - 1 * s, c.width, 2 * s), pic.expected);
    }
    gui::Label(l.verdict, verdictText(f), "ButtonTiny");

    gui::enabled = interactive;
    // Held in a variable and returned at the end, so that the back button is still drawn and
    // handled in this pass.
    bool reset = gui::Button(l.reset, initText("STATS_RESET"));
    // gui::enabled governs the buttons but not the key test, so Escape needs its own check of
    // interactive.
    if (gui::Button(l.back, initText("BACK")) || (interactive && eng::gui::keyWentUpInPass(eng::Key::Escape))) {
        if (interactive) eng::gui::consumeKeyEvent();
        open = false;
    }
    return reset;
}

}  // namespace ludo

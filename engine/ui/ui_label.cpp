/*
 * Draws a text without its rich-text tags, in one colour or in coloured runs. On Repaint, onGUI
 * strips the text, has colourRuns turn the colour tags into byte offsets in the stripped text, and
 * passes both to drawColoured; without runs, or with a cursor, the whole text goes out in the
 * label's own colour. stripRichText and colourRuns have to drop the same tags, or the offsets
 * would point at the wrong letters.
 */
#include "engine/ui/ui_label.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <vector>

#include "engine/core/field_table.h"
#include "engine/core/object.h"
#include "engine/core/params.h"
#include "engine/gui/internal.h"
#include "engine/gui/text_align.h"

namespace eng::ui {

// Drops opening and closing tags with exactly these lower-case names and keeps everything else:
// "a<b>c</b><x>" becomes "ac<x>", and a '<' with no '>' after it stays.
std::string stripRichText(const std::string& text) {
    static const char* tags[] = {"b", "i", "color", "size"};
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        bool removed = false;
        if (text[i] == '<') {
            size_t close = text.find('>', i);
            if (close != std::string::npos) {
                std::string inner = text.substr(i + 1, close - i - 1);
                if (!inner.empty() && inner[0] == '/') inner.erase(0, 1);
                std::string name = inner.substr(0, inner.find('='));
                for (const char* t : tags)
                    if (name == t) removed = true;
                if (removed) i = close + 1;
            }
        }
        if (!removed) out += text[i++];
    }
    return out;
}

namespace {
// A stretch of the shown text in one colour (from a <color=#..> tag).
struct ColourRun {
    size_t begin = 0;  // index into the shown text
    Color color;
};

// The colour runs of a rich text, over the text without its tags; empty
// when the text has no colour tag.
std::vector<ColourRun> colourRuns(const std::string& text, Color base) {
    // For "a<color=#FF0000>bc</color>d" the shown text is "abcd" and the runs begin at 0 (base), 1
    // (red) and 3 (base). A run lasts until the next one begins.
    std::vector<ColourRun> runs;
    // A stack, so that closing a nested colour returns to the one around it. The base colour at
    // the bottom is not popped, even by a surplus closing tag.
    std::vector<Color> stack{base};
    bool any = false;
    size_t shown = 0;
    std::string plain = stripRichText(text);
    for (size_t i = 0; i < text.size();) {
        if (text.compare(i, 8, "<color=#") == 0) {
            size_t close = text.find('>', i);
            Color c;
            if (close != std::string::npos && parseHexColor(std::string_view(text).substr(i + 8, close - i - 8), c)) {
                stack.push_back(c);
                runs.push_back({shown, c});
                any = true;
                i = close + 1;
                continue;
            }
        }
        if (text.compare(i, 8, "</color>") == 0) {
            if (stack.size() > 1) stack.pop_back();
            runs.push_back({shown, stack.back()});
            i += 8;
            continue;
        }
        // Other tags vanish as stripRichText takes them out.
        if (text[i] == '<') {
            size_t close = text.find('>', i);
            // Stripping the tag on its own tells whether stripRichText would remove it, which
            // keeps both walks in step.
            if (close != std::string::npos && stripRichText(text.substr(i, close - i + 1)).empty()) {
                i = close + 1;
                continue;
            }
        }
        ++shown;
        ++i;
    }
    // If the counts differ the offsets are useless, and the empty result makes onGUI draw in one
    // colour.
    if (!any || shown != plain.size()) return {};
    // drawColoured draws only what a run covers, so text before the first tag needs a run of its
    // own.
    if (runs.empty() || runs.front().begin != 0) runs.insert(runs.begin(), {0, base});
    return runs;
}

float prefixWidth(const std::string& s, float size, bool bold) {
    if (s.empty()) return 0;
    // Trailing spaces count here: measure up to a full stop and take it off.
    auto with = gui::detail::layoutText(s + ".", size, bold, 0);
    auto dot = gui::detail::layoutText(".", size, bold, 0);
    return with.empty() || dot.empty() ? 0 : with[0].width - dot[0].width;
}

// Draws a text whose colour changes along it, laid out as textPhys would.
void drawColoured(const Rect& r, const std::string& shown, const std::vector<ColourRun>& runs, float size, bool bold,
                  Anchor align, bool wrap) {
    // The whole text is laid out at once, so colour changes do not affect where lines break.
    auto lines = gui::detail::layoutText(shown, size, bold, wrap ? r.width : 0);
    float lh = gui::detail::lineHeight(size);
    float total = lh * static_cast<float>(lines.size());
    float y = gui::alignedTop(r, align, total);
    for (const auto& line : lines) {
        float x = gui::alignedLeft(r, align, line.width);
        for (size_t k = 0; k < runs.size(); ++k) {
            // The part of the run that lies on this line: a run over bytes 2 to 6 on a line over 4
            // to 9 gives b = 4 and e = 6. Runs that miss the line come out empty and are skipped.
            size_t b = std::max(runs[k].begin, line.begin);
            size_t e = std::min(k + 1 < runs.size() ? runs[k + 1].begin : shown.size(), line.end);
            if (e <= b) continue;
            float off = prefixWidth(shown.substr(line.begin, b - line.begin), size, bold);
            // The x already includes the alignment, so the piece is drawn from the upper left and
            // unwrapped.
            gui::detail::textPhys({x + off, y, r.width * 2, lh}, shown.substr(b, e - b), size, bold, Anchor::UpperLeft,
                                  false, runs[k].color);
        }
        y += lh;
    }
}
}  // namespace

void UILabel::configure(const Params& v) {
    UIElement::configure(v);
    // clang-format off
    static const FieldTable<UILabel> table = FieldTable<UILabel>()
        .param("text", &UILabel::text)
        .param("fontSize", &UILabel::fontSize)
        .param("wrap", &UILabel::wrap)
        .param("bold", &UILabel::bold)
        .param("font", &UILabel::font);
    // clang-format on
    table.configure(*this, v);
    alignment = anchorFromName(v.getString("alignment"), AnchorSpelling::Capitalized).value_or(alignment);
}

std::string UILabel::plainText() const { return stripRichText(text); }

void UILabel::onGUI() {
    gui::detail::OverlayScope scope;
    if (gui::detail::ctx().pass != GuiPass::Repaint) return;
    Rect r = screenRect();
    std::string shown = plainText();
    bool heavy = bold || font.find("Bold") != std::string::npos;
    auto runs = colourRuns(text, color);
    // The cursor takes precedence over the colour runs, and its bar is added only to the drawn
    // string.
    if (caret) gui::detail::textPhys(r, shown + "|", fontSize * pixelScale().y, heavy, alignment, wrap, color);
    else if (runs.empty()) gui::detail::textPhys(r, shown, fontSize * pixelScale().y, heavy, alignment, wrap, color);
    else drawColoured(r, shown, runs, fontSize * pixelScale().y, heavy, alignment, wrap);
    gui::Style look;
    look.name = gameObject()->name();
    gui::detail::recordLabel(shown, look, r);
}

}  // namespace eng::ui

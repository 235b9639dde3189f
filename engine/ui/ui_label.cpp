/*
 * Draws a text after taking known rich-text tags out of it, and records the same stripped text
 * with its rectangle. The stored text keeps its tags, and stripping happens again at each repaint.
 */
#include "engine/ui/ui_label.h"

#include "engine/core/object.h"
#include "engine/core/params.h"
#include "engine/gui/internal.h"

namespace eng::ui {

// Removes opening and closing forms of the listed tags and copies everything else:
// "<color=#f00>A</color> <x>" becomes "A <x>". Names are case-sensitive, tags need not be paired,
// and a '<' without a later '>' stays as text.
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

gui::Anchor anchorFromName(const std::string& n, gui::Anchor def) {
    // The index is cast straight to gui::Anchor, so this order must match the enum's.
    static const char* names[] = {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
                                  "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"};
    for (int i = 0; i < 9; ++i)
        if (n == names[i]) return static_cast<gui::Anchor>(i);
    return def;
}

void UILabel::configure(const Params& v) {
    UIElement::configure(v);
    text = v.getString("text", text);
    fontSize = v.getFloat("fontSize", fontSize);
    // An unknown alignment name leaves the current one in place.
    alignment = anchorFromName(v.getString("alignment"), alignment);
    wrap = v.getBool("wrap", wrap);
    bold = v.getBool("bold", bold);
    font = v.getString("font", font);
}

std::string UILabel::plainText() const { return stripRichText(text); }

void UILabel::onGUI() {
    gui::detail::OverlayScope scope;
    if (gui::detail::ctx().pass != GuiPass::Repaint) return;
    Rect r = screenRect();
    std::string shown = plainText();
    // Either the flag or a font name containing "Bold" is enough; the match is case-sensitive.
    bool heavy = bold || font.find("Bold") != std::string::npos;
    gui::detail::textPhys(r, shown, fontSize * pixelScale().y, heavy, alignment, wrap, color);
    gui::Style look;
    look.name = gameObject()->name();
    gui::detail::recordLabel(shown, look, r);
}

}  // namespace eng::ui

#pragma once
// A text of the retained-mode UI. Scene values: "text", "fontSize"
// (reference pixels), "color" (the text colour), "alignment" (UpperLeft ..
// LowerRight), "wrap", "bold", "font" (a font name, kept for the dialogs'
// font switch; the bold DejaVu face is used when it names a bold font).
// Rich-text tags such as <color=#RRGGBBAA>..</color> and <b>..</b> are
// taken out of what is drawn and recorded; a colour tag (#RRGGBB or
// #RRGGBBAA) draws the text it encloses in that colour.
#include <string>

#include "engine/gui/style.h"
#include "engine/ui/ui_element.h"

namespace eng::ui {

class UILabel : public UIElement {
public:
    UILabel() { color = Color::black(); }
    std::string text;
    float fontSize = 14;
    Anchor alignment = Anchor::MiddleCenter;
    bool wrap = true;
    bool bold = false;
    std::string font;
    // A text cursor drawn right after the text, where typing goes on (set
    // by the input field whose text this label shows, while it has the
    // keyboard). Not part of the text, nor of what is recorded.
    bool caret = false;

    void configure(const Params& values) override;
    void onGUI() override;
    // The text without rich-text tags.
    std::string plainText() const;
};

std::string stripRichText(const std::string& text);

}  // namespace eng::ui

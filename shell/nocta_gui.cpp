/*
 * Draws switches, labelled sliders, text fields and page dots by computing rectangles and handing
 * them to the immediate-mode GUI. Shorter overloads fill in a default range, style, factor, mask
 * or name and forward to the fullest form, which does the drawing. A labelled switch goes on
 * through the position form to the rectangle form, where the slider's value is snapped. The caller
 * must feed the returned value back in on the next pass, or the change is lost.
 */
#include "shell/nocta_gui.h"

#include <charconv>

#include "engine/core/input.h"
#include "engine/gui/gui.h"

namespace ludo {
namespace gui = eng::gui;
namespace {
constexpr float kSwitchW = 121, kSwitchH = 41, kDot = 13;
// Handed on as flen by the text and password forms that take no length; a length from the caller
// replaces it.
constexpr int kNoLimit = 255;
constexpr char kMask = '*';

// A negative count becomes an empty row; unchecked, it would convert to a huge vector size. The
// zeros differ from -1, so no dot counts as disabled.
std::vector<int> ordinaryDots(int n) { return std::vector<int>(n > 0 ? n : 0, 0); }
}  // namespace

// Without a precision argument, to_chars writes the fewest digits that read back as the same
// float, and the fixed format rules out exponents. The buffer has ample room: the largest float
// has 39 digits before the point. Negative zero would print as "-0" and is folded into "0", so
// both zeros give the same field name.
std::string NoctaGUI::shortNumber(float v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    std::string s(buf, r.ptr);
    return s == "-0" ? "0" : s;
}

// A rectangle at x 10, y 20.5 gives "Field1020.5". The name follows the position, so a field that
// moves changes its name; pass a fieldName where the name must stay the same.
std::string NoctaGUI::automaticFieldName(const Rect& r) { return "Field" + shortNumber(r.x) + shortNumber(r.y); }

// Half the row's width is taken off the centre, then i dots are added. With c.x 100, n 3 and
// factor 1 the left edges are 80.5, 93.5 and 106.5, and the row ends at 119.5, as far from the
// centre as it began.
eng::Rect NoctaGUI::dotRect(Vec2 c, int n, int i, float factor) {
    float size = kDot * factor;
    return {c.x - n * kDot * factor / 2 + kDot * i * factor, c.y - size / 2, size, size};
}

// The label reaches 3 scaled units into the switch's area. For a width of 300 and factor 1 it is
// 182 wide, while the switch starts at 179.
eng::Rect NoctaGUI::switchLabelRect(const Rect& r, float f) {
    return {r.x, r.y, r.width - kSwitchW * f + 3 * f, r.height};
}
eng::Rect NoctaGUI::switchRect(const Rect& r, float f) {
    return {r.x + r.width - kSwitchW * f, r.y, kSwitchW * f, kSwitchH * f};
}
// labelWidth is in unscaled units, whereas r is already in final ones, so the factor applies to
// the former alone. With labelWidth 100, factor 2 and a width of 300, the label is 206 wide and
// the slider takes the last 100 units, from 200 on.
eng::Rect NoctaGUI::sliderLabelRect(const Rect& r, float labelWidth, float f) {
    return {r.x, r.y, (labelWidth + 3) * f, r.height};
}
eng::Rect NoctaGUI::sliderRect(const Rect& r, float labelWidth, float f) {
    return {r.x + labelWidth * f, r.y, r.width - labelWidth * f, r.height};
}

// ---- on/off switch

float NoctaGUI::OnOffSwitch(const Rect& rect, float onOff, StyleRef style, StyleRef thumbStyle) {
    float v = gui::HorizontalSlider(rect, onOff, 0.0f, 1.0f, style, thumbStyle);
    // Moved by the keys (no finger on it, none let go): the switch goes all the way over.
    if (v != onOff && !eng::Input::mouseButton(0) && !eng::Input::mouseButtonUp(0)) return v > onOff ? 1.0f : 0.0f;
    // During a drag the raw position goes back to the caller, so a value such as 0.4 is normal
    // there. On release 0.4 becomes 0 and 0.6 becomes 1; exactly 0.5 becomes 0.
    return snap(v, eng::Input::mouseButtonUp(0));
}
float NoctaGUI::OnOffSwitch(Vec2 pos, float onOff, StyleRef style, StyleRef thumbStyle, float factor) {
    return OnOffSwitch(Rect{pos.x, pos.y, kSwitchW * factor, kSwitchH * factor}, onOff, style, thumbStyle);
}
float NoctaGUI::OnOffSwitch(Vec2 pos, float onOff, StyleRef style, StyleRef thumbStyle) {
    return OnOffSwitch(pos, onOff, style, thumbStyle, 1.0f);
}

float NoctaGUI::OnOffSwitchWithLabel(const Rect& r, float onOff, const std::string& labelText, StyleRef style,
                                     StyleRef thumbStyle, StyleRef labelStyle, float factor) {
    gui::Label(switchLabelRect(r, factor), labelText, labelStyle);
    Rect s = switchRect(r, factor);
    // Just the corner is passed on, because the position form rebuilds the same size from factor.
    // The height of r therefore affects the label but not the switch.
    return OnOffSwitch(Vec2{s.x, s.y}, onOff, style, thumbStyle, factor);
}
float NoctaGUI::OnOffSwitchWithLabel(const Rect& r, float onOff, const std::string& labelText, StyleRef style,
                                     StyleRef thumbStyle, StyleRef labelStyle) {
    return OnOffSwitchWithLabel(r, onOff, labelText, style, thumbStyle, labelStyle, 1.0f);
}

// ---- labelled slider

float NoctaGUI::HorizontalSliderWithLabel(const Rect& r, float labelWidth, float value, float from, float to,
                                          const std::string& labelText, StyleRef style, StyleRef thumbStyle,
                                          StyleRef labelStyle, float factor) {
    gui::Label(sliderLabelRect(r, labelWidth, factor), labelText, labelStyle);
    return gui::HorizontalSlider(sliderRect(r, labelWidth, factor), value, from, to, style, thumbStyle);
}
// The template in the header that accepts any label type ends up here, with the range 0 to 1.
float NoctaGUI::HorizontalSliderWithLabel(const Rect& r, float labelWidth, float value, float from, float to,
                                          const std::string& labelText) {
    return HorizontalSliderWithLabel(r, labelWidth, value, from, to, labelText, "musicSlider", "onOffSliderThumb",
                                     "SliderLabel", 1.0f);
}
float NoctaGUI::HorizontalSliderWithLabel(const Rect& r, float labelWidth, float value, const std::string& labelText,
                                          StyleRef style, StyleRef thumbStyle, StyleRef labelStyle) {
    return HorizontalSliderWithLabel(r, labelWidth, value, 0.0f, 1.0f, labelText, style, thumbStyle, labelStyle, 1.0f);
}
float NoctaGUI::HorizontalSliderWithLabel(const Rect& r, float labelWidth, float value, const std::string& labelText,
                                          StyleRef style, StyleRef thumbStyle, StyleRef labelStyle, float factor) {
    return HorizontalSliderWithLabel(r, labelWidth, value, 0.0f, 1.0f, labelText, style, thumbStyle, labelStyle,
                                     factor);
}

// ---- text and password fields

std::string NoctaGUI::TextFieldWithX(const Rect& r, const std::string& nameString, int flen, bool pw, char maskChar,
                                     const std::string& fieldName) {
    // The name has to be set before the field is drawn, since it applies to the next control.
    gui::SetNextControlName(fieldName);
    // maskChar matters in this branch alone; the plain text area ignores it.
    if (pw) return gui::PasswordField(r, nameString, static_cast<char32_t>(maskChar), flen, "TextFieldWithX");
    return gui::TextArea(r, nameString, flen, "TextFieldWithX");
}
std::string NoctaGUI::TextFieldWithX(const Rect& r, const std::string& s) {
    return TextFieldWithX(r, s, kNoLimit, false, kMask, automaticFieldName(r));
}
std::string NoctaGUI::TextFieldWithX(const Rect& r, const std::string& s, int flen) {
    return TextFieldWithX(r, s, flen, false, kMask, automaticFieldName(r));
}
std::string NoctaGUI::TextFieldWithX(const Rect& r, const std::string& s, const std::string& fieldName) {
    return TextFieldWithX(r, s, kNoLimit, false, kMask, fieldName);
}
std::string NoctaGUI::TextFieldWithX(const Rect& r, const std::string& s, int flen, const std::string& fieldName) {
    return TextFieldWithX(r, s, flen, false, kMask, fieldName);
}

std::string NoctaGUI::PasswordFieldWithX(const Rect& r, const std::string& s) {
    return TextFieldWithX(r, s, kNoLimit, true, kMask, automaticFieldName(r));
}
std::string NoctaGUI::PasswordFieldWithX(const Rect& r, const std::string& s, int flen) {
    return TextFieldWithX(r, s, flen, true, kMask, automaticFieldName(r));
}
// The third argument's type picks the overload: a char such as '#' is the mask, an int such as 35
// is the length.
std::string NoctaGUI::PasswordFieldWithX(const Rect& r, const std::string& s, char maskChar) {
    return TextFieldWithX(r, s, kNoLimit, true, maskChar, automaticFieldName(r));
}
std::string NoctaGUI::PasswordFieldWithX(const Rect& r, const std::string& s, char maskChar, int flen) {
    return TextFieldWithX(r, s, flen, true, maskChar, automaticFieldName(r));
}
std::string NoctaGUI::PasswordFieldWithX(const Rect& r, const std::string& s, const std::string& fieldName) {
    return TextFieldWithX(r, s, kNoLimit, true, kMask, fieldName);
}
std::string NoctaGUI::PasswordFieldWithX(const Rect& r, const std::string& s, int flen, const std::string& fieldName) {
    return TextFieldWithX(r, s, flen, true, kMask, fieldName);
}
std::string NoctaGUI::PasswordFieldWithX(const Rect& r, const std::string& s, char maskChar,
                                         const std::string& fieldName) {
    return TextFieldWithX(r, s, kNoLimit, true, maskChar, fieldName);
}
std::string NoctaGUI::PasswordFieldWithX(const Rect& r, const std::string& s, char maskChar, int flen,
                                         const std::string& fieldName) {
    return TextFieldWithX(r, s, flen, true, maskChar, fieldName);
}

// ---- page dots

void NoctaGUI::Dots(Vec2 c, const std::vector<int>& status, int currentPosition, float factor, StyleRef guiStyle) {
    int n = static_cast<int>(status.size());
    for (int i = 0; i < n; ++i) {
        // A currentPosition outside 0 to n - 1 matches no dot, so the row is drawn with none lit.
        bool on = i == currentPosition;
        bool disabled = status[i] == -1;
        // With status {0, -1, 0} and position 0 the middle dot is drawn disabled; with position 1
        // it is drawn lit and enabled.
        if (disabled && !on) gui::enabled = false;
        // The toggle's result is dropped, so clicking a dot changes nothing here: the page shown
        // is the caller's currentPosition.
        gui::Toggle(dotRect(c, n, i, factor), on, gui::Content(), guiStyle);
        // The flag is shared by the whole GUI, so it must be on again before the next dot is
        // drawn.
        if (disabled) gui::enabled = true;
    }
}
void NoctaGUI::Dots(Vec2 c, const std::vector<int>& status, int cur) { Dots(c, status, cur, 1.0f, "Dot"); }
void NoctaGUI::Dots(Vec2 c, const std::vector<int>& status, int cur, StyleRef guiStyle) {
    Dots(c, status, cur, 1.0f, guiStyle);
}
void NoctaGUI::Dots(Vec2 c, const std::vector<int>& status, int cur, float factor) {
    Dots(c, status, cur, factor, "Dot");
}
// The count forms build a status list of zeros on each call and share the drawing loop above.
void NoctaGUI::Dots(Vec2 c, int dotAmount, int cur) { Dots(c, ordinaryDots(dotAmount), cur, 1.0f, "Dot"); }
void NoctaGUI::Dots(Vec2 c, int dotAmount, int cur, StyleRef guiStyle) {
    Dots(c, ordinaryDots(dotAmount), cur, 1.0f, guiStyle);
}
void NoctaGUI::Dots(Vec2 c, int dotAmount, int cur, float factor) {
    Dots(c, ordinaryDots(dotAmount), cur, factor, "Dot");
}
void NoctaGUI::Dots(Vec2 c, int dotAmount, int cur, float factor, StyleRef guiStyle) {
    Dots(c, ordinaryDots(dotAmount), cur, factor, guiStyle);
}

}  // namespace ludo

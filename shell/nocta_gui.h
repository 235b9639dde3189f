#pragma once
// NoctaGUI: composite widgets on the immediate-mode GUI. Each is drawn anew
// in every GUI pass from the values the caller passes and returns the new
// value, which the caller keeps and passes back; the kit keeps no state.
//
//   OnOffSwitch              a two-position slider (0 or 1) that follows the
//                            finger while dragged and snaps to an end when the
//                            primary pointer button is released in the frame
//                            (anywhere: every switch of that frame snaps)
//   OnOffSwitchWithLabel     the same, 121 x 41 units (x factor) at the right
//                            of the rectangle, a label to its left
//   HorizontalSliderWithLabel  a label of `labelWidth`, the slider after it
//   TextFieldWithX           a multi-line text area, or a password field with
//                            `pw`, named for keyboard focus
//   PasswordFieldWithX       the password forms of the text field
//   Dots                     a row of page dots, 13 units each, centred
//
// Styles not passed in are looked up by name in the current skin:
// "musicSlider", "onOffSliderThumb", "SliderLabel", "TextFieldWithX", "Dot".
// A text field without a name is called "Field" + its x + its y.
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/gui/style.h"

namespace ludo {

// A component type without fields, so that scenes may carry it; every
// operation is class-wide.
class NoctaGUI : public eng::Component {
public:
    using StyleRef = eng::gui::StyleRef;
    using Rect = eng::Rect;
    using Vec2 = eng::Vec2;

    // ---- on/off switch
    static float OnOffSwitch(Vec2 pos, float onOff, StyleRef style, StyleRef thumbStyle);
    static float OnOffSwitch(Vec2 pos, float onOff, StyleRef style, StyleRef thumbStyle, float factor);
    static float OnOffSwitch(const Rect& screenRect, float onOff, StyleRef style, StyleRef thumbStyle);

    static float OnOffSwitchWithLabel(const Rect& screenRect, float onOff, const std::string& labelText, StyleRef style,
                                      StyleRef thumbStyle, StyleRef labelStyle);
    static float OnOffSwitchWithLabel(const Rect& screenRect, float onOff, const std::string& labelText, StyleRef style,
                                      StyleRef thumbStyle, StyleRef labelStyle, float factor);

    // ---- labelled horizontal slider
    static float HorizontalSliderWithLabel(const Rect& screenRect, float labelWidth, float value, float from, float to,
                                           const std::string& labelText);
    template <class T>
    static float HorizontalSliderWithLabel(const Rect& screenRect, float labelWidth, float value, const T& labelText) {
        return HorizontalSliderWithLabel(screenRect, labelWidth, value, 0.0f, 1.0f, toText(labelText));
    }
    static float HorizontalSliderWithLabel(const Rect& screenRect, float labelWidth, float value,
                                           const std::string& labelText, StyleRef style, StyleRef thumbStyle,
                                           StyleRef labelStyle);
    static float HorizontalSliderWithLabel(const Rect& screenRect, float labelWidth, float value,
                                           const std::string& labelText, StyleRef style, StyleRef thumbStyle,
                                           StyleRef labelStyle, float factor);
    static float HorizontalSliderWithLabel(const Rect& screenRect, float labelWidth, float value, float from, float to,
                                           const std::string& labelText, StyleRef style, StyleRef thumbStyle,
                                           StyleRef labelStyle, float factor);

    // ---- text field (maskChar is one character)
    static std::string TextFieldWithX(const Rect& screenRect, const std::string& nameString, int flen, bool pw,
                                      char maskChar, const std::string& fieldName);
    static std::string TextFieldWithX(const Rect& screenRect, const std::string& nameString);
    static std::string TextFieldWithX(const Rect& screenRect, const std::string& nameString, int flen);
    static std::string TextFieldWithX(const Rect& screenRect, const std::string& nameString,
                                      const std::string& fieldName);
    static std::string TextFieldWithX(const Rect& screenRect, const std::string& nameString, int flen,
                                      const std::string& fieldName);

    // ---- password field
    static std::string PasswordFieldWithX(const Rect& screenRect, const std::string& nameString);
    static std::string PasswordFieldWithX(const Rect& screenRect, const std::string& nameString, int flen);
    static std::string PasswordFieldWithX(const Rect& screenRect, const std::string& nameString, char maskChar);
    static std::string PasswordFieldWithX(const Rect& screenRect, const std::string& nameString, char maskChar,
                                          int flen);
    static std::string PasswordFieldWithX(const Rect& screenRect, const std::string& nameString,
                                          const std::string& fieldName);
    static std::string PasswordFieldWithX(const Rect& screenRect, const std::string& nameString, int flen,
                                          const std::string& fieldName);
    static std::string PasswordFieldWithX(const Rect& screenRect, const std::string& nameString, char maskChar,
                                          const std::string& fieldName);
    static std::string PasswordFieldWithX(const Rect& screenRect, const std::string& nameString, char maskChar,
                                          int flen, const std::string& fieldName);

    // ---- page dots (status -1: shown disabled unless it is the current dot)
    static void Dots(Vec2 centerPos, int dotAmount, int currentPosition);
    static void Dots(Vec2 centerPos, int dotAmount, int currentPosition, StyleRef guiStyle);
    static void Dots(Vec2 centerPos, int dotAmount, int currentPosition, float factor);
    static void Dots(Vec2 centerPos, int dotAmount, int currentPosition, float factor, StyleRef guiStyle);
    static void Dots(Vec2 centerPos, const std::vector<int>& dotStatusArray, int currentPosition);
    static void Dots(Vec2 centerPos, const std::vector<int>& dotStatusArray, int currentPosition, StyleRef guiStyle);
    static void Dots(Vec2 centerPos, const std::vector<int>& dotStatusArray, int currentPosition, float factor);
    static void Dots(Vec2 centerPos, const std::vector<int>& dotStatusArray, int currentPosition, float factor,
                     StyleRef guiStyle);

    // ---- arithmetic of the forms, without drawing (also used by tests)
    // The value a switch returns: snapped to 0 or 1 when released this frame.
    static float snap(float v, bool released) { return released ? (v > 0.5f ? 1.0f : 0.0f) : v; }
    // "Field" + x + y, each in the shortest ordinary decimal form.
    static std::string automaticFieldName(const Rect& screenRect);
    // The square of dot i of a row of n.
    static Rect dotRect(Vec2 centerPos, int n, int i, float factor);
    // The label and the switch (or slider) rectangles of the labelled forms.
    static Rect switchLabelRect(const Rect& screenRect, float factor);
    static Rect switchRect(const Rect& screenRect, float factor);
    static Rect sliderLabelRect(const Rect& screenRect, float labelWidth, float factor);
    static Rect sliderRect(const Rect& screenRect, float labelWidth, float factor);
    // Shortest ordinary decimal form of a number ("10", "10.5", "-3.25").
    static std::string shortNumber(float v);

private:
    template <class T>
    static std::string toText(const T& v) {
        if constexpr (std::is_convertible_v<const T&, std::string>) {
            return std::string(v);
        } else if constexpr (std::is_floating_point_v<T>) {
            return shortNumber(static_cast<float>(v));
        } else {
            std::ostringstream out;
            out << v;
            return out.str();
        }
    }
};

}  // namespace ludo

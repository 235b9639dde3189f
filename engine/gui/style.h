#pragma once
// The look of one kind of control: backgrounds and text colours per state,
// nine-slice borders, padding and margin, font, alignment and sizing.
//
// All sizes are GUI units (before the GUI matrix). A background is a colour
// (drawn as a rectangle with rounded corners when `radius` > 0) or a picture
// drawn as a nine-slice: the `border` strip of the picture keeps its size and
// the middle stretches.
#include <string>

#include "engine/core/anchor.h"
#include "engine/core/math.h"
#include "engine/res/resources.h"

namespace eng::gui {

// Where a picture sits relative to the text when a control has both.
enum class ImagePosition { ImageLeft, ImageAbove, ImageOnly, TextOnly };

struct Edges {
    float left = 0, right = 0, top = 0, bottom = 0;
    constexpr Edges() = default;
    constexpr Edges(float l, float r, float t, float b) : left(l), right(r), top(t), bottom(b) {}
    constexpr float horizontal() const { return left + right; }
    constexpr float vertical() const { return top + bottom; }
    Rect shrink(const Rect& r) const {
        return {r.x + left, r.y + top, r.width - left - right, r.height - top - bottom};
    }
    constexpr bool operator==(const Edges&) const = default;
};

struct StyleState {
    Color background = Color::clear();  // used when there is no picture
    TextureRef image;                   // nine-slice background picture
    Color textColor = Color::black();
};

struct Style {
    std::string name;
    StyleState normal, hover, active, focused;
    StyleState onNormal, onHover, onActive, onFocused;  // the states of a control that is on
    Edges border;                                       // nine-slice borders of the background picture
    Edges padding;                                      // from the rectangle's edge to its content
    Edges margin;                                       // space kept to neighbours in layout groups
    float radius = 0;                                   // corner radius of colour backgrounds
    int fontSize = 0;                                   // 0: the skin's font size
    bool bold = false;
    Anchor alignment = Anchor::UpperLeft;
    bool wordWrap = false;
    bool clipping = false;  // clip the content to the rectangle
    ImagePosition imagePosition = ImagePosition::ImageLeft;
    float fixedWidth = 0, fixedHeight = 0;  // 0: not fixed
    bool stretchWidth = false, stretchHeight = false;
    // Toggles: size of the check picture drawn at the left of the text (0:
    // the background covers the whole rectangle instead).
    float checkSize = 0;
    Vec2 contentOffset;
};

class Skin;

// A style argument: a style object, a style name looked up in the current
// skin, or nothing (the control's default style of the current skin).
class StyleRef {
public:
    StyleRef() = default;
    StyleRef(const Style& s) : style_(&s) {}
    StyleRef(const char* name) : name_(name ? name : "") {}
    StyleRef(std::string name) : name_(std::move(name)) {}

    // The style to use for a control whose default style is `controlDefault`
    // (a name in the current skin). A name that the skin lacks logs one
    // warning and falls back to the control's default.
    const Style& resolve(const char* controlDefault) const;
    bool empty() const { return !style_ && name_.empty(); }

private:
    const Style* style_ = nullptr;
    std::string name_;
};

}  // namespace eng::gui

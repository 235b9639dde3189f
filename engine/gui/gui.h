#pragma once
// The immediate-mode GUI: rectangle-based controls that any component calls
// from its onGUI().
//
// The engine calls onGUI() several times per frame (see application.h): a
// Layout pass, one pass per input event, and a Repaint pass. Every call of a
// control function happens in each pass, in the same order:
//   - event passes do the hit-testing and the control state: a button is
//     clicked when the pointer went down on it and comes up on it, and
//     Button() returns true once, in the pointer-up pass;
//   - only the Repaint pass draws, and it records the buttons and labels for
//     the automation driver (lastFrameButtons / lastFrameLabels).
// Rectangles are GUI units; the GUI matrix maps them to physical pixels,
// where input and the recorded rectangles live. When controls overlap, the
// one on top gets the pointer: a later-drawn control is above an earlier
// one, components with a lower guiDepth draw later, windows are above the
// other controls and the retained-mode UI is above everything.
//
// The state below (colour, enabled, depth, matrix) is reset to its default
// at the start of every pass, so a component sets what it needs in onGUI.
#include <functional>
#include <string>

#include "engine/core/math.h"
#include "engine/gui/style.h"
#include "engine/res/resources.h"

namespace eng::gui {

// What a control shows: a text, a picture, or both.
struct Content {
    std::string text;
    TextureRef image;
    Content() = default;
    Content(const char* t) : text(t ? t : "") {}
    Content(std::string t) : text(std::move(t)) {}
    Content(TextureRef img) : image(std::move(img)) {}
    Content(std::string t, TextureRef img) : text(std::move(t)), image(std::move(img)) {}
};

enum class ScaleMode { StretchToFill, ScaleAndCrop, ScaleToFit };

// Uniform or per-axis scale, then translation (physical = gui * scale + t).
struct Matrix {
    float sx = 1, sy = 1, tx = 0, ty = 0;
    static Matrix scale(float s) { return {s, s, 0, 0}; }
    Vec2 apply(Vec2 p) const { return {p.x * sx + tx, p.y * sy + ty}; }
    Rect apply(const Rect& r) const { return {r.x * sx + tx, r.y * sy + ty, r.width * sx, r.height * sy}; }
    Vec2 inverse(Vec2 p) const { return {(p.x - tx) / sx, (p.y - ty) / sy}; }
    bool operator==(const Matrix&) const = default;
};

// --- state, reset at the start of every pass
extern Color color;            // tints everything drawn (opacity included)
extern Color contentColor;     // tints texts and content pictures
extern Color backgroundColor;  // tints backgrounds
extern bool enabled;           // disabled controls do not react and draw dimmed
extern int depth;              // within a component: lower depth draws on top

void setMatrix(const Matrix& m);
void setMatrix(float uniformScale);
const Matrix& matrix();

// --- controls
bool Button(const Rect& rect, const Content& content, StyleRef style = {});
// True in every frame (once, in the Repaint pass) while held down on it.
bool RepeatButton(const Rect& rect, const Content& content, StyleRef style = {});
void Label(const Rect& rect, const Content& content, StyleRef style = {});
void Box(const Rect& rect, const Content& content = {}, StyleRef style = {});
void DrawTexture(const Rect& rect, const TextureRef& texture, ScaleMode mode = ScaleMode::StretchToFill);
bool Toggle(const Rect& rect, bool value, const Content& content, StyleRef style = {});
float HorizontalSlider(const Rect& rect, float value, float min, float max, StyleRef track = {}, StyleRef thumb = {});
float VerticalSlider(const Rect& rect, float value, float top, float bottom, StyleRef track = {}, StyleRef thumb = {});
// Text editing: the field with the keyboard focus receives the typed text
// (a pointer press on a field focuses it); Backspace removes the last
// character. maxLength counts characters; 0 or less means no limit.
std::string TextField(const Rect& rect, const std::string& text, int maxLength = -1, StyleRef style = {});
std::string TextArea(const Rect& rect, const std::string& text, int maxLength = -1, StyleRef style = {});
std::string PasswordField(const Rect& rect, const std::string& text, char32_t maskChar, int maxLength = -1,
                          StyleRef style = {});

// A window: draws its background and title, then runs `contents` with
// coordinates relative to the window's top-left corner, clipped to it.
// Windows are above the other controls. Returns the window's rectangle.
using WindowFunction = std::function<void(int id)>;
Rect Window(int id, const Rect& rect, const WindowFunction& contents, const Content& title = {}, StyleRef style = {});

// A group moves the origin to its rectangle and clips to it.
void BeginGroup(const Rect& rect);
void EndGroup();

// A scroll view: `viewRect` is the content's size; returns the new scroll
// position, which the caller keeps and passes back. Dragging inside the
// view scrolls it.
Vec2 BeginScrollView(const Rect& position, Vec2 scrollPosition, const Rect& viewRect);
void EndScrollView();

// --- keyboard focus by control name
void SetNextControlName(const std::string& name);
void FocusControl(const std::string& name);  // "" removes the focus
std::string GetNameOfFocusedControl();

// Size a content needs in a style (GUI units, padding included).
Vec2 CalcSize(const Content& content, StyleRef style = {});
float CalcHeight(const Content& content, float width, StyleRef style = {});

}  // namespace eng::gui

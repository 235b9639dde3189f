#pragma once
// Automatic layout on top of the immediate-mode GUI: controls without
// rectangles, placed in vertical and horizontal groups.
//
// The Layout pass collects every group and control with its wanted size;
// when it ends the sizes are worked out; the later passes of the frame get
// the rectangles in the same order. Outside BeginArea, layout controls go
// into one vertical group covering the screen.
//
// Sizing: a control wants its content's size (the style's fixedWidth /
// fixedHeight when set); Width/Height fix a size, Min/Max bound it, Expand
// lets it take spare room. Space left over in a group goes to the entries
// that expand (FlexibleSpace expands along its group).
#include <initializer_list>
#include <string>

#include "engine/gui/gui.h"

namespace eng::gui::layout {

struct Option {
    enum class Kind { Width, Height, MinWidth, MaxWidth, MinHeight, MaxHeight, ExpandWidth, ExpandHeight } kind;
    float value;
};
using Options = std::initializer_list<Option>;

inline Option Width(float w) { return {Option::Kind::Width, w}; }
inline Option Height(float h) { return {Option::Kind::Height, h}; }
inline Option MinWidth(float w) { return {Option::Kind::MinWidth, w}; }
inline Option MaxWidth(float w) { return {Option::Kind::MaxWidth, w}; }
inline Option MinHeight(float h) { return {Option::Kind::MinHeight, h}; }
inline Option MaxHeight(float h) { return {Option::Kind::MaxHeight, h}; }
inline Option ExpandWidth(bool e) { return {Option::Kind::ExpandWidth, e ? 1.0f : 0.0f}; }
inline Option ExpandHeight(bool e) { return {Option::Kind::ExpandHeight, e ? 1.0f : 0.0f}; }

void BeginArea(const Rect& rect, StyleRef style = {});
void EndArea();
void BeginVertical(Options options = {}, StyleRef style = {});
void EndVertical();
void BeginHorizontal(Options options = {}, StyleRef style = {});
void EndHorizontal();
Vec2 BeginScrollView(Vec2 scrollPosition, Options options = {});
void EndScrollView();

void Space(float pixels);
void FlexibleSpace();

bool Button(const Content& content, Options options);
bool Button(const Content& content, StyleRef style = {}, Options options = {});
bool RepeatButton(const Content& content, StyleRef style = {}, Options options = {});
void Label(const Content& content, Options options);
void Label(const Content& content, StyleRef style = {}, Options options = {});
void Box(const Content& content, StyleRef style = {}, Options options = {});
bool Toggle(bool value, const Content& content, StyleRef style = {}, Options options = {});
std::string TextField(const std::string& text, int maxLength = -1, StyleRef style = {}, Options options = {});
float HorizontalSlider(float value, float min, float max, StyleRef track = {}, StyleRef thumb = {},
                       Options options = {});

}  // namespace eng::gui::layout

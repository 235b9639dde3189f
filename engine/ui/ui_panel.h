#pragma once
// Sized rectangles of the retained-mode UI.
//
// UIPanel: a background colour ("color") or picture ("image": a resource
// path, drawn nine-slice with "border": [l, r, t, b] in picture pixels,
// tinted by "color"). It takes the pointer over its area ("raycastTarget",
// true by default), so what lies below it does not get pressed.
// UIImage: a picture ("image", "preserveAspect"), tinted by "color";
// decoration: it does not take the pointer unless "raycastTarget" is set.
#include "engine/gui/style.h"
#include "engine/res/resources.h"
#include "engine/ui/ui_element.h"

namespace eng::ui {

class UIPanel : public UIElement {
public:
    UIPanel() { color = Color::clear(); }
    TextureRef image;
    gui::Edges border;
    bool raycastTarget = true;

    void configure(const Params& values) override;
    void onGUI() override;
};

class UIImage : public UIElement {
public:
    TextureRef image;
    gui::Edges border;
    bool preserveAspect = false;
    bool raycastTarget = false;

    void configure(const Params& values) override;
    void onGUI() override;
};

namespace detail {
// Background drawing shared by the UI components (Repaint pass only).
void drawBackground(const Rect& rect, Color tint, const TextureRef& image, const gui::Edges& border, float scale,
                    float radius = 0);
// A pointer-down over `rect` stops here (nothing below gets the press).
void blockPointer(const Rect& rect);
gui::Edges edges(const Params& values, const char* key);
TextureRef picture(const Params& values, const char* key);
}  // namespace detail

}  // namespace eng::ui

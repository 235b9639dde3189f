#pragma once
// The retained-mode UI: components on scene objects that show while their
// object is active and are drawn by the engine every frame, above the
// immediate-mode GUI (they draw themselves in the GUI passes, in the
// overlay layer, and take the pointer before the controls below them).
//
// Placement, in reference pixels scaled by the canvas scale (physical
// screen width / reference width; 1 when the reference width is 0):
//   - the parent is the nearest ancestor object; an ancestor without a UI
//     element stands for a rectangle filling its own parent;
//   - `anchor` is the point of the parent rectangle the element hangs from,
//     (0, 0) its bottom-left and (1, 1) its top-right corner;
//   - the transform's local position moves the element's `pivot` away from
//     the anchor (x to the right, y upwards); the local scale of the object
//     and of its ancestors scales it about its pivot;
//   - `size` is the element's size, or with `stretch` what it adds to the
//     parent's size.
// Scene values: "size": [w, h], "anchor": [x, y], "pivot": [x, y],
// "stretch": bool, "color": [r, g, b, a].
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace eng {
class Params;
}

namespace eng::ui {

class UIElement : public Component {
public:
    Vec2 size{100, 100};
    Vec2 anchor{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    bool stretch = false;
    Color color = Color::white();

    void configure(const Params& values) override;

    // Where the element is on screen (physical pixels) and how many
    // physical pixels one reference pixel covers there.
    Rect screenRect() const;
    Vec2 pixelScale() const;

    void setSize(Vec2 s) { size = s; }

    // The canvas: reference width 620 (the GUI's logical width).
    static float referenceWidth();
    static float canvasScale();
};

// Registers every UI component type with the ComponentFactory ("UIPanel",
// "UILabel", "UIButton", "UIToggle", "UIInputField", "UIImage").
void registerTypes();

}  // namespace eng::ui

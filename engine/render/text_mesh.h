#pragma once
// TextMesh component: a line (or lines, split at '\n') of text in the scene.
//
// The text lies in the object's local X-Y plane, reading along +X with +Y up,
// so a camera looking along +Z at an unrotated TextMesh reads it; to lay it
// flat on the board, turn the object 90 degrees about X. `characterSize` is the
// height of a line in local units. Drawn unlit and double-sided with a font
// atlas the renderer bakes from DejaVu Sans Bold (ImGui's built-in font when
// that file is missing).
//
// Scene values ("TextMesh"): "text", "characterSize", "color", "anchor"
// ("upperLeft", "upperCenter", "upperRight", "middleLeft", "middleCenter",
// "middleRight", "lowerLeft", "lowerCenter", "lowerRight"), "layer".
#include <string>

#include "engine/core/anchor.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace eng {

class TextMesh : public Component {
public:
    std::string text;
    float characterSize = 1.0f;
    Color color = Color::white();
    Anchor anchor = Anchor::MiddleCenter;
    int layer = 0;

    void configure(const Params& values) override;
};

}  // namespace eng

#pragma once
// The chips' look: a turned chip with a chamfered rim, a dip in its top and,
// on the top, a symbol that tells the colours apart without seeing colour
// (red a circle, blue a cross, yellow a triangle, green a diamond). The same
// symbols mark the yards, so a player who cannot tell red from green finds
// each chip's yard by its shape.
//
// `ChipModel` ("ChipModel"; scene values "colour" 0..3) gives its object's
// MeshRenderer (added when the object has none) the chip mesh of its colour.
// The mesh is tall in its own units: under the match's object scale
// (0.8, 0.02, 0.8) a chip is 0.8 wide and layout::kChipHeight high, with its
// centre at the object's position.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/mesh.h"

namespace ludo {

// Convex pieces (x-z outlines) of a colour's symbol, of overall radius
// `radius` around `centre`.
std::vector<std::vector<eng::Vec2>> colourSymbol(int colour, eng::Vec2 centre, float radius);
// Colour the symbol is painted in on a surface of the player's colour.
eng::Color symbolColor(int colour);

// The shared chip mesh of a colour (built once).
eng::MeshRef chipMesh(int colour);

class ChipModel : public eng::Component {
public:
    int colour = 0;
    void configure(const eng::Params& values) override;
    void awake() override;
};

}  // namespace ludo

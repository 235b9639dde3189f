#pragma once
// The three board models, built by code on the shared layout
// (scene_board_layout.h): 0 a classic painted board, 1 a wooden one, 2 a
// night board. Each is one mesh: a slab whose top carries the board's
// texture, a raised rim, the 40 round track squares (each colour's start
// square in its colour), the four home columns, the goal's four triangles,
// the yards with a spot per chip and the colour's symbol, and a dark badge
// beside each yard for the goal counter.
//
// `BoardModel` ("BoardModel"; scene value "style" 0..2) gives its object's
// MeshRenderer (added when missing) that mesh and texture. The object must sit
// at the board frame's origin.
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/mesh.h"

namespace ludo {

constexpr int kBoardStyles = 3;

// The board's texture (resource path) and the uv of its plain white band,
// which every plain-coloured part of the mesh samples.
std::string boardTexturePath(int style);
constexpr float kBoardTextureHeightRatio = 512.0f / 576.0f;  // board picture / whole texture
constexpr eng::Vec2 kBoardWhiteUv{0.5f, 544.0f / 576.0f};

// The colours a board paints (for tests and pictures).
struct BoardPalette {
    eng::Color rim, side, tile, tileEdge, yardInner, spot, spotEdge, badge;
    float colourMix;  // how far the player colours lean towards the tile colour
};
const BoardPalette& boardPalette(int style);
// A player's colour as a board of this style paints it.
eng::Color boardPlayerColor(int style, int colour);

// The shared mesh of a style (built once).
eng::MeshRef boardMesh(int style);

class BoardModel : public eng::Component {
public:
    int style = 0;
    void configure(const eng::Params& values) override;
    void awake() override;
};

}  // namespace ludo

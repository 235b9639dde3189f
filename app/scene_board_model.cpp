/*
 * Builds the whole board as one mesh per style: the slab with its rim first, then yards, goal and
 * squares as flat shapes stacked at slightly different heights. Only the slab's top stretches the
 * board texture; everything else uses a palette or player colour at the single texture coordinate
 * kBoardWhiteUv, so one material serves the entire board. Meshes are built on first request and
 * shared between boards of the same style. The component clamps its style when configured and, on
 * awake, puts the matching mesh and texture on its renderer.
 */
#include "app/scene_board_model.h"

#include <array>

#include "app/scene_board_layout.h"
#include "app/scene_chip_model.h"
#include "app/scene_mesh_kit.h"
#include "engine/core/field_table.h"
#include "engine/core/object.h"
#include "engine/core/params.h"
#include "engine/render/mesh_renderer.h"
#include "engine/res/resources.h"

namespace ludo {
using eng::Color;
using eng::Vec2;
using eng::Vec3;
using meshkit::Paint;
namespace L = layout;

namespace {
// Anything outside the range becomes style 0, the classic board, so the static tables below can be
// indexed with the result.
int clampStyle(int s) { return s < 0 || s >= kBoardStyles ? 0 : s; }

// Linear blend: t = 0 gives a and t = 1 gives b. The alpha of both inputs is dropped and the
// result is opaque.
Color mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}

// Heights of the layers on the board top; a little apart so none fight in depth.
constexpr float kYardY = 0.002f, kYardFrameY = 0.003f, kTileEdgeY = 0.004f, kGoalY = 0.005f, kSpotY = 0.006f,
                kTileY = 0.007f, kMarkY = 0.009f;
// The rim stands 0.06 above the top, well over the highest flat layer at 0.009.
constexpr float kRimHeight = 0.06f, kRimWidth = 0.16f;

// Appends the textured top, the four sides, the underside and the raised rim. Vertices are in the
// board frame, so the slab is centred on kCentre and not on the origin.
void slab(eng::MeshData& m, const BoardPalette& pal) {
    const float h = L::kBoardHalf, cx = L::kCentre.x, cz = L::kCentre.y;
    const float x0 = cx - h, x1 = cx + h, z0 = cz - h, z1 = cz + h, yt = L::kBoardTop, yb = L::kBoardBottom;
    // Top: the texture stretched over the whole board (image top = +z).
    auto uv = [&](float x, float z) { return Vec2{(x - x0) / (2 * h), (z1 - z) / (2 * h) * kBoardTextureHeightRatio}; };
    // Indices count from the vertices already in the mesh, so this has to be read before the four
    // corners are pushed.
    auto base = static_cast<std::uint32_t>(m.vertices.size());
    const Vec3 up{0, 1, 0};
    // Corner (x0, z1) gets uv (0, 0) and corner (x1, z0) gets (1, kBoardTextureHeightRatio), so v
    // ends at that ratio. Each pass adds to all four arrays, which keeps them the same length.
    for (Vec2 p : {Vec2{x0, z0}, Vec2{x1, z0}, Vec2{x1, z1}, Vec2{x0, z1}}) {
        m.vertices.push_back({p.x, yt, p.y});
        m.normals.push_back(up);
        m.uvs.push_back(uv(p.x, p.y));
        m.colors.push_back(Color::white());
    }
    // (x0,z0) (x1,z0) (x1,z1): seen from above this turns clockwise in a
    // left-handed frame, so cross() points up.
    m.indices.insert(m.indices.end(), {base, base + 3, base + 2, base, base + 2, base + 1});
    // Tests the first triangle's winding and, if its normal points down, flips both by swapping
    // their last two indices. The loop covers exactly the six indices inserted just above, so
    // nothing may be appended in between.
    if (eng::dot(eng::cross(m.vertices[base + 3] - m.vertices[base], m.vertices[base + 2] - m.vertices[base]), up) < 0)
        for (size_t i = m.indices.size() - 6; i < m.indices.size(); i += 3)
            std::swap(m.indices[i + 1], m.indices[i + 2]);
    Paint side{pal.side, kBoardWhiteUv};
    meshkit::quad(m, {x0, yb, z0}, {x1, yb, z0}, {x1, yt, z0}, {x0, yt, z0}, {0, 0, -1}, side);
    meshkit::quad(m, {x0, yb, z1}, {x1, yb, z1}, {x1, yt, z1}, {x0, yt, z1}, {0, 0, 1}, side);
    meshkit::quad(m, {x0, yb, z0}, {x0, yb, z1}, {x0, yt, z1}, {x0, yt, z0}, {-1, 0, 0}, side);
    meshkit::quad(m, {x1, yb, z0}, {x1, yb, z1}, {x1, yt, z1}, {x1, yt, z0}, {1, 0, 0}, side);
    meshkit::quad(m, {x0, yb, z0}, {x1, yb, z0}, {x1, yb, z1}, {x0, yb, z1}, {0, -1, 0}, side);
    // Raised rim round the edge: top band, inner wall, outer wall over the slab side.
    Paint rim{pal.rim, kBoardWhiteUv};
    // The inner walls stand w = 0.16 inside the board's edge, where the top band ends, so band and
    // walls meet without a gap.
    const float yr = yt + kRimHeight, w = kRimWidth;
    meshkit::roundedFrame(m, L::kCentre, yr, h, h, 0.0f, w, rim);
    const float ix0 = x0 + w, ix1 = x1 - w, iz0 = z0 + w, iz1 = z1 - w;
    // Inner walls: their normals point towards the middle of the board, the opposite of the outer
    // walls on the same side.
    meshkit::quad(m, {ix0, yt, iz0}, {ix1, yt, iz0}, {ix1, yr, iz0}, {ix0, yr, iz0}, {0, 0, 1}, rim);
    meshkit::quad(m, {ix0, yt, iz1}, {ix1, yt, iz1}, {ix1, yr, iz1}, {ix0, yr, iz1}, {0, 0, -1}, rim);
    meshkit::quad(m, {ix0, yt, iz0}, {ix0, yt, iz1}, {ix0, yr, iz1}, {ix0, yr, iz0}, {1, 0, 0}, rim);
    meshkit::quad(m, {ix1, yt, iz0}, {ix1, yt, iz1}, {ix1, yr, iz1}, {ix1, yr, iz0}, {-1, 0, 0}, rim);
    // Outer walls: they start at the slab's top edge in the same planes as its sides and carry on
    // up to the rim's height.
    meshkit::quad(m, {x0, yt, z0}, {x1, yt, z0}, {x1, yr, z0}, {x0, yr, z0}, {0, 0, -1}, rim);
    meshkit::quad(m, {x0, yt, z1}, {x1, yt, z1}, {x1, yr, z1}, {x0, yr, z1}, {0, 0, 1}, rim);
    meshkit::quad(m, {x0, yt, z0}, {x0, yt, z1}, {x0, yr, z1}, {x0, yr, z0}, {-1, 0, 0}, rim);
    meshkit::quad(m, {x1, yt, z0}, {x1, yt, z1}, {x1, yr, z1}, {x1, yr, z0}, {1, 0, 0}, rim);
}

// A wide disc in the edge colour lies under a smaller one in the fill colour, which leaves a ring
// 0.045 wide: radius 0.38 outside, 0.335 inside. The fill is 0.003 higher, so it covers the edge
// disc without flickering.
void tile(eng::MeshData& m, Vec2 c, Color fill, Color edge) {
    meshkit::disc(m, c, kTileEdgeY, L::kTileRadius, 32, {edge, kBoardWhiteUv});
    meshkit::disc(m, c, kTileY, L::kTileRadius - 0.045f, 32, {fill, kBoardWhiteUv});
}

// Draws the squares from the same layout list that gives the chip positions, so tiles and chips
// cannot drift apart.
void squares(eng::MeshData& m, int style, const BoardPalette& pal) {
    for (const L::Square& s : L::squares()) {
        switch (s.kind) {
            case L::SquareKind::Track: tile(m, s.centre, pal.tile, pal.tileEdge); break;
            case L::SquareKind::Start: {
                Color c = boardPlayerColor(style, s.colour);
                tile(m, s.centre, c, pal.tileEdge);
                // A start square also carries its colour's symbol.
                for (const auto& piece : colourSymbol(s.colour, s.centre, 0.16f))
                    meshkit::polygon(m, piece, kMarkY, {symbolColor(s.colour), kBoardWhiteUv});
                break;
            }
            case L::SquareKind::Home:
                // Home squares keep 82 percent of the player's colour and take 18 percent of the
                // plain tile's, which sets them slightly apart from the start square.
                tile(m, s.centre, mix(boardPlayerColor(style, s.colour), pal.tile, 0.18f), pal.tileEdge);
                break;
        }
    }
}

void goal(eng::MeshData& m, int style, const BoardPalette& pal) {
    const Vec2 c = L::kCentre;
    const float g = L::kGoalHalf;
    // Corners run round the square: 0 at (-x, -z), 1 at (+x, -z), 2 at (+x, +z), 3 at (-x, +z).
    // `sides` refers to them by these numbers.
    const Vec2 corner[4] = {{c.x - g, c.y - g}, {c.x + g, c.y - g}, {c.x + g, c.y + g}, {c.x - g, c.y + g}};
    // Red's side is -z, blue's -x, yellow's +z, green's +x.
    const std::array<std::array<int, 2>, 4> sides = {{{0, 1}, {3, 0}, {2, 3}, {1, 2}}};
    // A backing plate 0.05 larger than the goal on each side; the part that sticks out forms the
    // border round the triangles.
    meshkit::roundedRect(m, c, kTileEdgeY, g + 0.05f, g + 0.05f, 0.04f, {pal.tileEdge, kBoardWhiteUv});
    for (int col = 0; col < 4; ++col) {
        // Colour 1, for example, takes corners 3 and 0, both at x = c.x - g, so its triangle faces
        // -x as homeSide has it in the layout.
        Vec2 a = corner[sides[static_cast<size_t>(col)][0]], b = corner[sides[static_cast<size_t>(col)][1]];
        // Triangles that share an edge belong to an odd and an even colour, so they lie 0.001
        // apart in height.
        meshkit::polygon(m, {a, b, c}, kGoalY + 0.001f * static_cast<float>(col % 2),
                         {boardPlayerColor(style, col), kBoardWhiteUv});
    }
}

// Layers go up from the field through the frame to the spots, symbol and badge. Style 0 swaps the
// roles of the colours: a field in the player's colour with a neutral frame, where the other
// styles have a neutral field with a coloured frame.
void yards(eng::MeshData& m, int style, const BoardPalette& pal) {
    for (int col = 0; col < 4; ++col) {
        Color pc = boardPlayerColor(style, col);
        Vec2 yc = L::yardCentre(col);
        const float h = L::kYardHalf;
        // Classic: the yard is painted in the colour; wood and night: a
        // coloured frame round a plain field.
        Color inner = style == 0 ? pc : pal.yardInner;
        meshkit::roundedRect(m, yc, kYardY, h, h, 0.3f, {inner, kBoardWhiteUv});
        meshkit::roundedFrame(m, yc, kYardFrameY, h, h, 0.3f, 0.14f, {style == 0 ? pal.tileEdge : pc, kBoardWhiteUv});
        for (int k = 0; k < 4; ++k) {
            Vec2 s = L::yardSpot(col, k);
            // The lower disc shows as a ring 0.05 wide round the spot: radius 0.4 below, 0.35 on
            // top.
            meshkit::disc(m, s, kSpotY - 0.001f, L::kYardSpotRadius, 32,
                          {style == 0 ? pal.spotEdge : pc, kBoardWhiteUv});
            meshkit::disc(m, s, kSpotY, L::kYardSpotRadius - 0.05f, 32, {pal.spot, kBoardWhiteUv});
        }
        // On the classic board the field already has the player's colour, so a symbol in that
        // colour would vanish; the symbol's own colour is used there.
        Color mark = style == 0 ? symbolColor(col) : pc;
        for (const auto& piece : colourSymbol(col, yc, 0.22f))
            meshkit::polygon(m, piece, kSpotY, {mark, kBoardWhiteUv});
        // The goal counter's badge.
        Vec2 b = L::counterSpot(col);
        // Same two-disc scheme as the spots: 0.3 in the player's colour below 0.26 in the badge
        // colour.
        meshkit::disc(m, b, kSpotY - 0.001f, 0.3f, 28, {pc, kBoardWhiteUv});
        meshkit::disc(m, b, kSpotY, 0.26f, 28, {pal.badge, kBoardWhiteUv});
    }
}

// Every part appends to the same mesh data, and changed() is called once after the last of them,
// when the geometry is complete. `style` has to be clamped by the caller.
eng::MeshRef build(int style) {
    const BoardPalette& pal = boardPalette(style);
    auto m = std::make_shared<eng::MeshData>();
    slab(*m, pal);
    yards(*m, style, pal);
    goal(*m, style, pal);
    squares(*m, style, pal);
    m->changed();
    return m;
}
}  // namespace

std::string boardTexturePath(int style) {
    static const char* paths[kBoardStyles] = {"Textures/board_classic", "Textures/board_wood", "Textures/board_night"};
    return paths[clampStyle(style)];
}

// The reference points into a static table, so callers may keep it.
const BoardPalette& boardPalette(int style) {
    static const BoardPalette palettes[kBoardStyles] = {
        // classic painted
        {{0.16f, 0.17f, 0.22f, 1},
         {0.22f, 0.23f, 0.28f, 1},
         {0.98f, 0.97f, 0.93f, 1},
         {0.12f, 0.12f, 0.14f, 1},
         {0.98f, 0.97f, 0.93f, 1},
         {0.98f, 0.97f, 0.93f, 1},
         {0.12f, 0.12f, 0.14f, 1},
         {0.1f, 0.1f, 0.12f, 1},
         0.08f},
        // wooden
        {{0.33f, 0.19f, 0.09f, 1},
         {0.40f, 0.24f, 0.12f, 1},
         {0.90f, 0.77f, 0.55f, 1},
         {0.36f, 0.22f, 0.11f, 1},
         {0.84f, 0.69f, 0.47f, 1},
         {0.72f, 0.55f, 0.34f, 1},
         {0.36f, 0.22f, 0.11f, 1},
         {0.22f, 0.13f, 0.06f, 1},
         0.2f},
        // night
        {{0.30f, 0.34f, 0.62f, 1},
         {0.05f, 0.06f, 0.13f, 1},
         {0.11f, 0.13f, 0.27f, 1},
         {0.62f, 0.70f, 1.0f, 1},
         {0.07f, 0.08f, 0.17f, 1},
         {0.10f, 0.11f, 0.22f, 1},
         {0.62f, 0.70f, 1.0f, 1},
         {0.02f, 0.02f, 0.05f, 1},
         0.0f},
    };
    return palettes[clampStyle(style)];
}

Color boardPlayerColor(int style, int colour) {
    static const Color paint[kBoardStyles][4] = {
        {{0.88f, 0.12f, 0.12f, 1}, {0.12f, 0.35f, 0.88f, 1}, {0.98f, 0.84f, 0.08f, 1}, {0.10f, 0.66f, 0.22f, 1}},
        {{0.72f, 0.16f, 0.10f, 1}, {0.16f, 0.30f, 0.66f, 1}, {0.90f, 0.70f, 0.10f, 1}, {0.18f, 0.52f, 0.20f, 1}},
        {{1.0f, 0.22f, 0.30f, 1}, {0.25f, 0.55f, 1.0f, 1}, {1.0f, 0.90f, 0.25f, 1}, {0.25f, 1.0f, 0.45f, 1}},
    };
    // A colour outside 0 to 3 is drawn as colour 0, which keeps the lookup inside the table.
    int c = colour < 0 || colour > 3 ? 0 : colour;
    return paint[clampStyle(style)][c];
}

// Each style is built once and kept for the rest of the program. All boards of a style share the
// mesh, so changing the returned one changes it for all of them.
eng::MeshRef boardMesh(int style) {
    static std::array<eng::MeshRef, kBoardStyles> meshes;
    int s = clampStyle(style);
    if (!meshes[static_cast<size_t>(s)]) meshes[static_cast<size_t>(s)] = build(s);
    return meshes[static_cast<size_t>(s)];
}

// The clamp comes after the table has written the field, so a style from the scene file that is
// out of range ends up as 0 before awake uses it.
void BoardModel::configure(const eng::Params& v) {
    static const eng::FieldTable<BoardModel> table = eng::FieldTable<BoardModel>().param("style", &BoardModel::style);
    table.configure(*this, v);
    style = clampStyle(style);
}

// Reads `style` once, so it must be configured before this runs; a later change alters neither
// mesh nor texture. A renderer already on the object is reused, with its mesh and these material
// values overwritten.
void BoardModel::awake() {
    auto* r = gameObject()->getComponent<eng::MeshRenderer>();
    if (!r) r = gameObject()->addComponent<eng::MeshRenderer>();
    r->setMesh(boardMesh(style));
    r->material().color = Color::white();
    // Path and mesh are chosen by the same style, so the picture on top fits the painted parts.
    r->material().texture = eng::Resources::loadTexture(boardTexturePath(style));
    // Style 1, the wooden board, gets a stronger highlight than the other two.
    r->material().specular = style == 1 ? 0.15f : 0.08f;
    r->castShadows = false;  // the board only receives: chips and die cast
}

}  // namespace ludo

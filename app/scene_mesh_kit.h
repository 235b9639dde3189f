#pragma once
// Small helpers for building the scene's models by code: flat pieces
// (discs, rings, rounded rectangles, convex polygons) lying in a horizontal
// plane, solids of revolution, and one-colour parts appended into one mesh
// so that a whole model is drawn in a single call.
//
// Every piece is painted with one vertex colour and given one uv; a model
// whose material carries a texture points the uv of its plain-coloured
// parts at a white spot of that texture.
#include <vector>

#include "engine/core/math.h"
#include "engine/render/mesh.h"

namespace ludo::meshkit {

struct Paint {
    eng::Color color = eng::Color::white();
    eng::Vec2 uv{0, 0};
};

// Appends a triangle that faces `facing` (whatever order the corners come in).
void triangle(eng::MeshData& m, eng::Vec3 a, eng::Vec3 b, eng::Vec3 c, eng::Vec3 facing, const Paint& paint);
// Appends a quad a-b-c-d (in order round its rim) facing `facing`.
void quad(eng::MeshData& m, eng::Vec3 a, eng::Vec3 b, eng::Vec3 c, eng::Vec3 d, eng::Vec3 facing, const Paint& paint);

// Flat pieces facing +Y at height y, centred on (x, z) = centre.
void disc(eng::MeshData& m, eng::Vec2 centre, float y, float radius, int segments, const Paint& paint);
void ring(eng::MeshData& m, eng::Vec2 centre, float y, float inner, float outer, int segments, const Paint& paint);
// Rectangle of half sizes (hx, hz) with corners rounded by `corner`.
void roundedRect(eng::MeshData& m, eng::Vec2 centre, float y, float hx, float hz, float corner, const Paint& paint);
// Outline of a rounded rectangle: the band between half sizes (hx, hz) and
// (hx - width, hz - width).
void roundedFrame(eng::MeshData& m, eng::Vec2 centre, float y, float hx, float hz, float corner, float width,
                  const Paint& paint);
// A convex polygon given by its corners in the x-z plane.
void polygon(eng::MeshData& m, const std::vector<eng::Vec2>& corners, float y, const Paint& paint);

// Points of a rounded rectangle's outline, counter-clockwise seen from above.
std::vector<eng::Vec2> roundedRectOutline(eng::Vec2 centre, float hx, float hz, float corner, int cornerSegments = 6);

// A solid of revolution about the Y axis: the profile is a list of (radius,
// height) points from bottom to top; each segment of the profile gets its own
// flat normal, so chamfers read as edges. Radius 0 closes a cap.
void lathe(eng::MeshData& m, const std::vector<eng::Vec2>& profile, int segments, const Paint& paint);

// A box with rounded edges (edge length `edge`, rounding radius `round`)
// centred on the origin, with smooth normals.
void roundedBox(eng::MeshData& m, float edge, float round, const Paint& paint);

// Multiplies every vertex's height by `factor` and keeps the normals true to
// the stretched surface (for models drawn under a flattening object scale).
void stretchY(eng::MeshData& m, float factor);

}  // namespace ludo::meshkit

#pragma once
// Triangle meshes in memory, and the procedural shapes the scene is built from.
//
// Winding: a triangle (a, b, c) faces the side from which it is seen clockwise,
// which in the game's left-handed space is the side cross(b - a, c - a)
// points to. Back faces are culled unless the material is double-sided.
//
// A mesh built by code fills the arrays and calls changed(); the renderer
// uploads it again on its next draw. normals may be left empty (computeNormals
// makes flat-ish averaged ones), uvs and colors too (0 and white).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace eng {

struct Bounds {
    Vec3 min{0, 0, 0}, max{0, 0, 0};
    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 extents() const { return (max - min) * 0.5f; }
};

struct MeshData {
    std::vector<Vec3> vertices;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<Color> colors;  // per vertex, multiplied with the material colour
    std::vector<std::uint32_t> indices;

    // Bumps the revision so the renderer uploads the mesh again.
    void changed() { ++revision; }
    std::uint64_t revision = 1;

    // Averaged vertex normals from the triangles (replaces `normals`).
    void computeNormals();
    // Kept from the last call while the revision and the vertex array stay
    // (the renderer asks for every mesh each frame).
    Bounds bounds() const;
    size_t triangleCount() const { return indices.size() / 3; }
    // Appends another mesh moved by `offset` (for building models from parts).
    void append(const MeshData& other, Vec3 offset = {});
    // Every colour of the mesh set to one value (for painting parts before append).
    void paint(Color c);

private:
    struct BoundsCache {
        std::uint64_t revision = 0;
        const Vec3* data = nullptr;
        size_t count = 0;
        Bounds bounds;
    };
    mutable BoundsCache boundsCache_;
};
using MeshRef = std::shared_ptr<MeshData>;

enum class MeshShape { None, Box, Cylinder, Plane, Disc, Sphere, Chip };

// "box", "cylinder", "plane", "disc", "sphere", "chip"; None when unknown.
MeshShape meshShapeFromName(const std::string& name);

namespace Meshes {
// All shapes are centred on the origin.
// Box of size (x, y, z).
MeshRef box(Vec3 size = {1, 1, 1});
// Upright cylinder: diameter size.x along X, size.z along Z, height size.y; capped.
MeshRef cylinder(Vec3 size = {1, 1, 1}, int segments = 32);
// Horizontal rectangle of size.x by size.z facing +Y (uv 0..1 across it).
MeshRef plane(Vec3 size = {1, 0, 1});
// Horizontal disc of diameters size.x and size.z facing +Y.
MeshRef disc(Vec3 size = {1, 0, 1}, int segments = 32);
MeshRef sphere(Vec3 size = {1, 1, 1}, int segments = 24);
// A game chip: a cylinder whose top and bottom edges are chamfered, with a
// slight dip in the top face; diameter size.x / size.z, height size.y.
MeshRef chip(Vec3 size = {1, 0.3f, 1}, int segments = 40);
// The shared mesh of a shape (one per shape, size and segment count).
MeshRef shared(MeshShape shape, Vec3 size, int segments);
}  // namespace Meshes

}  // namespace eng

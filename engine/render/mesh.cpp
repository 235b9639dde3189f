/*
 * Builds the procedural shapes of the scene and maintains mesh arrays: normals, bounds, joining
 * and painting. The round shapes are profiles, written with band() or point by point, that lathe()
 * turns around Y; box, plane and disc place their vertices directly. Builder collects the vertices
 * and picks the winding of each triangle from the side it should face, so corner order decides no
 * culling. Meshes::shared() sits on top and hands out one cached mesh per shape, size and segment
 * count. Edits made here to an existing mesh end in changed(), since both the bounds cache and the
 * renderer's upload go by the revision.
 */
#include "engine/render/mesh.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace eng {

// Sums the face normals of the triangles around each vertex, then normalises. Vertices shared
// between faces come out smooth, while vertices duplicated along an edge keep it sharp.
void MeshData::computeNormals() {
    normals.assign(vertices.size(), Vec3{});
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        std::uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        // A triangle with an index past the vertices is skipped whole, so it adds to none of its
        // corners.
        if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
        // Left unnormalised on purpose: the length of the cross product is twice the triangle's
        // area, so large triangles weigh more in the average than slivers.
        Vec3 n = cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (auto& n : normals) n = n.normalized();
    changed();
}

Bounds MeshData::bounds() const {
    BoundsCache& k = boundsCache_;
    // Code that edits vertices in place changes neither the pointer nor the count, so without a
    // call to changed() the old box is returned.
    if (k.revision == revision && k.data == vertices.data() && k.count == vertices.size()) return k.bounds;
    Bounds b;
    // The key is stored before the empty check, so an empty mesh also gets a cached answer, the
    // zero box.
    k = {revision, vertices.data(), vertices.size(), b};
    if (vertices.empty()) return b;
    b.min = b.max = vertices[0];
    for (const auto& v : vertices) {
        b.min = {std::min(b.min.x, v.x), std::min(b.min.y, v.y), std::min(b.min.z, v.z)};
        b.max = {std::max(b.max.x, v.x), std::max(b.max.y, v.y), std::max(b.max.z, v.z)};
    }
    k.bounds = b;
    return b;
}

void MeshData::append(const MeshData& o, Vec3 offset) {
    // The vertex count before appending is what the other mesh's indices are shifted by: with 24
    // vertices already here, its index 3 becomes 27.
    auto base = static_cast<std::uint32_t>(vertices.size());
    // Keep the optional arrays aligned with the vertices before appending.
    normals.resize(vertices.size());
    uvs.resize(vertices.size());
    colors.resize(vertices.size(), Color::white());
    for (size_t i = 0; i < o.vertices.size(); ++i) {
        vertices.push_back(o.vertices[i] + offset);
        normals.push_back(i < o.normals.size() ? o.normals[i] : Vec3{0, 1, 0});
        uvs.push_back(i < o.uvs.size() ? o.uvs[i] : Vec2{});
        colors.push_back(i < o.colors.size() ? o.colors[i] : Color::white());
    }
    for (auto i : o.indices) indices.push_back(base + i);
    changed();
}

// Colours only the vertices present now; those that append() adds later bring their own colours,
// or white.
void MeshData::paint(Color c) {
    colors.assign(vertices.size(), c);
    changed();
}

// Matches exactly and in lower case, with "cube", "quad" and "circle" as second names.
MeshShape meshShapeFromName(const std::string& n) {
    if (n == "box" || n == "cube") return MeshShape::Box;
    if (n == "cylinder") return MeshShape::Cylinder;
    if (n == "plane" || n == "quad") return MeshShape::Plane;
    if (n == "disc" || n == "circle") return MeshShape::Disc;
    if (n == "sphere") return MeshShape::Sphere;
    if (n == "chip") return MeshShape::Chip;
    return MeshShape::None;
}

namespace {

// Builds triangles that face their intended normal whatever order the corners come in.
struct Builder {
    MeshData& m;
    std::uint32_t vertex(Vec3 p, Vec3 n, Vec2 uv) {
        m.vertices.push_back(p);
        m.normals.push_back(n);
        m.uvs.push_back(uv);
        return static_cast<std::uint32_t>(m.vertices.size() - 1);
    }
    // Compares the triangle's own normal with the wanted side and swaps b and c when they point
    // apart.
    void tri(std::uint32_t a, std::uint32_t b, std::uint32_t c, Vec3 facing) {
        Vec3 n = cross(m.vertices[b] - m.vertices[a], m.vertices[c] - m.vertices[a]);
        // The length is twice the area. Where a profile has radius 0 a whole ring falls on one
        // point, and each quad there keeps just one of its two triangles.
        if (n.length() < 1e-12f) return;  // degenerate (a pole of a lathe)
        if (dot(n, facing) >= 0) m.indices.insert(m.indices.end(), {a, b, c});
        else m.indices.insert(m.indices.end(), {a, c, b});
    }
    // The corners must go around the outline, in either direction, because the quad is split along
    // the diagonal from a to c.
    void quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, Vec3 facing) {
        tri(a, b, c, facing);
        tri(a, c, d, facing);
    }
};

// A profile point of a surface of revolution around Y: radius, height, and
// the outward normal in the (radius, height) plane.
struct ProfilePoint {
    // r is a share of the radius (1 is the rim), whereas y is already a final height; lathe()
    // scales only the former.
    float r, y, nr, ny;
};

// Revolves a profile (bottom to top) around Y, unit radius scaled to the size.
MeshRef lathe(const std::vector<ProfilePoint>& profile, Vec3 size, int segments) {
    // Lays down one row of vertices per profile point, then joins neighbouring rows with quads. Of
    // the size only x and z are used.
    auto mesh = std::make_shared<MeshData>();
    Builder b{*mesh};
    segments = std::max(3, segments);
    float rx = size.x * 0.5f, rz = size.z * 0.5f;
    // A zero radius leaves its component undivided, which avoids a division by zero on a flattened
    // shape.
    auto nscale = [&](Vec3 n) {
        // Normals of a scaled surface scale by the inverse.
        return Vec3{rx > 0 ? n.x / rx : n.x, n.y, rz > 0 ? n.z / rz : n.z}.normalized();
    };
    const size_t rows = profile.size();
    std::uint32_t start = 0;
    for (size_t j = 0; j < rows; ++j) {
        const auto& p = profile[j];
        // Runs one step past the last segment: the seam has two vertices at the same place, with u
        // = 0 and u = 1, so a texture does not run backwards across the last quad.
        for (int i = 0; i <= segments; ++i) {
            float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
            float c = std::cos(a), s = std::sin(a);
            Vec3 pos{p.r * c * rx, p.y, p.r * s * rz};
            Vec3 n{p.nr * c, p.ny, p.nr * s};
            Vec2 uv{static_cast<float>(i) / static_cast<float>(segments),
                    rows > 1 ? static_cast<float>(j) / static_cast<float>(rows - 1) : 0};
            std::uint32_t v = b.vertex(pos, nscale(n), uv);
            if (j == 0 && i == 0) start = v;
        }
    }
    const std::uint32_t ring = static_cast<std::uint32_t>(segments + 1);
    for (size_t j = 0; j + 1 < rows; ++j) {
        const auto& p0 = profile[j];
        const auto& p1 = profile[j + 1];
        // Adjacent profile points at the same place are a crease, not a band.
        if (std::fabs(p0.r - p1.r) < 1e-7f && std::fabs(p0.y - p1.y) < 1e-7f) continue;
        for (int i = 0; i < segments; ++i) {
            // With 32 segments a row holds 33 vertices, so row 1, column 2 gives a = 35, bb = 36,
            // c = 69 and d = 68: two neighbours, and the two above them in the next row.
            std::uint32_t a = start + static_cast<std::uint32_t>(j) * ring + i;
            std::uint32_t bb = a + 1, c = a + ring + 1, d = a + ring;
            // The profile's normals decide which side is outside, so a profile point with an
            // inward normal would turn its triangles inside out.
            Vec3 facing = mesh->normals[a] + mesh->normals[bb] + mesh->normals[c] + mesh->normals[d];
            b.quad(a, bb, c, d, facing);
        }
    }
    return mesh;
}

// A flat band of a lathe: two profile points sharing the band's normal.
void band(std::vector<ProfilePoint>& out, float r0, float y0, float r1, float y1) {
    // Direction matters: radius 0 to 1 at one height gives the normal (0, -1), a bottom cap, and 1
    // to 0 gives (0, 1), a top cap. dr is in radius units and dy in final units; the division by
    // the radius in lathe() makes up for that.
    float dr = r1 - r0, dy = y1 - y0;
    // Outward normal of the segment going up the profile: (dy, -dr).
    float nr = dy, ny = -dr;
    float l = std::sqrt(nr * nr + ny * ny);
    // A band of no length has no normal and adds nothing.
    if (l <= 0) return;
    out.push_back({r0, y0, nr / l, ny / l});
    out.push_back({r1, y1, nr / l, ny / l});
}

}  // namespace

namespace Meshes {

// Each face gets four vertices of its own, 24 in all, because normals and uvs differ between faces
// that meet at an edge.
MeshRef box(Vec3 s) {
    auto mesh = std::make_shared<MeshData>();
    Builder b{*mesh};
    Vec3 h = s * 0.5f;
    struct Face {
        Vec3 n, u, v;
    };
    const Face faces[] = {
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},   {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const auto& f : faces) {
        auto corner = [&](float su, float sv) {
            // Steps from the face centre of a cube reaching from -1 to 1, then scales by the half
            // size. The corner su = -1, sv = 1 gets uv (0, 0), so v runs downwards.
            Vec3 p = f.n + f.u * su + f.v * sv;
            return b.vertex(scale(p, h), f.n, {su * 0.5f + 0.5f, 0.5f - sv * 0.5f});
        };
        std::uint32_t a = corner(-1, -1), c1 = corner(1, -1), c2 = corner(1, 1), c3 = corner(-1, 1);
        b.quad(a, c1, c2, c3, f.n);
    }
    return mesh;
}

MeshRef cylinder(Vec3 s, int segments) {
    float h = s.y * 0.5f;
    std::vector<ProfilePoint> p;
    // Bottom cap, wall, top cap: the profile climbs from bottom to top, and the points repeated at
    // the rims keep the edges sharp.
    band(p, 0, -h, 1, -h);
    band(p, 1, -h, 1, h);
    band(p, 1, h, 0, h);
    return lathe(p, {s.x, 1, s.z}, segments);
}

MeshRef plane(Vec3 s) {
    auto mesh = std::make_shared<MeshData>();
    Builder b{*mesh};
    float hx = s.x * 0.5f, hz = s.z * 0.5f;
    Vec3 up{0, 1, 0};
    // The picture's top edge lies at +Z (the top of the screen for a camera looking down).
    std::uint32_t a = b.vertex({-hx, 0, -hz}, up, {0, 1}), c1 = b.vertex({hx, 0, -hz}, up, {1, 1});
    std::uint32_t c2 = b.vertex({hx, 0, hz}, up, {1, 0}), c3 = b.vertex({-hx, 0, hz}, up, {0, 0});
    b.quad(a, c1, c2, c3, up);
    return mesh;
}

MeshRef disc(Vec3 s, int segments) {
    auto mesh = std::make_shared<MeshData>();
    Builder b{*mesh};
    segments = std::max(3, segments);
    Vec3 up{0, 1, 0};
    std::uint32_t c = b.vertex({0, 0, 0}, up, {0.5f, 0.5f});
    for (int i = 0; i <= segments; ++i) {
        float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
        b.vertex({std::cos(a) * s.x * 0.5f, 0, std::sin(a) * s.z * 0.5f}, up,
                 {0.5f + std::cos(a) * 0.5f, 0.5f - std::sin(a) * 0.5f});
    }
    // A fan around the centre vertex c; the rim starts at c + 1, and the last triangle ends on the
    // repeated seam vertex.
    for (int i = 0; i < segments; ++i) b.tri(c, c + 1 + i, c + 2 + i, up);
    return mesh;
}

MeshRef sphere(Vec3 s, int segments) {
    segments = std::max(4, segments);
    int rings = std::max(2, segments / 2);
    std::vector<ProfilePoint> p;
    // One point per ring, unlike band(), so neighbouring rings share vertices and shade smoothly.
    // 24 segments give 12 rings, hence 13 points from pole to pole.
    for (int j = 0; j <= rings; ++j) {
        float a = -kPi / 2 + kPi * static_cast<float>(j) / static_cast<float>(rings);
        float r = std::cos(a), y = std::sin(a);
        p.push_back({r, y * s.y * 0.5f, r, y});
    }
    return lathe(p, {s.x, 1, s.z}, segments);
}

MeshRef chip(Vec3 s, int segments) {
    float h = s.y * 0.5f;
    // For the default size (1, 0.3, 1) the second term is 0.09 / 0.5 = 0.18, so the cap of 0.12
    // wins. The lower limit on the divisor covers a chip of zero width.
    float c = std::min(0.12f, 0.3f * s.y / std::max(1e-6f, s.x * 0.5f));  // chamfer, in radius units
    // Here min(0.0675, 0.06) = 0.06. The limit of 0.45 of the half height leaves at least 55 % of
    // the full height to the straight wall.
    float ch = std::min(h * 0.45f, c * s.x * 0.5f);                       // chamfer height
    float dip = ch * 0.4f;
    std::vector<ProfilePoint> p;
    band(p, 0, -h, 1 - c, -h);
    band(p, 1 - c, -h, 1, -h + ch);
    band(p, 1, -h + ch, 1, h - ch);
    band(p, 1, h - ch, 1 - c, h);
    // The raised rim, 0.2 wide in radius units, then the slope down to the dipped face. By default
    // the face lies at 0.15 - 0.024 = 0.126.
    band(p, 1 - c, h, 0.8f - c, h);
    band(p, 0.8f - c, h, 0.7f - c, h - dip);
    band(p, 0.7f - c, h - dip, 0, h - dip);
    return lathe(p, {s.x, 1, s.z}, segments);
}

// Callers receive the same object, so changing its vertices or colours changes every user of that
// key; build a separate mesh for that. The cache holds a reference to each mesh and drops none, so
// these meshes outlive their users.
MeshRef shared(MeshShape shape, Vec3 size, int segments) {
    static std::map<std::tuple<int, float, float, float, int>, MeshRef> cache;
    auto key = std::make_tuple(static_cast<int>(shape), size.x, size.y, size.z, segments);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    MeshRef m;
    switch (shape) {
        case MeshShape::Box: m = box(size); break;
        case MeshShape::Cylinder: m = cylinder(size, segments); break;
        case MeshShape::Plane: m = plane(size); break;
        case MeshShape::Disc: m = disc(size, segments); break;
        case MeshShape::Sphere: m = sphere(size, segments); break;
        case MeshShape::Chip: m = chip(size, segments); break;
        // Returns before the cache is written, so no null entry is stored.
        case MeshShape::None: return nullptr;
    }
    cache[key] = m;
    return m;
}

}  // namespace Meshes
}  // namespace eng

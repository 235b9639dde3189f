/*
 * Appends simple painted shapes to a mesh, so that one mesh can be put together from many calls.
 * Flat shapes lie in the x-z plane at a given y, with a Vec2's y used as z, and go through fan or
 * band; lathe and roundedBox write their own vertex grids. Triangles are wound so that their cross
 * product points to the visible side, whichever way round the caller lists the corners. stretchY
 * works on everything the mesh holds so far.
 */
#include "app/scene_mesh_kit.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ludo::meshkit {
using eng::Vec2;
using eng::Vec3;

namespace {
// The four arrays grow in step and the returned index counts vertices only, so callers run align
// first; otherwise normals, uvs and colours would belong to the wrong vertices.
std::uint32_t vertex(eng::MeshData& m, Vec3 p, Vec3 n, const Paint& paint) {
    m.vertices.push_back(p);
    m.normals.push_back(n);
    m.uvs.push_back(paint.uv);
    m.colors.push_back(paint.color);
    return static_cast<std::uint32_t>(m.vertices.size() - 1);
}

// Keeps the optional arrays as long as the vertices (pieces from other builders).
void align(eng::MeshData& m) {
    m.normals.resize(m.vertices.size(), Vec3{0, 1, 0});
    m.uvs.resize(m.vertices.size());
    m.colors.resize(m.vertices.size(), eng::Color::white());
}

// Joins the centre to each rim edge, the last edge closing back to the first point. The whole rim
// must be visible from the centre, or triangles would overlap.
void fan(eng::MeshData& m, const std::vector<Vec2>& rim, Vec2 centre, float y, const Paint& paint) {
    align(m);
    const Vec3 up{0, 1, 0};
    auto c = vertex(m, {centre.x, y, centre.y}, up, paint);
    auto first = static_cast<std::uint32_t>(m.vertices.size());
    for (Vec2 p : rim) vertex(m, {p.x, y, p.y}, up, paint);
    auto n = static_cast<std::uint32_t>(rim.size());
    for (std::uint32_t i = 0; i < n; ++i) {
        std::uint32_t a = first + i, b = first + (i + 1) % n;
        // Going from +x to +z gives a cross product pointing down: (1,0,0) x (0,0,1) = (0,-1,0).
        // Such a triangle is stored as c, b, a so that it faces up.
        Vec3 cr = eng::cross(m.vertices[a] - m.vertices[c], m.vertices[b] - m.vertices[c]);
        if (cr.y >= 0) m.indices.insert(m.indices.end(), {c, a, b});
        else m.indices.insert(m.indices.end(), {c, b, a});
    }
    m.changed();
}

// Pairs the outlines point by point, so both need the same number of points and the same starting
// angle; a shorter inner one would be read past its end.
void band(eng::MeshData& m, const std::vector<Vec2>& outer, const std::vector<Vec2>& inner, float y,
          const Paint& paint) {
    align(m);
    const Vec3 up{0, 1, 0};
    auto n = outer.size();
    for (size_t i = 0; i < n; ++i) {
        size_t j = (i + 1) % n;
        quad(m, {outer[i].x, y, outer[i].y}, {outer[j].x, y, outer[j].y}, {inner[j].x, y, inner[j].y},
             {inner[i].x, y, inner[i].y}, up, paint);
    }
}

std::vector<Vec2> circle(Vec2 c, float r, int segments) {
    std::vector<Vec2> out;
    out.reserve(static_cast<size_t>(segments));
    for (int i = 0; i < segments; ++i) {
        float a = 2 * eng::kPi * static_cast<float>(i) / static_cast<float>(segments);
        out.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    return out;
}
}  // namespace

// facing only picks the side; the stored normal is the triangle's own. The three vertices are not
// shared with neighbours, which gives flat shading, and a triangle without area adds nothing.
void triangle(eng::MeshData& m, Vec3 a, Vec3 b, Vec3 c, Vec3 facing, const Paint& paint) {
    Vec3 n = eng::cross(b - a, c - a);
    if (n.length() < 1e-12f) return;
    if (eng::dot(n, facing) < 0) {
        std::swap(b, c);
        n = -n;
    }
    n = n.normalized();
    align(m);
    auto ia = vertex(m, a, n, paint), ib = vertex(m, b, n, paint), ic = vertex(m, c, n, paint);
    m.indices.insert(m.indices.end(), {ia, ib, ic});
    m.changed();
}

// The corners must go round the outline in order, since the split runs from a to c.
void quad(eng::MeshData& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 facing, const Paint& paint) {
    triangle(m, a, b, c, facing, paint);
    triangle(m, a, c, d, facing, paint);
}

void disc(eng::MeshData& m, Vec2 centre, float y, float radius, int segments, const Paint& paint) {
    fan(m, circle(centre, radius, segments), centre, y, paint);
}

void ring(eng::MeshData& m, Vec2 centre, float y, float inner, float outer, int segments, const Paint& paint) {
    band(m, circle(centre, outer, segments), circle(centre, inner, segments), y, paint);
}

// Walks four quarter arcs, q = 1 for instance covering 90 to 180 degrees; the jump from one arc's
// end to the next one's start forms the straight side. cornerSegments must be at least 1 because
// it is a divisor, and hx and hz must not be negative.
std::vector<Vec2> roundedRectOutline(Vec2 c, float hx, float hz, float corner, int cornerSegments) {
    corner = std::clamp(corner, 0.0f, std::min(hx, hz));
    std::vector<Vec2> out;
    const Vec2 centres[4] = {{c.x + hx - corner, c.y + hz - corner},
                             {c.x - hx + corner, c.y + hz - corner},
                             {c.x - hx + corner, c.y - hz + corner},
                             {c.x + hx - corner, c.y - hz + corner}};
    for (int q = 0; q < 4; ++q)
        for (int i = 0; i <= cornerSegments; ++i) {
            float a =
                (static_cast<float>(q) + static_cast<float>(i) / static_cast<float>(cornerSegments)) * 0.5f * eng::kPi;
            out.push_back({centres[q].x + corner * std::cos(a), centres[q].y + corner * std::sin(a)});
        }
    return out;
}

void roundedRect(eng::MeshData& m, Vec2 centre, float y, float hx, float hz, float corner, const Paint& paint) {
    fan(m, roundedRectOutline(centre, hx, hz, corner), centre, y, paint);
}

void roundedFrame(eng::MeshData& m, Vec2 centre, float y, float hx, float hz, float corner, float width,
                  const Paint& paint) {
    // Taking width off the corner radius too keeps the arc centres in place, so the frame is
    // equally wide round the bend: corner 0.3 and width 0.1 give an inner radius of 0.2. At radius
    // 0 the inner arc points coincide but their number still matches, as band needs.
    band(m, roundedRectOutline(centre, hx, hz, corner),
         roundedRectOutline(centre, hx - width, hz - width, std::max(0.0f, corner - width)), y, paint);
}

void polygon(eng::MeshData& m, const std::vector<Vec2>& corners, float y, const Paint& paint) {
    if (corners.size() < 3) return;
    // The mean of the corners lies inside a convex outline, which is what fan needs; a concave
    // shape has to be split into convex pieces first.
    Vec2 c{0, 0};
    for (Vec2 p : corners) c = c + p;
    c = c * (1.0f / static_cast<float>(corners.size()));
    fan(m, corners, c, y, paint);
}

// Turns a (radius, height) profile round the y axis. Each profile segment gets its own vertices,
// so the shading is smooth round the axis but creased between segments.
void lathe(eng::MeshData& m, const std::vector<Vec2>& profile, int segments, const Paint& paint) {
    align(m);
    for (size_t k = 0; k + 1 < profile.size(); ++k) {
        Vec2 p0 = profile[k], p1 = profile[k + 1];
        // Outward normal of the segment in the (radius, height) plane.
        Vec2 d = p1 - p0;
        float len = std::sqrt(d.x * d.x + d.y * d.y);
        if (len < 1e-7f) continue;
        // The normal is to the right of the direction of travel: going up (0, 1) gives (1, 0),
        // outwards, and going out (1, 0) gives (0, -1), downwards.
        Vec2 n2{d.y / len, -d.x / len};
        auto base = static_cast<std::uint32_t>(m.vertices.size());
        for (int i = 0; i <= segments; ++i) {
            float a = 2 * eng::kPi * static_cast<float>(i) / static_cast<float>(segments);
            float ca = std::cos(a), sa = std::sin(a);
            Vec3 n{n2.x * ca, n2.y, n2.x * sa};
            vertex(m, {p0.x * ca, p0.y, p0.x * sa}, n, paint);
            vertex(m, {p1.x * ca, p1.y, p1.x * sa}, n, paint);
        }
        for (int i = 0; i < segments; ++i) {
            std::uint32_t a = base + 2 * i, b = a + 1, c = a + 2, d2 = a + 3;
            Vec3 n = m.normals[a];
            auto emit = [&](std::uint32_t x, std::uint32_t y, std::uint32_t z) {
                Vec3 cr = eng::cross(m.vertices[y] - m.vertices[x], m.vertices[z] - m.vertices[x]);
                // Where one end of the segment has radius 0, two of the four corners coincide and
                // one of the two triangles vanishes.
                if (cr.length() < 1e-12f) return;  // at a pole
                if (eng::dot(cr, n) >= 0) m.indices.insert(m.indices.end(), {x, y, z});
                else m.indices.insert(m.indices.end(), {x, z, y});
            };
            emit(a, b, d2);
            emit(a, d2, c);
        }
    }
    m.changed();
}

// Lays an 8 by 8 grid on each cube face and pulls its points onto the rounded surface. round must
// not exceed half the edge, or the clamp limits below would cross.
void roundedBox(eng::MeshData& m, float edge, float round, const Paint& paint) {
    align(m);
    const float h = edge / 2, in = h - round;
    // Grid of each face: the flat middle is one cell, each rounded edge three.
    const float g[] = {-h, -h + round / 3, -h + 2 * round / 3, -in, in, h - 2 * round / 3, h - round / 3, h};
    constexpr int N = 8;
    for (int axis = 0; axis < 3; ++axis)
        for (int sign = -1; sign <= 1; sign += 2) {
            Vec3 facing{0, 0, 0};
            (axis == 0 ? facing.x : axis == 1 ? facing.y : facing.z) = static_cast<float>(sign);
            auto base = static_cast<std::uint32_t>(m.vertices.size());
            for (int i = 0; i < N; ++i)
                for (int j = 0; j < N; ++j) {
                    float c[3];
                    c[axis] = static_cast<float>(sign) * h;
                    c[(axis + 1) % 3] = g[i];
                    c[(axis + 2) % 3] = g[j];
                    Vec3 p{c[0], c[1], c[2]};
                    // q is the nearest point of an inner cube of half size in, and the surface
                    // lies round away from it. Over the flat middle that is straight out; on a
                    // cube edge it is at 45 degrees, where the neighbouring face computes the same
                    // point and normal, so no seam shows.
                    Vec3 q{std::clamp(p.x, -in, in), std::clamp(p.y, -in, in), std::clamp(p.z, -in, in)};
                    Vec3 d = p - q;
                    Vec3 n = d.length() > 1e-6f ? d.normalized() : facing;
                    vertex(m, q + n * round, n, paint);
                }
            for (int i = 0; i + 1 < N; ++i)
                for (int j = 0; j + 1 < N; ++j) {
                    std::uint32_t a = base + i * N + j, b = a + 1, c = a + N, d = c + 1;
                    for (auto t : {std::array<std::uint32_t, 3>{a, b, d}, std::array<std::uint32_t, 3>{a, d, c}}) {
                        Vec3 cr = eng::cross(m.vertices[t[1]] - m.vertices[t[0]], m.vertices[t[2]] - m.vertices[t[0]]);
                        if (cr.length() < 1e-12f) continue;  // collapsed cell at a corner
                        if (eng::dot(cr, facing) >= 0) m.indices.insert(m.indices.end(), {t[0], t[1], t[2]});
                        else m.indices.insert(m.indices.end(), {t[0], t[2], t[1]});
                    }
                }
        }
    m.changed();
}

void stretchY(eng::MeshData& m, float factor) {
    for (auto& v : m.vertices) v.y *= factor;
    // Normals scale by the inverse to stay perpendicular: with factor 2, (0.6, 0.8, 0) becomes
    // (0.6, 0.4, 0), about (0.83, 0.55, 0) at length 1. The factor must not be 0, and a negative
    // one would reverse the winding.
    for (auto& n : m.normals) n = Vec3{n.x, n.y / factor, n.z}.normalized();
    m.changed();
}

}  // namespace ludo::meshkit

#pragma once
// Reading a built mesh the way a camera straight above would see it.
#include <cmath>
#include <optional>

#include "engine/render/mesh.h"

namespace scenetest {

// Colour of the highest upward-facing surface of the mesh over (x, z), with
// the height it lies at; none when nothing covers that point.
struct TopHit {
    eng::Color color;
    float y = 0;
};

inline std::optional<TopHit> topSurfaceAt(const eng::MeshData& m, float x, float z) {
    std::optional<TopHit> best;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const eng::Vec3 &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]],
                        &c = m.vertices[m.indices[i + 2]];
        eng::Vec3 n = eng::cross(b - a, c - a);
        if (n.y <= 1e-9f) continue;  // not facing up (or edge-on)
        // Barycentric coordinates of (x, z) in the triangle's x-z projection.
        float d = (b.z - c.z) * (a.x - c.x) + (c.x - b.x) * (a.z - c.z);
        if (std::fabs(d) < 1e-12f) continue;
        float l1 = ((b.z - c.z) * (x - c.x) + (c.x - b.x) * (z - c.z)) / d;
        float l2 = ((c.z - a.z) * (x - c.x) + (a.x - c.x) * (z - c.z)) / d;
        float l3 = 1 - l1 - l2;
        if (l1 < -1e-5f || l2 < -1e-5f || l3 < -1e-5f) continue;
        float y = l1 * a.y + l2 * b.y + l3 * c.y;
        if (best && y <= best->y) continue;
        const eng::Color &ca = m.colors[m.indices[i]], &cb = m.colors[m.indices[i + 1]],
                         &cc = m.colors[m.indices[i + 2]];
        best = TopHit{{l1 * ca.r + l2 * cb.r + l3 * cc.r, l1 * ca.g + l2 * cb.g + l3 * cc.g,
                       l1 * ca.b + l2 * cb.b + l3 * cc.b, 1},
                      y};
    }
    return best;
}

inline float colorDistance(eng::Color a, eng::Color b) {
    return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
}

}  // namespace scenetest

/*
 * Converts between a die's rotation and the face it shows. Reading snaps the x and z angles to
 * quarter turns and looks them up; turnedToShow() goes the other way through the face axes. The
 * table and faceAxis() describe the same die and must change together.
 */
#include "match/dice_faces.h"

#include <cmath>

namespace ludo {

// Expects 0 to 360: 100 gives 90 and 350 gives 0, but -90 gives 0, not 270.
int getRot(float angle) {
    if (angle > 45 && angle < 135) return 90;
    if (angle > 135 && angle < 225) return 180;
    if (angle > 225 && angle < 315) return 270;
    return 0;
}

int faceFromSnapped(int xrot, int zrot, int previous) {
    struct Row {
        int x, z, face;  // z = -1: any
    };
    // The rows cover every pair getRot() can produce, so previous is returned just for angles that
    // were not snapped.
    static constexpr Row rows[] = {{270, -1, 1}, {90, -1, 6}, {180, 0, 2},   {0, 180, 2}, {180, 90, 3},
                                   {0, 90, 4},   {0, 270, 3}, {180, 270, 4}, {0, 0, 5},   {180, 180, 5}};
    for (const Row& r : rows)
        if (r.x == xrot && (r.z < 0 || r.z == zrot)) return r.face;
    return previous;
}

int readFace(eng::Vec3 e, int previous) { return faceFromSnapped(getRot(e.x), getRot(e.z), previous); }

eng::Vec3 faceAxis(int face) {
    switch (face) {
        case 1: return {0, 0, 1};
        case 2: return {0, -1, 0};
        case 3: return {-1, 0, 0};
        case 4: return {1, 0, 0};
        case 5: return {0, 1, 0};
        case 6: return {0, 0, -1};
        default: return {};
    }
}

int faceAlong(eng::Vec3 d) {
    int best = 1;
    // Below any dot product of unit vectors, so face 1 is accepted first.
    float bestDot = -2;
    for (int f = 1; f <= 6; ++f) {
        float p = eng::dot(faceAxis(f), d);
        if (p > bestDot) {
            bestDot = p;
            best = f;
        }
    }
    return best;
}

eng::Quat turnedToShow(const eng::Quat& q, int face) {
    if (face < 1 || face > 6) return q;
    // World up in the die's own axes, which is why delta is multiplied on the right below.
    eng::Vec3 up = q.inverse().rotate({0, 1, 0});
    eng::Vec3 a = faceAxis(faceAlong(up));  // axis on top now
    eng::Vec3 b = faceAxis(face);           // axis that should be there
    if (eng::dot(a, b) > 0.5f) return q;
    eng::Quat delta;
    if (eng::dot(a, b) < -0.5f) {
        // Opposite faces: half a turn about any axis across them.
        eng::Vec3 across = std::fabs(a.x) > 0.5f ? eng::Vec3{0, 1, 0} : eng::Vec3{1, 0, 0};
        delta = eng::Quat::angleAxis(180, across);
    } else {
        // A quarter turn about the axis across both; pick the sense that
        // carries b onto a.
        eng::Vec3 axis = eng::cross(b, a);
        delta = eng::Quat::angleAxis(90, axis);
        if (eng::dot(delta.rotate(b), a) < 0.5f) delta = eng::Quat::angleAxis(-90, axis);
    }
    return (q * delta).normalized();
}

}  // namespace ludo

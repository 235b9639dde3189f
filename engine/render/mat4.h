#pragma once
// 4x4 matrices for the renderer and the camera maths, column-major (m[col * 4 + row]),
// acting on column vectors: p' = M * p.
//
// All matrices here are in the game's left-handed, Y-up space except those
// named *GL, which belong to OpenGL's right-handed clip space. The one place the
// two meet is mirrorZ(): view space of the game (x right, y up, z forward) times
// mirrorZ() is GL eye space (z backward).
#include "engine/core/math.h"

namespace eng {

class Transform;

struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Mat4 identity() { return {}; }
    static Mat4 translation(Vec3 t);
    static Mat4 scaling(Vec3 s);
    static Mat4 rotation(Quat q);
    // Translation * rotation * scale, the order of a transform's local values.
    static Mat4 trs(Vec3 t, Quat r, Vec3 s);
    static Mat4 mirrorZ();
    // GL projections (right-handed eye space looking down -z, clip z in [-1, 1]).
    static Mat4 perspectiveGL(float fovYDegrees, float aspect, float nearZ, float farZ);
    static Mat4 orthoGL(float left, float right, float bottom, float top, float nearZ, float farZ);

    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }
    Mat4 operator*(const Mat4& o) const;
    Vec3 transformPoint(Vec3 p) const;  // w = 1, with the perspective divide
    Mat4 inverse() const;               // general inverse; identity when singular
    Mat4 transposed() const;
};

// World matrix of a transform: the parent chain of translation * rotation * scale.
Mat4 worldMatrix(const Transform& t);

}  // namespace eng

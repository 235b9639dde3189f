/*
 * Builds, multiplies and inverts the 4x4 matrices that place objects and project them for GL.
 * Elements are stored column by column, so m[12] to m[14] hold the translation, and points are
 * columns, so in A * B it is B that acts first. The builders set only the entries they need and
 * count on a new Mat4 being the identity. worldMatrix() puts the pieces together for a transform
 * and its parents.
 */
#include "engine/render/mat4.h"

#include <cmath>

#include "engine/core/object.h"

namespace eng {

Mat4 Mat4::translation(Vec3 t) {
    Mat4 r;
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    return r;
}

Mat4 Mat4::scaling(Vec3 s) {
    Mat4 r;
    r.m[0] = s.x;
    r.m[5] = s.y;
    r.m[10] = s.z;
    return r;
}

Mat4 Mat4::rotation(Quat q) {
    // Columns are the rotated unit axes, so this matches Quat::rotate exactly.
    Mat4 r;
    Vec3 ax = q.rotate({1, 0, 0}), ay = q.rotate({0, 1, 0}), az = q.rotate({0, 0, 1});
    r.m[0] = ax.x;
    r.m[1] = ax.y;
    r.m[2] = ax.z;
    r.m[4] = ay.x;
    r.m[5] = ay.y;
    r.m[6] = ay.z;
    r.m[8] = az.x;
    r.m[9] = az.y;
    r.m[10] = az.z;
    return r;
}

// Gives translation * rotation * scale without two full products: a point is scaled first, then
// turned, then moved.
Mat4 Mat4::trs(Vec3 t, Quat q, Vec3 s) {
    Mat4 r = rotation(q);
    for (int i = 0; i < 3; ++i) {
        // Scaling on the right multiplies whole columns, so each axis of the rotation is stretched
        // by its own factor.
        r.m[i] *= s.x;
        r.m[4 + i] *= s.y;
        r.m[8 + i] *= s.z;
    }
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    return r;
}

// Turns z-forward view space into GL's, which looks along -Z. Applying it twice changes nothing.
Mat4 Mat4::mirrorZ() { return scaling({1, 1, -1}); }

// Expects view space that looks along -Z, and maps the near plane to -1 and the far plane to 1.
// With n 1 and f 3, m[10] is -2 and m[14] is -3: z = -1 gives -1 / 1 = -1, and z = -3 gives 3 / 3
// = 1. The aspect must not be zero, and n and f must differ.
Mat4 Mat4::perspectiveGL(float fovY, float aspect, float n, float f) {
    Mat4 r;
    // The cotangent of half the vertical angle: 90 degrees gives 1, and a narrower angle gives
    // more, which enlarges the picture.
    float t = 1.0f / std::tan(fovY * kDeg2Rad * 0.5f);
    r.m[0] = t / aspect;
    r.m[5] = t;
    r.m[10] = (f + n) / (n - f);
    // Puts -z into w, so the later division by w makes distant things smaller. The 1 in m[15] has
    // to go for that.
    r.m[11] = -1;
    r.m[14] = 2 * f * n / (n - f);
    r.m[15] = 0;
    return r;
}

// Maps each pair of bounds to -1 and 1, so the two values of a pair must differ. With l 0 and rt
// 4, m[0] is 0.5 and m[12] is -1, which takes x = 0 to -1 and x = 4 to 1. Depth looks along -Z as
// in perspectiveGL(), but w stays 1.
Mat4 Mat4::orthoGL(float l, float rt, float b, float t, float n, float f) {
    Mat4 r;
    r.m[0] = 2 / (rt - l);
    r.m[5] = 2 / (t - b);
    r.m[10] = -2 / (f - n);
    r.m[12] = -(rt + l) / (rt - l);
    r.m[13] = -(t + b) / (t - b);
    r.m[14] = -(f + n) / (f - n);
    return r;
}

Mat4 Mat4::operator*(const Mat4& o) const {
    // The result is built in a matrix of its own, so either operand may be the one that is
    // assigned to afterwards.
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += at(row, k) * o.at(k, c);
            r.at(row, c) = s;
        }
    return r;
}

Vec3 Mat4::transformPoint(Vec3 p) const {
    float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
    float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
    float z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
    float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    // Only projections give a w other than 1. A w of 0 has no finite point, so the undivided
    // values are returned instead of dividing by zero.
    if (w != 0 && w != 1) return {x / w, y / w, z / w};
    return {x, y, z};
}

Mat4 Mat4::transposed() const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) r.at(row, c) = at(c, row);
    return r;
}

// Inverts by cofactors: inv is filled with them already transposed, and dividing by the
// determinant gives the inverse. It works for projections as well as for poses, since no row is
// assumed to be fixed.
Mat4 Mat4::inverse() const {
    const float* a = m;
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] -
              a[8] * a[2] * a[5];
    // The first column times the matching cofactors gives the determinant, so nothing has to be
    // worked out again.
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    Mat4 r;
    // A matrix that cannot be inverted yields a default Mat4, with no signal to the caller. The
    // limit also catches very small scales: 1e-7 on all three axes has a determinant of 1e-21.
    if (std::fabs(det) < 1e-20f) return r;
    for (int i = 0; i < 16; ++i) r.m[i] = inv[i] / det;
    return r;
}

// Climbs to the root by recursion, with each parent's matrix on the left so that it acts after the
// child's own. Nothing is cached, so every call walks the whole chain, and the chain must not
// loop.
Mat4 worldMatrix(const Transform& t) {
    Mat4 local = Mat4::trs(t.localPosition(), t.localRotation(), t.localScale());
    return t.parent() ? worldMatrix(*t.parent()) * local : local;
}

}  // namespace eng

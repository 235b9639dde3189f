/*
 * Implements the quaternion and angle arithmetic and the hex colour reader. euler() composes three
 * angleAxis() turns, eulerAngles() takes such a rotation apart again, and rotate() applies one to
 * a vector. The functions share no mutable state, so they can be called in any order.
 */
#include "engine/core/math.h"

#include <algorithm>

namespace eng {

float wrapDegrees(float d) {
    float r = std::fmod(d, 360.0f);
    // fmod keeps the sign of its input: -450 gives -90, which becomes 270 here.
    if (r < 0) r += 360.0f;
    if (r >= 360.0f) r -= 360.0f;  // fmod of values just below 0 can round to 360
    return r;
}

Quat Quat::angleAxis(float degrees, Vec3 axis) {
    Vec3 a = axis.normalized();
    // A quaternion holds half the angle: 90 degrees about Y gives y = w = 0.707.
    float h = degrees * kDeg2Rad * 0.5f;
    float s = std::sin(h);
    return Quat{a.x * s, a.y * s, a.z * s, std::cos(h)};
}

Quat Quat::euler(Vec3 d) {
    // q = qy * qx * qz: Z is applied first, then X, then Y.
    Quat qx = angleAxis(d.x, {1, 0, 0});
    Quat qy = angleAxis(d.y, {0, 1, 0});
    Quat qz = angleAxis(d.z, {0, 0, 1});
    return (qy * qx * qz).normalized();
}

Vec3 Quat::eulerAngles() const {
    Quat q = normalized();
    const float qx = q.x, qy = q.y, qz = q.z, qw = q.w;
    // Sine of the X angle; near 1 or -1 the Y and Z axes line up and the general formulas
    // degenerate.
    float sinX = 2.0f * (qw * qx - qy * qz);
    float ex, ey, ez;
    if (std::fabs(sinX) >= 0.9999999f) {
        // Gimbal: only the sum or difference of y and z is defined; put it all in y.
        ex = sinX > 0 ? 90.0f : -90.0f;
        ez = 0.0f;
        ey = std::atan2(2.0f * (qw * qy - qx * qz), 1.0f - 2.0f * (qy * qy + qz * qz)) * kRad2Deg;
    } else {
        ex = std::asin(std::clamp(sinX, -1.0f, 1.0f)) * kRad2Deg;
        ey = std::atan2(2.0f * (qx * qz + qw * qy), 1.0f - 2.0f * (qx * qx + qy * qy)) * kRad2Deg;
        ez = std::atan2(2.0f * (qx * qy + qw * qz), 1.0f - 2.0f * (qx * qx + qz * qz)) * kRad2Deg;
    }
    return {wrapDegrees(ex), wrapDegrees(ey), wrapDegrees(ez)};
}

Quat Quat::operator*(const Quat& o) const {
    return Quat{w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
                w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
}

Vec3 Quat::rotate(Vec3 v) const {
    Vec3 u{x, y, z};
    // Shortcut for q * v * inverse(q), valid only for a unit quaternion, since nothing is
    // normalized here.
    Vec3 t = cross(u, v) * 2.0f;
    return v + t * w + cross(u, t);
}

Quat Quat::normalized() const {
    float l = std::sqrt(x * x + y * y + z * z + w * w);
    if (l <= 0) return identity();
    return {x / l, y / l, z / l, w / l};
}

float angleBetween(const Quat& a, const Quat& b) {
    // q and -q are the same rotation, so the sign is dropped to get the shorter angle. The min()
    // below keeps rounding above 1 from turning acos into NaN.
    float d = std::fabs(a.normalized().dotWith(b.normalized()));
    return 2.0f * std::acos(std::min(d, 1.0f)) * kRad2Deg;
}

bool parseHexColor(std::string_view hex, Color& out) {
    if (hex.size() != 6 && hex.size() != 8) return false;
    auto digit = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    // Alpha stays 1 when only six digits are given.
    float part[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < hex.size(); i += 2) {
        int hi = digit(hex[i]), lo = digit(hex[i + 1]);
        if (hi < 0 || lo < 0) return false;
        // "80" gives 8 * 16 + 0 = 128, so about 0.502.
        part[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = {part[0], part[1], part[2], part[3]};
    return true;
}

}  // namespace eng

/*
 * Fills the camera's settings from scene values and turns them into the viewport, matrices, screen
 * points and rays that drawing and picking work with. pixelRect() is the base: aspect() divides
 * its sides, and the projection and both screen conversions take their proportions from the two.
 * Nothing is cached, so a changed setting shows in the next call. The screen conversions do the
 * projection by hand in game view space, with z forward, while the GL matrices mirror z on the
 * way.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/application.h"
#include "engine/core/field_table.h"
#include "engine/core/object.h"
#include "engine/core/params.h"
#include "engine/core/scene.h"

namespace eng {

void Camera::configure(const Params& v) {
    // clang-format off
    static const FieldTable<Camera> table = FieldTable<Camera>()
        .param("orthographic", &Camera::orthographic)
        .param("fieldOfView", &Camera::fieldOfView)
        .param("orthographicSize", &Camera::orthographicSize)
        .param("near", &Camera::nearClip)
        .param("far", &Camera::farClip)
        .param("backgroundColor", &Camera::backgroundColor)
        .param("depth", &Camera::depth)
        .param("main", &Camera::isMain);
    // clang-format on
    table.configure(*this, v);
    // A missing or unknown word matches no branch and leaves the clear mode as it was.
    std::string c = v.getString("clear", "");
    if (c == "color") clear = ClearMode::Color;
    else if (c == "depth") clear = ClearMode::DepthOnly;
    else if (c == "nothing") clear = ClearMode::Nothing;
    auto r = v.getFloats("rect");
    if (r.size() == 4) rect = {r[0], r[1], r[2], r[3]};
    if (v.has("cullingMask")) cullingMask = static_cast<std::uint32_t>(v.getInt("cullingMask"));
}

std::vector<Camera*> Camera::allInDrawOrder() {
    std::vector<Camera*> cams = Scene::current().findAll<Camera>();
    // The sort has to be stable: cameras of equal depth keep the order in which findAll() gave
    // them.
    std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return cams;
}

Camera* Camera::main() {
    Camera* first = nullptr;
    for (Camera* c : Scene::current().findAll<Camera>()) {
        // The flag or the tag wins at once, even over untagged cameras found earlier; those serve
        // only as the fallback.
        if (c->isMain || c->gameObject()->values.getString("tag") == "MainCamera") return c;
        if (!first) first = c;
    }
    return first;
}

Rect Camera::pixelRect() const {
    float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    // Both corners are clamped, not the size, so an overhanging rect is cut at the screen edge: x
    // 0.7 with width 0.5 ends at 1 and keeps a width of 0.3.
    float x0 = clampf(rect.x, 0, 1), y0 = clampf(rect.y, 0, 1);
    float x1 = clampf(rect.x + rect.width, 0, 1), y1 = clampf(rect.y + rect.height, 0, 1);
    return {x0 * w, y0 * h, std::max(0.0f, x1 - x0) * w, std::max(0.0f, y1 - y0) * h};
}

float Camera::aspect() const {
    Rect r = pixelRect();
    return r.height > 0 ? r.width / r.height : 1.0f;
}

Mat4 Camera::viewMatrix() const {
    const Transform& t = transform();
    Quat inv = t.rotation().inverse();
    // The camera's pose undone in reverse order: first its position, then its rotation. Its scale
    // plays no part.
    return Mat4::rotation(inv) * Mat4::translation(-t.position());
}

Mat4 Camera::projectionGL() const {
    float a = aspect();
    if (orthographic)
        return Mat4::orthoGL(-orthographicSize * a, orthographicSize * a, -orthographicSize, orthographicSize, nearClip,
                             farClip);
    return Mat4::perspectiveGL(fieldOfView, a, nearClip, farClip);
}

Mat4 Camera::viewProjectionGL() const { return projectionGL() * Mat4::mirrorZ() * viewMatrix(); }

Vec3 Camera::worldToScreenPoint(Vec3 world) const {
    Vec3 v = viewMatrix().transformPoint(world);
    Rect r = pixelRect();
    float a = aspect();
    float nx, ny;
    if (orthographic) {
        nx = v.x / (orthographicSize * a);
        ny = v.y / orthographicSize;
    } else {
        float t = std::tan(fieldOfView * kDeg2Rad * 0.5f);
        // Keeps the division finite for a point level with the camera. Points behind it keep their
        // negative z, which mirrors x and y, so the returned z must be checked before the point is
        // used.
        float z = std::fabs(v.z) > 1e-6f ? v.z : 1e-6f;
        nx = v.x / (z * t * a);
        ny = v.y / (z * t);
    }
    return {r.x + (nx * 0.5f + 0.5f) * r.width, r.y + (0.5f - ny * 0.5f) * r.height, v.z};
}

Ray Camera::screenPointToRay(Vec2 pixel) const {
    Rect r = pixelRect();
    float nx = r.width > 0 ? ((pixel.x - r.x) / r.width) * 2 - 1 : 0;
    float ny = r.height > 0 ? 1 - ((pixel.y - r.y) / r.height) * 2 : 0;
    float a = aspect();
    const Transform& t = transform();
    Quat q = t.rotation();
    if (orthographic) {
        // Orthographic rays are parallel, so the pixel shifts the origin and leaves the direction
        // alone.
        Vec3 local{nx * orthographicSize * a, ny * orthographicSize, nearClip};
        return {t.position() + q.rotate(local), q.rotate({0, 0, 1})};
    }
    float tn = std::tan(fieldOfView * kDeg2Rad * 0.5f);
    Vec3 dir{nx * tn * a, ny * tn, 1};
    // dir has a z of 1, so multiplying it by nearClip lands exactly on the near plane; normalising
    // it before that would fall short away from the centre.
    return {t.position() + q.rotate(dir * nearClip), q.rotate(dir).normalized()};
}

}  // namespace eng

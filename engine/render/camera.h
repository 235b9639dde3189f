#pragma once
// Camera component: what part of the scene is drawn where on the screen.
//
// A camera looks along its transform's +Z with +Y up (the game's left-handed
// space). It draws into a viewport given as a rectangle normalised to the
// screen, with the origin at the top-left corner like every other screen
// rectangle of the engine: (0, 0, 1, 1) is the whole screen, (0.7, 0, 0.3, 0.3)
// a picture-in-picture in the top-right corner. Cameras draw in ascending
// `depth`; a camera that clears only depth draws over the ones before it.
// Switching the component or its object off stops it drawing.
//
// Scene values ("Camera"): "fieldOfView", "near", "far", "orthographic",
// "orthographicSize", "clear" ("color" | "depth" | "nothing"),
// "backgroundColor" [r,g,b,a], "depth", "rect" [x,y,w,h], "cullingMask"
// (integer bit mask of renderer layers), "main" (true tags the main camera;
// an object value "tag": "MainCamera" does the same).
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/mat4.h"

namespace eng {

struct Ray {
    Vec3 origin;
    Vec3 direction;  // unit length
    Vec3 at(float distance) const { return origin + direction * distance; }
};

enum class ClearMode { Color, DepthOnly, Nothing };

class Camera : public Component {
public:
    // --- settings (code may change them at any time)
    bool orthographic = false;
    float fieldOfView = 60.0f;      // vertical, degrees
    float orthographicSize = 5.0f;  // half the viewport height in world units
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    ClearMode clear = ClearMode::Color;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    float depth = 0;
    Rect rect{0, 0, 1, 1};  // normalised, origin top-left
    std::uint32_t cullingMask = 0xffffffffu;
    bool isMain = false;

    void configure(const Params& values) override;

    // The enabled camera tagged main, else the first enabled camera; null when none.
    static Camera* main();
    // Enabled cameras on active objects, in drawing order (depth, then creation).
    static std::vector<Camera*> allInDrawOrder();

    // --- geometry; screen points are physical pixels, origin top-left, y down
    Rect pixelRect() const;  // the viewport on the current screen
    float aspect() const;
    // x, y: the screen point; z: distance in front of the camera along its
    // forward axis (negative behind it).
    Vec3 worldToScreenPoint(Vec3 world) const;
    // The ray from the near plane through a screen point.
    Ray screenPointToRay(Vec2 pixel) const;
    bool pixelInViewport(Vec2 pixel) const { return pixelRect().contains(pixel); }

    // Game view space: world -> (x right, y up, z forward) of this camera.
    Mat4 viewMatrix() const;
    // GL clip space from world space: projectionGL() * mirrorZ() * viewMatrix().
    Mat4 projectionGL() const;
    Mat4 viewProjectionGL() const;
    bool drawsLayer(int layer) const { return layer >= 0 && layer < 32 && ((cullingMask >> layer) & 1u); }
};

}  // namespace eng

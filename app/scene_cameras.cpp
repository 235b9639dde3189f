#include "app/scene_cameras.h"

#include <algorithm>
#include <cmath>

#include "app/scene_board_layout.h"
#include "engine/ads/ads_service.h"
#include "engine/core/application.h"
#include "engine/core/field_table.h"
#include "engine/core/object.h"
#include "engine/core/params.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "match/match_screen.h"

namespace ludo {

float fitFieldOfView(float halfExtent, float distance, float aspect) {
    // A floor on the distance avoids dividing by zero for a camera at or below the board, and an
    // aspect of zero or less is treated as square.
    if (distance <= 0.01f) distance = 0.01f;
    if (aspect <= 0) aspect = 1;
    // The narrower of the two directions decides: in portrait the width.
    float halfHeightNeeded = std::max(halfExtent, halfExtent / aspect);
    // With a half extent of 5.25 at distance 10, an aspect of 0.5 needs a half height of 10.5 and
    // gives about 92.8 degrees. At an aspect of 2 the height decides, with about 55.4 degrees.
    return 2.0f * std::atan(halfHeightNeeded / distance) * eng::kRad2Deg;
}

BoardFraming frameBoard(float halfExtent, float distance, float width, float height, float top, float bottom,
                        float maxFov) {
    BoardFraming f;
    if (distance <= 0.01f) distance = 0.01f;
    if (width <= 0 || height <= 0) return f;
    // Bands that would leave the square less than half the screen are
    // shrunk to that: the square stays readable on any window.
    float bands = std::max(0.0f, top) + std::max(0.0f, bottom);
    if (bands > height * 0.5f) {
        float k = height * 0.5f / bands;
        top *= k;
        bottom *= k;
    }
    float span = std::min(width, height - top - bottom);  // pixels the square may take
    float halfView = halfExtent * height / span;          // half the view's height at the square
    float fov = 2.0f * std::atan(halfView / distance) * eng::kRad2Deg;
    float d = distance;
    if (fov > maxFov) {
        fov = maxFov;
        d = halfView / std::tan(maxFov * 0.5f * eng::kDeg2Rad);
        f.backAway = d - distance;
    }
    f.fieldOfView = fov;
    f.pixelsPerUnit = (height * 0.5f) / (d * std::tan(fov * 0.5f * eng::kDeg2Rad));
    float square = 2 * halfExtent * f.pixelsPerUnit;
    float lowest = top + square / 2, highest = height - bottom - square / 2;
    float centre = lowest <= highest ? std::clamp(height / 2, lowest, highest) : (top + height - bottom) / 2;
    f.centreShift = centre - height / 2;
    return f;
}

void BoardCameraFit::configure(const eng::Params& v) {
    // clang-format off
    static const eng::FieldTable<BoardCameraFit> table = eng::FieldTable<BoardCameraFit>()
        .param("halfExtent", &BoardCameraFit::halfExtent)
        .param("minFov", &BoardCameraFit::minFov)
        .param("maxFov", &BoardCameraFit::maxFov)
        .param("distance", &BoardCameraFit::distance);
    // clang-format on
    table.configure(*this, v);
    std::string keep = v.getString("keepClearOf", "");
    keepClearOf = keep == "board"          ? KeepClear::Board
                  : keep == "colourChoice" ? KeepClear::ColourChoice
                                           : KeepClear::None;
}

void BoardCameraFit::fit() {
    auto* cam = gameObject()->getComponent<eng::Camera>();
    if (!cam) return;
    // The strip of an ad banner is left to the banner: the view fits above
    // (or below) it.
    if (!baseRectKept_) {
        baseRect_ = cam->rect;
        baseRectKept_ = true;
    }
    eng::Rect banner = eng::ads::service().bannerArea();
    float H = static_cast<float>(eng::Screen::height());
    cam->rect = baseRect_;
    if (banner.height > 0 && H > 0) {
        float share = std::min(0.5f, banner.height / H);
        if (banner.y <= 0) cam->rect.y += share;
        cam->rect.height = std::max(0.0f, cam->rect.height - share);
    }
    eng::Transform& t = transform();
    eng::Vec3 own = t.position() - offset_;  // where the camera stands without the fit's moves
    float d = distance > 0 ? distance : own.y - layout::kBoardTop;
    ScreenBands bands;
    if (keepClearOf == KeepClear::Board) bands = MatchScreen::boardBands();
    if (keepClearOf == KeepClear::ColourChoice) bands = MatchScreen::colourChoiceBands();
    float w = static_cast<float>(eng::Screen::width()) * cam->rect.width;
    float h = H * cam->rect.height;
    BoardFraming f = frameBoard(halfExtent, d, w, h, bands.top, bands.bottom, maxFov);
    cam->fieldOfView = std::max(f.fieldOfView, minFov);
    // The camera moving along its up axis shows the square lower on screen.
    eng::Vec3 offset = t.up() * (f.centreShift / f.pixelsPerUnit) - t.forward() * f.backAway;
    if (!(offset == offset_)) {
        t.setPosition(own + offset);
        offset_ = offset;
    }
}

void DiceCloseUp::configure(const eng::Params& v) {
    // clang-format off
    static const eng::FieldTable<DiceCloseUp> table = eng::FieldTable<DiceCloseUp>()
        .param("target", &DiceCloseUp::targetName_)
        .param("height", &DiceCloseUp::height)
        .param("size", &DiceCloseUp::size)
        .param("margin", &DiceCloseUp::margin)
        .param("top", &DiceCloseUp::top);
    // clang-format on
    table.configure(*this, v);
}

void DiceCloseUp::follow() {
    if (!target_ || target_->destroyed()) target_ = eng::Scene::current().findAny(targetName_);
    if (target_) transform().setPosition(target_->transform().position() + eng::Vec3{0, height, 0});
    auto* cam = gameObject()->getComponent<eng::Camera>();
    float w = static_cast<float>(eng::Screen::width()), h = static_cast<float>(eng::Screen::height());
    if (!cam || w <= 0 || h <= 0) return;
    float side = size * std::min(w, h);
    // Below the match screen's top band: over it the close-up hid the logo
    // and the pause button in the top-right corner.
    float topPx = std::max(top * h, MatchScreen::boardBands().top + margin * std::min(w, h) / 2);
    topPx = std::min(topPx, h - side);
    cam->rect = {1.0f - margin * std::min(w, h) / w - side / w, topPx / h, side / w, side / h};
}

}  // namespace ludo

#include "app/scene_cameras.h"

#include <algorithm>
#include <cmath>

#include "app/scene_board_layout.h"
#include "engine/ads/ads_service.h"
#include "engine/core/application.h"
#include "engine/core/object.h"
#include "engine/core/params.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"

namespace ludo {

float fitFieldOfView(float halfExtent, float distance, float aspect) {
    if (distance <= 0.01f) distance = 0.01f;
    if (aspect <= 0) aspect = 1;
    // The narrower of the two directions decides: in portrait the width.
    float halfHeightNeeded = std::max(halfExtent, halfExtent / aspect);
    return 2.0f * std::atan(halfHeightNeeded / distance) * eng::kRad2Deg;
}

void BoardCameraFit::configure(const eng::Params& v) {
    halfExtent = v.getFloat("halfExtent", halfExtent);
    minFov = v.getFloat("minFov", minFov);
    maxFov = v.getFloat("maxFov", maxFov);
    distance = v.getFloat("distance", distance);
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
    float d = distance > 0 ? distance : transform().position().y - layout::kBoardTop;
    cam->fieldOfView = std::clamp(fitFieldOfView(halfExtent, d, cam->aspect()), minFov, maxFov);
}

void DiceCloseUp::configure(const eng::Params& v) {
    targetName_ = v.getString("target", targetName_);
    height = v.getFloat("height", height);
    size = v.getFloat("size", size);
    margin = v.getFloat("margin", margin);
    top = v.getFloat("top", top);
}

void DiceCloseUp::follow() {
    if (!target_ || target_->destroyed()) target_ = eng::Scene::current().findAny(targetName_);
    if (target_) transform().setPosition(target_->transform().position() + eng::Vec3{0, height, 0});
    auto* cam = gameObject()->getComponent<eng::Camera>();
    float w = static_cast<float>(eng::Screen::width()), h = static_cast<float>(eng::Screen::height());
    if (!cam || w <= 0 || h <= 0) return;
    float side = size * std::min(w, h);
    cam->rect = {1.0f - margin * std::min(w, h) / w - side / w, top, side / w, side / h};
}

}  // namespace ludo

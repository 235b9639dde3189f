/*
 * Works out where a UI object lies on screen, in pixels, from its anchor, pivot, size and
 * transform. placementOf climbs to the root, starts from the whole screen at the canvas scale, and
 * applies one object at a time on the way back down. Nothing is cached: screenRect and pixelScale
 * each repeat the walk, so a moved parent takes effect at once.
 */
#include "engine/ui/ui_element.h"

#include "engine/core/application.h"
#include "engine/core/field_table.h"
#include "engine/core/object.h"
#include "engine/core/params.h"

namespace eng::ui {
namespace {
constexpr float kDefaultReferenceWidth = 620;
float g_referenceWidth = kDefaultReferenceWidth;

struct Placement {
    Rect rect;
    Vec2 scale;
};

// Fewer than two numbers give the default; configure passes the current value, so an absent key
// leaves the field alone.
Vec2 vec2(const Params& p, const char* key, Vec2 def) {
    auto f = p.getFloats(key);
    return f.size() >= 2 ? Vec2{f[0], f[1]} : def;
}

// The rectangle and pixel scale of an object's UI space.
Placement placementOf(const GameObject* obj) {
    if (!obj) {
        float s = UIElement::canvasScale();
        return {{0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())}, {s, s}};
    }
    const Transform& t = obj->transform();
    Transform* parentT = t.parent();
    Placement parent = placementOf(parentT ? parentT->gameObject() : nullptr);
    Vec3 ls = t.localScale();
    Vec2 scale{parent.scale.x * ls.x, parent.scale.y * ls.y};
    const UIElement* e = obj->getComponent<UIElement>();
    Vec2 anchor = e ? e->anchor : Vec2{0.5f, 0.5f};
    Vec2 pivot = e ? e->pivot : Vec2{0.5f, 0.5f};
    Vec2 sizeRef;
    // Parent pixels are divided by the parent's scale to get reference units, and size is then
    // added: -20 leaves the element 20 units narrower. An object without a UIElement fills its
    // parent this way.
    if (!e || e->stretch) {
        Vec2 extra = e ? e->size : Vec2{0, 0};
        sizeRef = {parent.rect.width / parent.scale.x + extra.x, parent.rect.height / parent.scale.y + extra.y};
    } else {
        sizeRef = e->size;
    }
    Vec3 lp = t.localPosition();
    float ax = parent.rect.x + anchor.x * parent.rect.width;
    // Anchors, pivots and local positions count y upwards, the screen downwards. On a 1240 x 800
    // screen at scale 2, a centred 100 x 50 root element at local (10, 20) has its pivot at (640,
    // 360) and its rectangle at (540, 310), 200 x 100.
    float ay = parent.rect.y + (1 - anchor.y) * parent.rect.height;
    float px = ax + lp.x * parent.scale.x;
    float py = ay - lp.y * parent.scale.y;
    float w = sizeRef.x * scale.x, h = sizeRef.y * scale.y;
    return {{px - pivot.x * w, py - (1 - pivot.y) * h, w, h}, scale};
}
}  // namespace

void UIElement::configure(const Params& v) {
    // clang-format off
    static const FieldTable<UIElement> table = FieldTable<UIElement>()
        .param("stretch", &UIElement::stretch)
        .param("color", &UIElement::color);
    // clang-format on
    table.configure(*this, v);
    size = vec2(v, "size", size);
    anchor = vec2(v, "anchor", anchor);
    pivot = vec2(v, "pivot", pivot);
}

Rect UIElement::screenRect() const { return placementOf(gameObject()).rect; }
Vec2 UIElement::pixelScale() const { return placementOf(gameObject()).scale; }

float UIElement::referenceWidth() { return g_referenceWidth; }
float UIElement::canvasScale() {
    // Avoids dividing by zero; otherwise only the screen's width sets the scale, never its height.
    if (g_referenceWidth <= 0) return 1;
    return static_cast<float>(Screen::width()) / g_referenceWidth;
}

namespace detail {
void resetCanvas() { g_referenceWidth = kDefaultReferenceWidth; }
}  // namespace detail

}  // namespace eng::ui

/*
 * Draws filled rectangles and pictures in the overlay and, where asked, stops pointer presses from
 * reaching what lies below. UIPanel and UIImage both offer their area to blockPointer before
 * drawing, and the drawing happens only in the Repaint pass. The helpers in detail read the
 * picture and border values for both.
 */
#include "engine/ui/ui_panel.h"

#include "engine/core/field_table.h"
#include "engine/core/params.h"
#include "engine/gui/internal.h"

namespace eng::ui {
namespace detail {

void drawBackground(const Rect& rect, Color tint, const TextureRef& image, const gui::Edges& border, float scale,
                    float radius) {
    if (gui::detail::ctx().pass != GuiPass::Repaint) return;
    if (image && image->valid()) gui::detail::nineSlicePhys(rect, image, border, scale, tint);
    else gui::detail::fillPhys(rect, tint, radius);
}

void blockPointer(const Rect& rect) {
    auto& c = gui::detail::ctx();
    // The id is taken on every pass, not just on a press, so the numbering of later controls does
    // not shift between passes.
    std::uint32_t id = gui::detail::nextControlId();
    gui::detail::registerName(id);
    if (c.pass == GuiPass::PointerDown && gui::detail::pointerOver(rect)) {
        gui::detail::Candidate k;
        k.id = id;
        k.kind = gui::detail::Kind::Window;
        k.phys = rect;
        gui::detail::addCandidate(k);
    }
}

// One number serves all four sides; two or three numbers are ignored and give default edges.
gui::Edges edges(const Params& v, const char* key) {
    auto f = v.getFloats(key);
    if (f.size() == 1) return {f[0], f[0], f[0], f[0]};
    if (f.size() >= 4) return {f[0], f[1], f[2], f[3]};
    return {};
}

TextureRef picture(const Params& v, const char* key) {
    std::string path = v.getString(key);
    return path.empty() ? nullptr : Resources::loadTexture(path);
}

}  // namespace detail

void UIPanel::configure(const Params& v) {
    UIElement::configure(v);
    // clang-format off
    static const FieldTable<UIPanel> table = FieldTable<UIPanel>()
        .param("raycastTarget", &UIPanel::raycastTarget);
    // clang-format on
    table.configure(*this, v);
    image = detail::picture(v, "image");
    // A panel starts with the clear colour, which would tint its picture away, so white stands in
    // unless the scene names a colour.
    if (image && !v.has("color")) color = Color::white();
    border = detail::edges(v, "border");
}

void UIPanel::onGUI() {
    gui::detail::OverlayScope scope;
    Rect r = screenRect();
    if (raycastTarget) detail::blockPointer(r);
    detail::drawBackground(r, color, image, border, pixelScale().y);
}

void UIImage::configure(const Params& v) {
    UIElement::configure(v);
    // clang-format off
    static const FieldTable<UIImage> table = FieldTable<UIImage>()
        .param("preserveAspect", &UIImage::preserveAspect)
        .param("raycastTarget", &UIImage::raycastTarget);
    // clang-format on
    table.configure(*this, v);
    image = detail::picture(v, "image");
    border = detail::edges(v, "border");
}

void UIImage::onGUI() {
    gui::detail::OverlayScope scope;
    Rect r = screenRect();
    // This comes before the picture test, so an image without a valid texture can still take
    // presses.
    if (raycastTarget) detail::blockPointer(r);
    if (!image || !image->valid() || gui::detail::ctx().pass != GuiPass::Repaint) return;
    if (preserveAspect) {
        gui::color = color;
        gui::DrawTexture(r, image, gui::ScaleMode::ScaleToFit);
    } else {
        detail::drawBackground(r, color, image, border, pixelScale().y);
    }
}

}  // namespace eng::ui

// The key focus of menus (key_focus.h): which buttons form the topmost
// screen, moving the focus over them, the click a key gives, the ring.
#include "engine/gui/key_focus.h"

#include <algorithm>

#include "engine/core/input.h"
#include "engine/core/time.h"
#include "engine/gui/internal.h"
#include "engine/gui/key_edges.h"

namespace eng::gui {
namespace detail {
namespace {

// Which of two controls lies above the other as the pointer sees it: the
// higher layer, then the component with the lower guiDepth, then the lower
// depth within it. Equal: the same screen.
int compareHeight(const Focusable& a, const Focusable& b) {
    if (a.layer != b.layer) return a.layer > b.layer ? 1 : -1;
    if (a.componentDepth != b.componentDepth) return a.componentDepth < b.componentDepth ? 1 : -1;
    if (a.depth != b.depth) return a.depth < b.depth ? 1 : -1;
    return 0;
}

// The enabled controls of the topmost screen, in drawing order.
std::vector<const Focusable*> topGroup(const std::vector<Focusable>& all) {
    const Focusable* top = nullptr;
    for (const auto& f : all)
        if (f.button.enabled && (!top || compareHeight(f, *top) > 0)) top = &f;
    std::vector<const Focusable*> out;
    if (!top) return out;
    for (const auto& f : all)
        if (f.button.enabled && compareHeight(f, *top) == 0) out.push_back(&f);
    return out;
}

bool sameButton(const RecordedButton& a, const RecordedButton& b) {
    return a.text == b.text && a.style == b.style && a.image == b.image;
}

void drawRing(const Rect& r) {
    // Outside the button, so it hides nothing of it: a gold band inside a dark one.
    const float w = std::max(2.0f, std::min(r.width, r.height) * 0.06f);
    auto frame = [](const Rect& o, float t, Color c) {
        fillPhys({o.x, o.y, o.width, t}, c);
        fillPhys({o.x, o.y + o.height - t, o.width, t}, c);
        fillPhys({o.x, o.y + t, t, o.height - 2 * t}, c);
        fillPhys({o.x + o.width - t, o.y + t, t, o.height - 2 * t}, c);
    };
    Rect outer{r.x - 2 * w, r.y - 2 * w, r.width + 4 * w, r.height + 4 * w};
    frame(outer, w, Color(0.1f, 0.1f, 0.1f, 0.8f));
    frame({outer.x + w, outer.y + w, outer.width - 2 * w, outer.height - 2 * w}, w, Color(1.0f, 0.84f, 0.25f, 1));
}

void focusOn(const Focusable& f) {
    Context& c = ctx();
    c.focusId = f.id;
    c.focused = f.button;
    if (f.field) {  // typing goes there now, as after a press on it
        c.keyboard = f.id;
        c.keyboardName = f.name;
    }
}
}  // namespace

void focusBeginPass(GuiPass pass) {
    Context& c = ctx();
    c.keyClickId = 0;
    c.keyStep = 0;
    if (pass == GuiPass::PointerDown) {
        c.focusId = 0;  // the pointer took over
        c.keysLead = c.focusAuto = false;
        return;
    }
    if (pass != GuiPass::KeyDown || c.focusHeldFrame == Time::frameCount) return;
    const InputEvent* ev = currentEvent();
    if (!ev || ev->type != InputEvent::Type::KeyDown) return;
    const Key k = ev->key;
    const bool forward = k == Key::Down || k == Key::Right || k == Key::Tab;
    const bool backward = k == Key::Up || k == Key::Left || k == Key::BackTab;
    const bool press = k == Key::Return || k == Key::Space;
    if (!forward && !backward && !press) return;
    const std::uint32_t field = c.keyboard;
    if (field != 0) {  // a text field keeps its keys, but Tab leaves it
        if (k != Key::Tab && k != Key::BackTab) return;
        c.keyboard = 0;
        c.keyboardName.clear();
    }
    auto group = topGroup(c.lastFocusables);
    if (group.empty()) return;
    int at = -1;  // where the focus is: on a control, else in the field that had the keyboard
    for (size_t i = 0; i < group.size(); ++i)
        if (group[i]->id == c.focusId || (c.focusId == 0 && group[i]->id == field)) at = static_cast<int>(i);
    const int n = static_cast<int>(group.size());
    if (at >= 0 && group[static_cast<size_t>(at)]->slider && (k == Key::Left || k == Key::Right)) {
        c.keyStep = k == Key::Right ? 1 : -1;  // a focused slider takes the sideways keys
    } else if (press) {
        if (at < 0) return;  // nothing focused: Enter and Space are not the menu's
        c.keyClickId = c.focusId;
    } else {
        at = at < 0 ? (forward ? 0 : n - 1) : (at + (forward ? 1 : n - 1)) % n;
        focusOn(*group[static_cast<size_t>(at)]);
        c.keysLead = true;
        c.focusAuto = false;
    }
    consumeKeyEvent();
}

namespace {
void recordControl(std::uint32_t id, const Style& style, const Rect& phys, bool field) {
    Context& c = ctx();
    if (phys.width <= 0 || phys.height <= 0 || !currentClip().contains(phys.center())) return;
    Focusable f{id,
                c.layer,
                GuiEvent::current().componentDepth,
                gui::depth,
                RecordedButton{"", style.name, "", phys, gui::enabled},
                field,
                !field,
                field ? c.lastName : ""};
    c.focusables.push_back(std::move(f));
    if (c.focusId == id && c.focusHeldFrame != Time::frameCount) drawRing(phys);
}
}  // namespace

void focusRecordField(std::uint32_t id, const Style& style, const Rect& phys) { recordControl(id, style, phys, true); }
void focusRecordSlider(std::uint32_t id, const Style& style, const Rect& phys) {
    recordControl(id, style, phys, false);
}

void focusRecord(const RecordedButton& button) {
    Context& c = ctx();
    c.focusables.push_back(
        {c.lastPressId, c.layer, GuiEvent::current().componentDepth, gui::depth, button, false, false, {}});
    if (c.focusId != 0 && c.lastPressId == c.focusId && c.focusHeldFrame != Time::frameCount) drawRing(button.rect);
}

void focusEndFrame() {
    Context& c = ctx();
    std::swap(c.lastFocusables, c.focusables);
    c.focusables.clear();
    if (c.focusHeldFrame == Time::frameCount) {
        c.focusId = 0;
        return;
    }
    auto group = topGroup(c.lastFocusables);
    if (!c.focusAuto)
        for (const Focusable* f : group)
            if (c.focusId != 0 && f->id == c.focusId && sameButton(f->button, c.focused)) {
                c.focused = f->button;  // it may have moved (a screen sliding in)
                return;
            }
    // Its screen went (or none was shown): a player moving by keys finds the
    // focus on the first control of the screen now on top, and keeps finding
    // it there while that screen builds up (slides in) until a key moves it.
    c.focusId = 0;
    if (!c.keysLead || group.empty()) {
        c.focusAuto = false;
        return;
    }
    focusOn(*group.front());
    c.focusAuto = true;
}

}  // namespace detail

void holdKeyFocus() { detail::ctx().focusHeldFrame = Time::frameCount; }

std::optional<RecordedButton> keyFocus() {
    const auto& c = detail::ctx();
    if (c.focusId == 0) return std::nullopt;
    return c.focused;
}

}  // namespace eng::gui

// Pass and frame bookkeeping of the immediate-mode GUI: geometry, the press
// arbitration between overlapping controls, keyboard focus, recording.
#include <algorithm>
#include <utility>

#include "engine/core/input.h"
#include "engine/gui/internal.h"
#include "engine/gui/skin.h"

namespace eng::gui {

// Keeps the shared Context that the controls read and write from the start of a frame to its end.
// beginFrame empties the frame's lists, then each pass runs between beginPass, which restores the
// default state, and endPass, which settles presses and releases. In a pointer-down pass the
// controls under the pointer only enter themselves as candidates, and the winner is picked once
// they have all been called. Control ids are call counters, so a remembered id finds its control
// again only while the calls repeat in the same order. endFrame then publishes what was recorded
// as the last frame's lists.
Color color = Color::white();
Color contentColor = Color::white();
Color backgroundColor = Color::white();
bool enabled = true;
int depth = 0;

namespace detail {

void resetState() {
    // Everything in the Context goes back to its defaults except the two flags saved here, which
    // outlive a reset.
    Context& c = ctx();
    bool ready = c.imguiReady, drawing = c.drawing;
    c = Context{};
    c.imguiReady = ready;
    c.drawing = drawing;
    color = contentColor = backgroundColor = Color::white();
    enabled = true;
    depth = 0;
    setSkin(nullptr);
}

Rect intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    // Rectangles that do not meet give a size of 0, never a negative one: x from 0 to 10 against
    // 20 to 25 has x1 - x0 = 10 - 20, which becomes 0.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

Rect toPhysical(const Rect& r) {
    const Context& c = ctx();
    // The origin is in GUI units, so it is added before the matrix scales: x 5 in a group at 10
    // under scale 2 lands at 30, not 20.
    return c.matrix.apply(Rect{r.x + c.origin.x, r.y + c.origin.y, r.width, r.height});
}

Rect currentClip() {
    const Context& c = ctx();
    if (c.clipStack.empty()) return {0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    // The top entry is enough, because each clip was already intersected with the one below it
    // when it was pushed. Clips are physical pixels.
    return c.clipStack.back();
}

const InputEvent* currentEvent() {
    int i = ctx().eventIndex;
    const auto& evs = Input::frameEvents();
    if (i < 0 || i >= static_cast<int>(evs.size())) return nullptr;
    return &evs[static_cast<size_t>(i)];
}

// The first id of a pass is 1, which leaves 0 free to mean "no control" in hot, keyboard and
// scrollPress.
std::uint32_t nextControlId() { return ++ctx().nextId; }

void registerName(std::uint32_t id) {
    Context& c = ctx();
    std::string name = std::move(c.nextName);
    // A moved-from string has no guaranteed content, so it is cleared to keep the name from
    // reaching the next control.
    c.nextName.clear();
    if (!name.empty()) {
        if (c.hasPendingFocus && name == c.pendingFocus) {
            c.keyboard = id;
            c.keyboardName = name;
            c.hasPendingFocus = false;
        } else if (name == c.keyboardName) {
            c.keyboard = id;  // the named control keeps the focus even if ids shift
        }
    }
    // Checked after the id was rebound above, so a focused control whose id shifted still counts
    // as seen and keeps its focus in endFrame.
    if (c.pass == GuiPass::Repaint && id == c.keyboard) c.keyboardSeen = true;
    // The candidate added right after this call takes the name.
    c.lastName = std::move(name);
}

bool pointerOver(const Rect& phys) {
    Vec2 p = ctx().pointer;
    return phys.contains(p) && currentClip().contains(p);
}

void addCandidate(const Candidate& cand) {
    Context& c = ctx();
    Candidate k = cand;
    // The control supplies its id, kind and rectangles; its place in the stacking order is stamped
    // here from the current state. The id doubles as the sequence number because it grows with
    // each call.
    k.layer = c.layer;
    k.depth = gui::depth;
    k.seq = cand.id;
    // A disabled control is still entered: when it is on top it takes the press and nothing
    // happens, instead of the press falling through to what lies below.
    k.enabled = gui::enabled && cand.enabled;
    if (k.name.empty()) k.name = c.lastName;
    c.candidates.push_back(std::move(k));
}

namespace {
bool above(const Candidate& a, const Candidate& b) {
    // Layer decides first, then the lower depth, then the later call. With equal layers, depth 0
    // with id 3 beats depth 1 with id 9.
    if (a.layer != b.layer) return a.layer > b.layer;
    if (a.depth != b.depth) return a.depth < b.depth;
    return a.seq > b.seq;
}

void resolvePress() {
    Context& c = ctx();
    const Candidate* top = nullptr;
    const Candidate* scroll = nullptr;
    for (const auto& k : c.candidates) {
        if (!top || above(k, *top)) top = &k;
        // The scroll view is chosen apart from the top candidate, so a press on a button inside it
        // arms both: the button for a click, the view for a possible drag.
        if (k.kind == Kind::ScrollView && k.enabled && (!scroll || above(k, *scroll))) scroll = &k;
    }
    c.hot = 0;
    c.scrollPress = 0;
    c.scrollDragging = false;
    bool focusField = false;
    if (top && top->enabled) {
        c.hot = top->id;
        c.hotKind = top->kind;
        if (top->kind == Kind::Slider) {
            bool onThumb = top->thumb.contains(c.pointer);
            Vec2 centre = top->thumb.center();
            // Remembers how far from the thumb's centre it was caught, in physical pixels. Centre
            // 100 and pointer 104 give 4, so the thumb does not jump; a press beside the thumb
            // gives 0 and brings its centre to the pointer.
            c.grab = onThumb ? (top->vertical ? c.pointer.y - centre.y : c.pointer.x - centre.x) : 0;
        }
        if (top->kind == Kind::TextField) {
            c.keyboard = top->id;
            c.keyboardName = top->name;
            focusField = true;
        }
    }
    if (scroll) {
        c.scrollPress = scroll->id;
        c.scrollPressAt = c.pointer;
        c.scrollPressValue = scroll->value;
    }
    // A press anywhere but on a text field takes the keyboard focus away.
    if (!focusField) {
        c.keyboard = 0;
        c.keyboardName.clear();
    }
    // Must stay last: top and scroll point into this list.
    c.candidates.clear();
}
}  // namespace

void beginFrame() {
    Context& c = ctx();
    c.cmds.clear();
    c.buttons.clear();
    c.clicks.clear();
    c.labels.clear();
    c.candidates.clear();
    // A hold that ended without a release event reaching the GUI (the control
    // vanished, the window lost the pointer) must not stay pressed.
    bool released = false;
    for (const auto& e : Input::frameEvents())
        if (e.type == InputEvent::Type::PointerUp) released = true;
    // While a release is among this frame's events the press is kept, since the pointer-up pass
    // still needs hot to turn it into a click.
    if (!released && !Input::mouseButton(0)) {
        c.hot = 0;
        c.scrollPress = 0;
        c.scrollDragging = false;
    }
    layoutBeginFrame();
}

void beginPass(GuiPass pass) {
    Context& c = ctx();
    c.pass = pass;
    c.eventIndex = GuiEvent::current().eventIndex;
    const InputEvent* ev = currentEvent();
    // A pointer event is tested at its own position, which can differ from where the pointer is by
    // now when a frame holds several events.
    c.pointer = ev && (ev->type == InputEvent::Type::PointerDown || ev->type == InputEvent::Type::PointerUp ||
                       ev->type == InputEvent::Type::PointerMove)
                    ? ev->position
                    : Input::mousePosition();
    c.nextId = 0;
    c.matrix = Matrix{};
    c.origin = {};
    c.originStack.clear();
    c.clipStack.clear();
    c.layer = kLayerNormal;
    c.nextName.clear();
    c.lastName.clear();
    color = contentColor = backgroundColor = Color::white();
    enabled = true;
    depth = 0;
    if (pass == GuiPass::PointerDown) c.candidates.clear();
    if (pass == GuiPass::Repaint) c.keyboardSeen = false;
    focusBeginPass(pass);
    layoutBeginPass();
}

void endPass(GuiPass pass) {
    Context& c = ctx();
    // Resolved only now, because a control called later may lie above the earlier ones.
    if (pass == GuiPass::PointerDown) resolvePress();
    // Cleared after all controls have run, so the one being released could still compare its id
    // with hot.
    if (pass == GuiPass::PointerUp) {
        c.hot = 0;
        c.scrollPress = 0;
        c.scrollDragging = false;
    }
    layoutEndPass(pass);
    c.pass = GuiPass::None;
}

void endFrame() {
    Context& c = ctx();
    // A focused control that was not called in the Repaint pass is gone, and its id could soon
    // belong to another control.
    if (c.keyboard && !c.keyboardSeen) {
        c.keyboard = 0;
        c.keyboardName.clear();
    }
    // A focus request lasts until the end of the following frame: the age becomes 1 at the first
    // endFrame and 2 at the second, which drops it.
    if (c.hasPendingFocus && ++c.pendingAge > 1) c.hasPendingFocus = false;
    focusEndFrame();
    // Swapped, not moved: both lists keep their room for the next frames.
    std::swap(c.lastButtons, c.buttons);
    std::swap(c.lastClicks, c.clicks);
    std::swap(c.lastLabels, c.labels);
    c.buttons.clear();
    c.clicks.clear();
    c.labels.clear();
}

void recordButton(const Content& content, const Style& style, const Rect& phys, bool on) {
    Context& c = ctx();
    if (c.pass != GuiPass::Repaint || phys.width <= 0 || phys.height <= 0) return;
    // The centre decides: a button scrolled more than half out of its clip is not recorded.
    if (!currentClip().contains(phys.center())) return;
    RecordedButton b;
    b.text = content.text;
    b.style = style.name;
    if (content.text.empty() && content.image) b.image = content.image->path;
    b.rect = phys;
    b.enabled = on;
    focusRecord(b);
    c.buttons.push_back(std::move(b));
}

// Has no pass or clip test of its own, as clicks happen in event passes; callers use it only after
// a click.
void recordClick(const Content& content, const Style& style, const Rect& phys) {
    RecordedButton b;
    b.text = content.text;
    b.style = style.name;
    if (content.text.empty() && content.image) b.image = content.image->path;
    b.rect = phys;
    ctx().clicks.push_back(std::move(b));
}

void recordLabel(const std::string& text, const Style& style, const Rect& phys) {
    Context& c = ctx();
    if (c.pass != GuiPass::Repaint || text.empty()) return;
    if (!currentClip().contains(phys.center())) return;
    c.labels.push_back({text, style.name, phys});
}

OverlayScope::OverlayScope() {
    Context& c = ctx();
    // Each scope holds its own copies, so scopes can nest. The id counter is left running, which
    // keeps ids unique across the overlay and the controls around it.
    matrix_ = c.matrix;
    origin_ = c.origin;
    originStack_ = c.originStack;
    clipStack_ = c.clipStack;
    layer_ = c.layer;
    depth_ = gui::depth;
    color_ = gui::color;
    content_ = gui::contentColor;
    background_ = gui::backgroundColor;
    enabled_ = gui::enabled;
    c.matrix = Matrix{};
    c.origin = {};
    c.originStack.clear();
    c.clipStack.clear();
    c.layer = kLayerOverlay;
    gui::depth = 0;
    gui::color = gui::contentColor = gui::backgroundColor = Color::white();
    gui::enabled = true;
}

OverlayScope::~OverlayScope() {
    Context& c = ctx();
    c.matrix = matrix_;
    c.origin = origin_;
    c.originStack = originStack_;
    c.clipStack = clipStack_;
    c.layer = layer_;
    gui::depth = depth_;
    gui::color = color_;
    gui::contentColor = content_;
    gui::backgroundColor = background_;
    gui::enabled = enabled_;
}

}  // namespace detail

void setMatrix(const Matrix& m) {
    Matrix s = m;
    // Mapping the pointer back to GUI units divides by the scale, so a zero scale is replaced by
    // 1.
    if (s.sx == 0) s.sx = 1;
    if (s.sy == 0) s.sy = 1;
    detail::ctx().matrix = s;
}
void setMatrix(float uniformScale) { setMatrix(Matrix::scale(uniformScale)); }
const Matrix& matrix() { return detail::ctx().matrix; }

const std::vector<RecordedButton>& lastFrameButtons() { return detail::ctx().lastButtons; }
const std::vector<RecordedLabel>& lastFrameLabels() { return detail::ctx().lastLabels; }
const std::vector<RecordedButton>& lastFrameClicks() { return detail::ctx().lastClicks; }

// The next control that registers an id takes the name. Labels and boxes register none and leave
// it waiting; the next beginPass drops it.
void SetNextControlName(const std::string& name) { detail::ctx().nextName = name; }

void FocusControl(const std::string& name) {
    auto& c = detail::ctx();
    if (name.empty()) {
        c.keyboard = 0;
        c.keyboardName.clear();
        c.hasPendingFocus = false;
        return;
    }
    // Only noted here; the focus moves when a control registers under this name.
    c.pendingFocus = name;
    c.hasPendingFocus = true;
    c.pendingAge = 0;
}

std::string GetNameOfFocusedControl() {
    auto& c = detail::ctx();
    return c.keyboard ? c.keyboardName : std::string();
}

}  // namespace eng::gui

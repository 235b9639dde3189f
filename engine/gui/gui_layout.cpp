// Automatic layout: the Layout pass builds a tree of groups and entries,
// its end works out the rectangles, the later passes replay the tree.
#include "engine/gui/gui_layout.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/gui/internal.h"
#include "engine/gui/skin.h"

namespace eng::gui::layout {
namespace {
using detail::ctx;

// FlexibleSpace outweighs controls that merely stretch.
constexpr float kFlexibleWeight = 10000;

// A node of the layout tree. The Layout pass fills in sizes and options, compute() sets rect, and
// later passes read rect back in the same call order.
struct Entry {
    enum class Type { Control, Space, Flexible, Group, Scroll } type = Type::Control;
    bool vertical = true;
    // Min is the least an entry accepts, max the size it would like. Room beyond max goes to
    // entries with a stretch weight.
    float minW = 0, maxW = 0, minH = 0, maxH = 0;
    float stretchW = 0, stretchH = 0;
    Edges margin, padding;
    // Set when the height depends on the width, as for wrapped text; measureHeight then replaces
    // the first estimate.
    bool wrapHeight = false;
    // Content and style are copied because wrapped heights are measured when the pass ends, after
    // the caller's objects may be gone.
    Content content;
    Style style;
    std::vector<Option> options;
    // Children are held by pointer, so an open Frame can keep the address of an entry while its
    // siblings are still being added.
    std::vector<std::unique_ptr<Entry>> children;
    Rect rect;
    Vec2 contentSize;      // scroll views
    bool standIn = false;  // made by a later pass where the Layout pass had nothing
};

struct Frame {
    enum class Kind { Implicit, Area, Group, Scroll } kind;
    Entry* group;
    // Index of the next child to replay. The Layout pass appends instead and leaves it at 0.
    size_t cursor = 0;
};

struct Root {
    std::unique_ptr<Entry> group;
    // Only the width and height are used by compute(), which places the group at 0, 0; the offset
    // comes from the gui group opened in BeginArea.
    Rect area;
};

struct State {
    std::vector<Root> roots;
    Root implicit;
    std::vector<Frame> stack;
    // Areas are matched by the order of their BeginArea calls, so later passes must open them in
    // the same order as the Layout pass.
    size_t rootCursor = 0;
    Rect last;
    bool warned = false;
    // Stand-ins for entries that a pass asks for but the Layout pass did not
    // make. Each lives until the next pass: an open group may still hold one.
    std::vector<std::unique_ptr<Entry>> standIns;
};

State& st() {
    static State s;
    return s;
}

// The entry stays owned by the state, and its rectangle is left at its default because compute()
// does not visit it.
Entry* standIn(Entry::Type type) {
    auto& v = st().standIns;
    v.push_back(std::make_unique<Entry>());
    v.back()->type = type;
    v.back()->standIn = true;
    return v.back().get();
}

bool layoutPass() { return ctx().pass == GuiPass::Layout; }

// Options apply in the order given and later ones win. Width 100 followed by MinWidth 120 gives
// 120 for both, and a MaxWidth 80 after that brings both down to 80. Min and max pull each other
// along so that neither option leaves them crossed.
void applyWidthOptions(Entry& e) {
    for (const auto& o : e.options) switch (o.kind) {
            case Option::Kind::Width:
                e.minW = e.maxW = o.value;
                // A fixed width also cancels the style's stretching, though an ExpandWidth later
                // in the list turns it on again.
                e.stretchW = 0;
                break;
            case Option::Kind::MinWidth:
                e.minW = o.value;
                e.maxW = std::max(e.maxW, o.value);
                break;
            case Option::Kind::MaxWidth:
                e.maxW = o.value;
                e.minW = std::min(e.minW, o.value);
                break;
            case Option::Kind::ExpandWidth: e.stretchW = o.value; break;
            default: break;
        }
}

void applyHeightOptions(Entry& e) {
    for (const auto& o : e.options) switch (o.kind) {
            case Option::Kind::Height:
                e.minH = e.maxH = o.value;
                e.stretchH = 0;
                // A fixed height must also stop the wrapped measurement, or measureHeight would
                // treat the entry as one still to be measured from its text.
                e.wrapHeight = false;
                break;
            case Option::Kind::MinHeight:
                e.minH = o.value;
                e.maxH = std::max(e.maxH, o.value);
                break;
            case Option::Kind::MaxHeight:
                e.maxH = o.value;
                e.minH = std::min(e.minH, o.value);
                break;
            case Option::Kind::ExpandHeight: e.stretchH = o.value; break;
            default: break;
        }
}

// Returns the innermost open group and opens the implicit one when there is none. No End call
// closes an Implicit frame, so its cursor carries on until the pass ends.
Frame& top() {
    State& s = st();
    if (s.stack.empty()) {
        // Layout controls outside any area share one group over the screen.
        if (!s.implicit.group) {
            s.implicit.group = std::make_unique<Entry>();
            s.implicit.group->type = Entry::Type::Group;
            const Matrix& m = ctx().matrix;
            // Dividing by the matrix scale turns the screen size into layout units: 1920 pixels at
            // a scale of 1.5 are 1280 units.
            s.implicit.area = {0, 0, Screen::width() / m.sx, Screen::height() / m.sy};
        }
        s.stack.push_back({Frame::Kind::Implicit, s.implicit.group.get()});
    }
    return s.stack.back();
}

Entry* add(std::unique_ptr<Entry> e) {
    Frame& f = top();
    f.group->children.push_back(std::move(e));
    return f.group->children.back().get();
}

// Replays the next child of the open group. Controls, spaces and flexible spaces are
// interchangeable here, but a group or scroll view must match its own type.
Entry* next(Entry::Type type) {
    State& s = st();
    Frame& f = top();
    if (f.cursor < f.group->children.size()) {
        Entry* e = f.group->children[f.cursor++].get();
        if (e->type == type ||
            (type == Entry::Type::Control && e->type != Entry::Type::Group && e->type != Entry::Type::Scroll))
            return e;
    }
    // Logged once per frame at most, as layoutBeginFrame resets the flag; a lasting mismatch would
    // otherwise log for each control.
    if (!s.warned) {
        s.warned = true;
        Log::warning("GUI layout: the controls of a pass differ from the Layout pass");
    }
    return standIn(type);
}

// In the Layout pass this records the control and returns an empty rectangle; in the later passes
// it returns the computed one. A control must therefore call it in every pass, or those after it
// shift by one entry.
Rect controlRect(const Content& content, const Style& style, Options options) {
    State& s = st();
    if (layoutPass()) {
        auto e = std::make_unique<Entry>();
        Vec2 size = CalcSize(content, StyleRef(style));
        e->minW = e->maxW = size.x;
        e->minH = e->maxH = size.y;
        if (style.wordWrap && style.fixedWidth <= 0) {
            // Wrapped text may shrink to 24 units, or to its own width if that is less, and its
            // height is settled once the width is known.
            e->minW = std::min(size.x, 24.0f);
            e->wrapHeight = true;
        }
        // A fixed size in the style rules out stretching on that axis.
        e->stretchW = style.stretchWidth && style.fixedWidth <= 0 ? 1 : 0;
        e->stretchH = style.stretchHeight && style.fixedHeight <= 0 ? 1 : 0;
        e->margin = style.margin;
        e->content = content;
        e->style = style;
        e->options.assign(options.begin(), options.end());
        // The options come last, so they override what the style and content asked for.
        applyWidthOptions(*e);
        applyHeightOptions(*e);
        add(std::move(e));
        s.last = {};
        return {};
    }
    s.last = next(Entry::Type::Control)->rect;
    return s.last;
}

// --- working out the sizes

float marginsAlong(const std::vector<std::unique_ptr<Entry>>& ch, bool vertical) {
    // Neighbouring margins share the larger of the two instead of adding up. Two children with
    // margins 4 and 6 on all sides take 4 before, 6 between and 6 after, 16 in all.
    float m = 0;
    for (size_t i = 0; i < ch.size(); ++i) {
        float lead = vertical ? ch[i]->margin.top : ch[i]->margin.left;
        float prevTrail = i ? (vertical ? ch[i - 1]->margin.bottom : ch[i - 1]->margin.right) : 0;
        m += i ? std::max(lead, prevTrail) : lead;
    }
    if (!ch.empty()) m += vertical ? ch.back()->margin.bottom : ch.back()->margin.right;
    return m;
}

// Returns one size per child, margins not included. With ample room each gets its max plus a share
// of the rest, with too little each gets its min and the group overflows, and in between all grow
// from min to max by the same fraction.
std::vector<float> distribute(const std::vector<std::unique_ptr<Entry>>& ch, float avail, bool vertical) {
    float sumMin = 0, sumMax = 0, sumStretch = 0;
    for (const auto& c : ch) {
        sumMin += vertical ? c->minH : c->minW;
        sumMax += vertical ? c->maxH : c->maxW;
        sumStretch += vertical ? c->stretchH : c->stretchW;
    }
    std::vector<float> out;
    for (const auto& c : ch) {
        float mn = vertical ? c->minH : c->minW, mx = vertical ? c->maxH : c->maxW;
        float sw = vertical ? c->stretchH : c->stretchW;
        if (avail >= sumMax) {
            float extra = avail - sumMax;
            // For maxes 100 and 80, weights 1 and 3 and 200 available, the extra 20 splits into 5
            // and 15. Without weights the extra stays empty.
            out.push_back(mx + (sumStretch > 0 ? extra * sw / sumStretch : 0));
        } else if (avail <= sumMin) {
            out.push_back(mn);
        } else {
            // Reached only when the room lies strictly between the sums, so the divisor is above
            // zero. Mins 20 and 40, maxes 100 and 80 and 120 available give t = 60 / 120, so both
            // become 60.
            float t = (avail - sumMin) / (sumMax - sumMin);
            out.push_back(mn + t * (mx - mn));
        }
    }
    return out;
}

void place(Entry& e, bool vertical, float pos, float size);

// Works on one axis per call, since heights can be placed only after widths are known. The group's
// own rectangle must already be set on that axis.
void placeChildren(Entry& g, bool vertical) {
    float start = vertical ? g.rect.y + g.padding.top : g.rect.x + g.padding.left;
    float inner = vertical ? g.rect.height - g.padding.vertical() : g.rect.width - g.padding.horizontal();
    auto& ch = g.children;
    if (g.vertical == vertical) {
        // along the group: share the room
        auto sizes = distribute(ch, inner - marginsAlong(ch, vertical), vertical);
        float p = start;
        for (size_t i = 0; i < ch.size(); ++i) {
            // The same margin rule as in marginsAlong; the two must stay alike, or the children
            // would not fill the room that was shared out.
            float lead = vertical ? ch[i]->margin.top : ch[i]->margin.left;
            float prevTrail = i ? (vertical ? ch[i - 1]->margin.bottom : ch[i - 1]->margin.right) : 0;
            p += i ? std::max(lead, prevTrail) : lead;
            place(*ch[i], vertical, p, sizes[i]);
            p += sizes[i];
        }
    } else {
        // across the group: each takes what it wants, within the room
        for (auto& c : ch) {
            float m0 = vertical ? c->margin.top : c->margin.left;
            float m1 = vertical ? c->margin.bottom : c->margin.right;
            float room = inner - m0 - m1;
            float mn = vertical ? c->minH : c->minW, mx = vertical ? c->maxH : c->maxW;
            float sw = vertical ? c->stretchH : c->stretchW;
            // A stretching child fills the room even past its max. The others stay between min and
            // max: with min 20 and max 80, a room of 200 gives 80 and a room of 10 gives 20, which
            // overflows. The inner max keeps the clamp bounds in order, as std::clamp requires.
            float size = sw > 0 ? std::max(room, mn) : std::clamp(room, mn, std::max(mn, mx));
            place(*c, vertical, start + m0, size);
        }
    }
}

void measureWidth(Entry& e);
void measureHeight(Entry& e);

// Sets one axis of the rectangle and passes the same axis down. Group children share their
// parent's coordinates, while the content of a scroll view starts again at 0.
void place(Entry& e, bool vertical, float pos, float size) {
    if (vertical) {
        e.rect.y = pos;
        e.rect.height = size;
    } else {
        e.rect.x = pos;
        e.rect.width = size;
    }
    if (e.type == Entry::Type::Group) placeChildren(e, vertical);
    if (e.type == Entry::Type::Scroll) {
        Entry& inner = *e.children[0];
        const Style& bar = skin().style("verticalScrollbar").resolve("verticalScrollbar");
        // Width set aside for the scrollbar, with 8 when the style fixes none.
        float barW = bar.fixedWidth > 0 ? bar.fixedWidth : 8;
        if (!vertical) {
            inner.rect.x = 0;
            // The content fills the view but does not go below its min width; what is wider has to
            // be scrolled.
            inner.rect.width = std::max(e.rect.width, inner.minW);
            placeChildren(inner, false);
            e.contentSize.x = inner.rect.width;
        } else {
            // The need for a scrollbar shows only now that heights are known. In a view 300 wide
            // with a bar of 8 the content narrows to 292, unless its min width is larger.
            if (inner.maxH > e.rect.height && e.contentSize.x > e.rect.width - barW) {
                // the scrollbar takes its width from the content
                inner.rect.width = std::max(e.rect.width - barW, inner.minW);
                placeChildren(inner, false);
                e.contentSize.x = inner.rect.width;
                // Narrower text may wrap into more lines, so heights are measured again before the
                // lines below use maxH.
                measureHeight(inner);
            }
            inner.rect.y = 0;
            // Content shorter than the view is laid out over the full height, so flexible spaces
            // in it still work, while contentSize keeps the measured height.
            inner.rect.height = std::max(e.rect.height, inner.maxH);
            placeChildren(inner, true);
            e.contentSize.y = inner.maxH;
        }
    }
}

// Works from the leaves up, so a group's size rests on finished children. Plain controls and
// spaces keep the values recorded in the Layout pass.
void measureWidth(Entry& e) {
    if (e.type == Entry::Type::Group) {
        e.minW = e.maxW = e.stretchW = 0;
        for (auto& c : e.children) measureWidth(*c);
        if (e.vertical) {
            for (auto& c : e.children) {
                // Across the group the widest child with its margins decides; along it, below, the
                // widths and the shared margins add up.
                e.minW = std::max(e.minW, c->minW + c->margin.horizontal());
                e.maxW = std::max(e.maxW, c->maxW + c->margin.horizontal());
                // A group stretches as strongly as its strongest child, so a flexible space inside
                // makes its parents expand as well.
                e.stretchW = std::max(e.stretchW, c->stretchW);
            }
        } else {
            float m = marginsAlong(e.children, false);
            e.minW = e.maxW = m;
            for (auto& c : e.children) {
                e.minW += c->minW;
                e.maxW += c->maxW;
                e.stretchW = std::max(e.stretchW, c->stretchW);
            }
        }
        e.minW += e.padding.horizontal();
        e.maxW += e.padding.horizontal();
        // Measuring has just overwritten min, max and stretch, so the options are applied again on
        // top.
        applyWidthOptions(e);
    } else if (e.type == Entry::Type::Scroll) {
        Entry& inner = *e.children[0];
        measureWidth(inner);
        // A scroll view may shrink to nothing, since its content can be scrolled, and by default
        // it takes part in sharing spare width.
        e.minW = 0;
        e.maxW = inner.maxW;
        e.stretchW = 1;
        e.contentSize.x = inner.maxW;
        applyWidthOptions(e);
    }
}

// Mirrors measureWidth, but wrapped controls read rect.width here, so the widths must be placed
// first.
void measureHeight(Entry& e) {
    if (e.type == Entry::Type::Control && e.wrapHeight) {
        float h = CalcHeight(e.content, e.rect.width, StyleRef(e.style));
        e.minH = e.maxH = h;
        applyHeightOptions(e);
    } else if (e.type == Entry::Type::Group) {
        e.minH = e.maxH = e.stretchH = 0;
        for (auto& c : e.children) measureHeight(*c);
        if (!e.vertical) {
            for (auto& c : e.children) {
                e.minH = std::max(e.minH, c->minH + c->margin.vertical());
                e.maxH = std::max(e.maxH, c->maxH + c->margin.vertical());
                e.stretchH = std::max(e.stretchH, c->stretchH);
            }
        } else {
            float m = marginsAlong(e.children, true);
            e.minH = e.maxH = m;
            for (auto& c : e.children) {
                e.minH += c->minH;
                e.maxH += c->maxH;
                e.stretchH = std::max(e.stretchH, c->stretchH);
            }
        }
        e.minH += e.padding.vertical();
        e.maxH += e.padding.vertical();
        applyHeightOptions(e);
    } else if (e.type == Entry::Type::Scroll) {
        Entry& inner = *e.children[0];
        measureHeight(inner);
        e.minH = 0;
        e.maxH = inner.maxH;
        // Unlike the width, the height does not stretch unless an ExpandHeight option asks for it.
        e.stretchH = 0;
        applyHeightOptions(e);
    }
}

// The order of the four steps matters: widths go up the tree, then down as rectangles, and only
// then can wrapped heights be measured and placed in turn. The root takes the full area whatever
// its children want.
void compute(Root& r) {
    Entry& g = *r.group;
    measureWidth(g);
    g.rect.x = 0;
    g.rect.width = r.area.width;
    placeChildren(g, false);
    measureHeight(g);
    g.rect.y = 0;
    g.rect.height = r.area.height;
    placeChildren(g, true);
}

void beginGroupEntry(bool vertical, Options options, StyleRef style) {
    State& s = st();
    // An empty style means a group without padding, margin or background, not the default box.
    const Style* look = style.empty() ? nullptr : &style.resolve("box");
    if (layoutPass()) {
        auto e = std::make_unique<Entry>();
        e->type = Entry::Type::Group;
        e->vertical = vertical;
        if (look) {
            e->padding = look->padding;
            e->margin = look->margin;
        }
        e->options.assign(options.begin(), options.end());
        Entry* g = add(std::move(e));
        s.stack.push_back({Frame::Kind::Group, g});
        return;
    }
    Entry* g = next(Entry::Type::Group);
    if (g->standIn) g->vertical = vertical;
    // Drawn before the children, so the background lies behind them.
    if (look) gui::Box(g->rect, {}, StyleRef(*look));
    s.stack.push_back({Frame::Kind::Group, g});
}

// An End call that does not match the innermost frame is ignored, so it cannot close a frame of
// another kind.
void endFrame(Frame::Kind kind) {
    State& s = st();
    if (!s.stack.empty() && s.stack.back().kind == kind) s.stack.pop_back();
}
}  // namespace

void BeginArea(const Rect& rect, StyleRef style) {
    State& s = st();
    if (!style.empty()) gui::Box(rect, {}, style);
    // Shifts the origin to the area, which is why the root is laid out from 0, 0. The background
    // is drawn before this, in the outer coordinates.
    gui::BeginGroup(rect);
    Entry* g = nullptr;
    if (layoutPass()) {
        Root r;
        r.group = std::make_unique<Entry>();
        r.group->type = Entry::Type::Group;
        if (!style.empty()) r.group->padding = style.resolve("box").padding;
        r.area = rect;
        // Taken before the Root is moved into the list; the move hands over the pointer and the
        // entry itself stays where it is.
        g = r.group.get();
        s.roots.push_back(std::move(r));
    } else if (s.rootCursor < s.roots.size()) {
        g = s.roots[s.rootCursor++].group.get();
    } else {
        g = standIn(Entry::Type::Group);
    }
    s.stack.push_back({Frame::Kind::Area, g});
}

void EndArea() {
    State& s = st();
    // Drops groups and scroll frames left open inside the area, so its own frame is on top for
    // endFrame. The implicit group stops the search, because it lasts for the whole pass.
    while (!s.stack.empty() && s.stack.back().kind != Frame::Kind::Area && s.stack.back().kind != Frame::Kind::Implicit)
        s.stack.pop_back();
    endFrame(Frame::Kind::Area);
    gui::EndGroup();
}

void BeginVertical(Options options, StyleRef style) { beginGroupEntry(true, options, style); }
void EndVertical() { endFrame(Frame::Kind::Group); }
void BeginHorizontal(Options options, StyleRef style) { beginGroupEntry(false, options, style); }
void EndHorizontal() { endFrame(Frame::Kind::Group); }

Vec2 BeginScrollView(Vec2 scroll, Options options) {
    State& s = st();
    if (layoutPass()) {
        auto e = std::make_unique<Entry>();
        e->type = Entry::Type::Scroll;
        e->options.assign(options.begin(), options.end());
        // The scroll entry has exactly one child, a vertical group that takes the controls;
        // place() and the measuring functions rely on children[0].
        auto inner = std::make_unique<Entry>();
        inner->type = Entry::Type::Group;
        e->children.push_back(std::move(inner));
        Entry* sv = add(std::move(e));
        // Opened in the Layout pass too, with empty rectangles, so that the gui call in
        // EndScrollView has its partner.
        gui::BeginScrollView({}, scroll, {});
        s.stack.push_back({Frame::Kind::Scroll, sv->children[0].get()});
        return scroll;
    }
    Entry* sv = next(Entry::Type::Scroll);
    if (sv->standIn) {
        auto inner = std::make_unique<Entry>();
        inner->type = Entry::Type::Group;
        inner->standIn = true;
        sv->children.push_back(std::move(inner));
    }
    Vec2 out = gui::BeginScrollView(sv->rect, scroll, {0, 0, sv->contentSize.x, sv->contentSize.y});
    s.stack.push_back({Frame::Kind::Scroll, sv->children[0].get()});
    return out;
}

void EndScrollView() {
    endFrame(Frame::Kind::Scroll);
    gui::EndScrollView();
}

void Space(float pixels) {
    if (layoutPass()) {
        // The space runs along the open group, so the direction is read from it; the other axis
        // stays 0.
        bool vertical = top().group->vertical;
        auto e = std::make_unique<Entry>();
        e->type = Entry::Type::Space;
        if (vertical) e->minH = e->maxH = pixels;
        else e->minW = e->maxW = pixels;
        add(std::move(e));
        return;
    }
    // The rectangle is not needed, but the entry must be used up to keep the cursor in step.
    next(Entry::Type::Control);
}

void FlexibleSpace() {
    if (layoutPass()) {
        bool vertical = top().group->vertical;
        auto e = std::make_unique<Entry>();
        e->type = Entry::Type::Flexible;
        // With a stretching button of weight 1 beside it, the space takes 10000 of 10001 parts of
        // the spare room.
        if (vertical) e->stretchH = kFlexibleWeight;
        else e->stretchW = kFlexibleWeight;
        add(std::move(e));
        return;
    }
    next(Entry::Type::Control);
}

bool Button(const Content& content, Options options) { return Button(content, StyleRef{}, options); }
bool Button(const Content& content, StyleRef style, Options options) {
    const Style& s = style.resolve("button");
    // The style is resolved once and used for both sizing and drawing, so the two agree. The other
    // controls below follow the same pattern.
    return gui::Button(controlRect(content, s, options), content, StyleRef(s));
}
bool RepeatButton(const Content& content, StyleRef style, Options options) {
    const Style& s = style.resolve("button");
    return gui::RepeatButton(controlRect(content, s, options), content, StyleRef(s));
}
void Label(const Content& content, Options options) { Label(content, StyleRef{}, options); }
void Label(const Content& content, StyleRef style, Options options) {
    const Style& s = style.resolve("label");
    gui::Label(controlRect(content, s, options), content, StyleRef(s));
}
void Box(const Content& content, StyleRef style, Options options) {
    const Style& s = style.resolve("box");
    gui::Box(controlRect(content, s, options), content, StyleRef(s));
}
bool Toggle(bool value, const Content& content, StyleRef style, Options options) {
    const Style& s = style.resolve("toggle");
    return gui::Toggle(controlRect(content, s, options), value, content, StyleRef(s));
}
std::string TextField(const std::string& text, int maxLength, StyleRef style, Options options) {
    const Style& s = style.resolve("textField");
    // An empty field is sized as if it held one letter, so it does not collapse; the real text
    // still goes to the control.
    Content sizing(text.empty() ? std::string("W") : text);
    return gui::TextField(controlRect(sizing, s, options), text, maxLength, StyleRef(s));
}
float HorizontalSlider(float value, float min, float max, StyleRef track, StyleRef thumb, Options options) {
    const Style& t = track.resolve("horizontalSlider");
    const Style& th = thumb.resolve("horizontalSliderThumb");
    // A copy, because the height is altered for sizing alone; the track is drawn with its own
    // style. A track without a fixed height takes the thumb's, or else 20.
    Style sizing = t;
    if (sizing.fixedHeight <= 0) sizing.fixedHeight = th.fixedHeight > 0 ? th.fixedHeight : 20;
    return gui::HorizontalSlider(controlRect({}, sizing, options), value, min, max, StyleRef(t), StyleRef(th));
}

}  // namespace eng::gui::layout

namespace eng::gui::detail {

// Drops the last frame's tree, so a pass that runs before a Layout pass finds no entries to
// replay.
void layoutBeginFrame() {
    auto& s = layout::st();
    s.roots.clear();
    s.implicit = {};
    s.warned = false;
}

void layoutBeginPass() {
    auto& s = layout::st();
    s.stack.clear();
    s.rootCursor = 0;
    s.standIns.clear();
    // Only a Layout pass starts a new tree; the others need the one it built.
    if (ctx().pass == GuiPass::Layout) {
        s.roots.clear();
        s.implicit = {};
    }
}

void layoutEndPass(GuiPass pass) {
    auto& s = layout::st();
    // Frames left open by missing End calls end here and do not reach the next pass.
    s.stack.clear();
    if (pass != GuiPass::Layout) return;
    // Each area is computed on its own, nested ones too, as an area is not a child of the group
    // around it.
    for (auto& r : s.roots) layout::compute(r);
    if (s.implicit.group) layout::compute(s.implicit);
}

}  // namespace eng::gui::detail

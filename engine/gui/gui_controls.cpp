// The rectangle-based controls.
#include <algorithm>
#include <cmath>

#include "engine/core/application.h"
#include "engine/core/cursor.h"
#include "engine/core/input.h"
#include "engine/gui/internal.h"
#include "engine/gui/skin.h"

namespace eng::gui {
namespace {
using namespace detail;

// Turns each control call into hit-testing, state changes and drawing, depending on the pass it is
// called in. A control takes its id and registers its name in every pass, bids for the press in
// the pointer-down pass, compares its id with the shared hot or keyboard id in later passes, and
// draws and records itself in the Repaint pass. Values such as texts, slider positions and scroll
// offsets are not stored here: the caller passes them in and must keep what is returned. Groups,
// windows and scroll views shift the shared origin and clip for the calls made inside them, so
// each begin needs its end.
bool repaint() { return ctx().pass == GuiPass::Repaint; }

// Hover looks only make sense with a mouse; touch screens have none.
bool hoverable(const Rect& phys, std::uint32_t id);

// In the pointer-down pass, a control under the pointer bids for the press.
void offerPress(std::uint32_t id, Kind kind, const Rect& phys) {
    // Only a bid: hot is not set until endPass has compared all candidates, so no control can tell
    // during this pass whether it won.
    if (ctx().pass != GuiPass::PointerDown || !pointerOver(phys)) return;
    Candidate k;
    k.id = id;
    k.kind = kind;
    k.phys = phys;
    addCandidate(k);
}
}  // namespace

namespace detail {
// The press behaviour shared by buttons and toggles: a candidate in the
// pointer-down pass, a click when the release comes over the same control.
Press pressControl(const Rect& rect, Kind kind) {
    Context& c = ctx();
    Press p;
    // Taken in every pass, drawn or not, so the ids of the controls that follow stay the same from
    // pass to pass.
    p.id = nextControlId();
    c.lastPressId = p.id;
    registerName(p.id);
    p.phys = toPhysical(rect);
    bool over = pointerOver(p.phys);
    offerPress(p.id, kind, p.phys);
    // hot equals this id only if the press began here, so pressing elsewhere and releasing over
    // this control is no click.
    if (c.pass == GuiPass::PointerUp && c.hot == p.id && gui::enabled && over) p.clicked = true;
    // Enter or Space on the control that the key focus is on (key_focus.h).
    if (c.pass == GuiPass::KeyDown && c.keyClickId == p.id && gui::enabled) p.clicked = true;
    // Sliding off the control drops the pressed look but not hot, so sliding back on restores it
    // and the release still clicks.
    p.held = c.hot == p.id && over && gui::enabled;
    return p;
}

}  // namespace detail

namespace {
// The pointer rests on this enabled control (the cursor becomes a hand;
// headless too, so the driver can see it).
bool pointsAt(const Rect& phys, std::uint32_t id) {
    const Context& c = ctx();
    // While another control is held, this one does not react to a pointer passing over it.
    return gui::enabled && (c.hot == 0 || c.hot == id) && pointerOver(phys);
}

bool hoverable(const Rect& phys, std::uint32_t id) {
    const Context& c = ctx();
    if (Application::get().headless()) return false;
    return gui::enabled && (c.hot == 0 || c.hot == id) && pointerOver(phys);
}

void drawControl(const Style& s, const Rect& rect, const Content& content, const Press& p, bool on,
                 bool focused = false) {
    if (!repaint()) return;
    DrawState st;
    st.active = p.held;
    // Pressed and hovered exclude each other, so the pressed look is not mixed with the hover
    // look.
    st.hover = !p.held && hoverable(p.phys, p.id);
    if (pointsAt(p.phys, p.id)) PointerCursor::wantHand();
    st.on = on;
    st.focused = focused;
    drawStyle(s, rect, content, st);
}

// Counts characters by skipping UTF-8 continuation bytes, whose top bits are 10: the two bytes C3
// A9 count as one.
size_t utf8Count(const std::string& s) {
    size_t n = 0;
    for (unsigned char ch : s)
        if ((ch & 0xC0) != 0x80) ++n;
    return n;
}

// Drops bytes from the end up to and including a lead byte. For 61 C3 A9 it removes A9, goes on,
// removes C3 and stops, leaving 61. An empty string stays empty.
void utf8PopBack(std::string& s) {
    while (!s.empty()) {
        unsigned char ch = static_cast<unsigned char>(s.back());
        s.pop_back();
        if ((ch & 0xC0) != 0x80) break;
    }
}

// Writes the code point in 1 to 4 bytes, six bits in each byte after the first. U+2022 takes the
// three-byte branch: E0 | 2, 80 | 0 and 80 | 22 give E2 80 A2.
std::string utf8Encode(char32_t cp) {
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

// Typed text and Backspace for the focused field, in the pass of their event.
std::string editText(std::uint32_t id, const std::string& text, int maxLength, bool multiline) {
    Context& c = ctx();
    // Without focus, or when disabled, the text goes back unchanged, so callers can store the
    // result in every pass.
    if (c.keyboard != id || !gui::enabled) return text;
    const InputEvent* ev = currentEvent();
    if (!ev) return text;
    std::string out = text;
    // Counts the current text again at each call, in characters and not bytes. It only stops
    // additions: a text that is already too long is not cut.
    auto room = [&] { return maxLength <= 0 || utf8Count(out) < static_cast<size_t>(maxLength); };
    if (c.pass == GuiPass::Text && ev->type == InputEvent::Type::Text) {
        for (size_t i = 0; i < ev->text.size();) {
            // Steps over continuation bytes so that a character is added whole or not at all.
            size_t n = i + 1;
            while (n < ev->text.size() && (static_cast<unsigned char>(ev->text[n]) & 0xC0) == 0x80) ++n;
            std::string ch = ev->text.substr(i, n - i);
            i = n;
            // Converted before the next test, so a carriage return is dropped from a single-line
            // field just like a newline.
            if (ch == "\r") ch = "\n";
            if (ch == "\n" && !multiline) continue;
            // Other control characters, such as a tab, are not inserted.
            if (ch.size() == 1 && static_cast<unsigned char>(ch[0]) < 0x20 && ch != "\n") continue;
            // The rest of the typed text is dropped once the field is full: "abc" with a limit of
            // 4 and "de" typed becomes "abcd".
            if (!room()) break;
            out += ch;
        }
    } else if (c.pass == GuiPass::KeyDown && ev->type == InputEvent::Type::KeyDown) {
        if (ev->key == Key::Backspace) utf8PopBack(out);
        if (ev->key == Key::Return && multiline && room()) out += "\n";
    }
    return out;
}

}  // namespace

std::string detail::editField(const Rect& rect, const std::string& text, int maxLength, const Style& s, bool multiline,
                              const char32_t* mask, bool drawText) {
    // Editing happens in the event passes and drawing in the Repaint pass, where editText returns
    // the text as given. The new text therefore shows only if the caller kept the value returned
    // earlier in the frame.
    Context& c = ctx();
    std::uint32_t id = nextControlId();
    registerName(id);
    Rect phys = toPhysical(rect);
    offerPress(id, Kind::TextField, phys);
    std::string out = editText(id, text, maxLength, multiline);
    if (repaint()) {
        bool focused = c.keyboard == id;
        std::string shown = out;
        // The mask replaces only what is drawn, one mark for each character; the returned text
        // stays the real one.
        if (mask) {
            std::string m = utf8Encode(*mask);
            shown.clear();
            for (size_t i = 0, n = utf8Count(out); i < n; ++i) shown += m;
        }
        // Without its text the field has no place for the cursor either: the
        // label that shows the text draws it after the text (UILabel::caret).
        if (!drawText) shown.clear();
        else if (focused) shown += "|";
        // A single line longer than the field shows its end, where typing goes.
        Style look = s;
        if (!multiline) {
            float w = measureText(shown, styleFontSize(s), s.bold).x;
            if (w > s.padding.shrink(rect).width) {
                // Keeps the row of the alignment and moves it to the last of three columns: 3
                // becomes 3 - 0 + 2 = 5, and 4 becomes 4 - 1 + 2 = 5. This relies on Anchor
                // listing its values row by row, three to a row.
                int a = static_cast<int>(look.alignment);
                look.alignment = static_cast<Anchor>(a - a % 3 + 2);
            }
            // A single-line field must not wrap, whatever its style says, or the end of the text
            // would move to another line.
            look.wordWrap = false;
        }
        look.clipping = true;
        DrawState st;
        st.focused = focused;
        st.hover = hoverable(phys, id);
        drawStyle(look, rect, {}, st, &shown);
        focusRecordField(id, s, phys);
    }
    return out;
}

namespace {
float sliderBehaviour(const Rect& rect, float value, float a, float b, const Style& track, const Style& thumb,
                      bool vertical) {
    Context& c = ctx();
    std::uint32_t id = nextControlId();
    registerName(id);
    float range = b - a;
    // The position t runs from 0 at a to 1 at b, and b may be the smaller end: 7.5 between 10 and
    // 0 gives -2.5 / -10 = 0.25. An empty range puts the thumb at the start.
    float t = range != 0 ? std::clamp((value - a) / range, 0.0f, 1.0f) : 0.0f;
    // A thumb without a fixed size becomes a square as thick as the track.
    float tw = thumb.fixedWidth > 0 ? thumb.fixedWidth : (vertical ? rect.width : rect.height);
    float th = thumb.fixedHeight > 0 ? thumb.fixedHeight : (vertical ? rect.width : rect.height);
    // The thumb stays inside the track, so its path is shorter by its own length: a track of 200
    // with a thumb of 20 leaves 180.
    float travel = vertical ? rect.height - th : rect.width - tw;
    Rect phys = toPhysical(rect);
    auto thumbRect = [&](float tt) {
        return vertical ? Rect{rect.x + (rect.width - tw) / 2, rect.y + tt * travel, tw, th}
                        : Rect{rect.x + tt * travel, rect.y + (rect.height - th) / 2, tw, th};
    };
    // The thumb is tested too, since it may be thicker than the track and stick out of it.
    if (c.pass == GuiPass::PointerDown && (pointerOver(phys) || pointerOver(toPhysical(thumbRect(t))))) {
        Candidate k;
        k.id = id;
        k.kind = Kind::Slider;
        k.phys = phys;
        k.thumb = toPhysical(thumbRect(t));
        k.vertical = vertical;
        addCandidate(k);
    }
    float out = value;
    // Excluded in the pointer-down pass because hot is settled only at its end and may still hold
    // the previous press.
    bool dragging = c.hot == id && gui::enabled && c.pass != GuiPass::Layout && c.pass != GuiPass::PointerDown;
    if (dragging && travel > 0) {
        // The pointer in GUI units of this control's space.
        Vec2 p = c.matrix.inverse(c.pointer);
        p = p - c.origin;
        // The grab distance was taken in physical pixels, so it is scaled back before it is used
        // with p.
        float grab = c.grab / (vertical ? c.matrix.sy : c.matrix.sx);
        float centre = (vertical ? p.y : p.x) - grab;
        float start = vertical ? rect.y + th / 2 : rect.x + tw / 2;
        // With a track from 0 to 200 and a thumb of 20, start is 10 and travel 180: a centre at
        // 100 gives t = 0.5, which is 5 on a slider from 0 to 10. The travel test above keeps this
        // from dividing by zero.
        t = std::clamp((centre - start) / travel, 0.0f, 1.0f);
        out = a + t * range;
    }
    // Left or Right on the focused slider: a tenth of its range (key_focus.h).
    if (c.pass == GuiPass::KeyDown && c.keyStep != 0 && c.focusId == id && gui::enabled) {
        // Starts from the clamped position, so a step from an end of the range stays inside it.
        // With a greater than b, a positive step lowers the value.
        t = std::clamp(t + 0.1f * static_cast<float>(c.keyStep), 0.0f, 1.0f);
        out = a + t * range;
    }
    if (repaint()) {
        DrawState ts;
        ts.hover = hoverable(phys, id);
        drawStyle(track, rect, {}, ts);
        focusRecordSlider(id, track, phys);
        DrawState hs;
        // Does not ask for the pointer to be over the slider, because a drag goes on after the
        // pointer leaves the track.
        hs.active = c.hot == id;
        drawStyle(thumb, thumbRect(t), {}, hs);
    }
    // Without a drag or key step the caller's value comes back untouched, even outside the range;
    // only the thumb is clamped.
    return out;
}

void pushGroup(const Rect& rect) {
    Context& c = ctx();
    c.originStack.push_back(c.origin);
    // Must come before the origin moves: rect is given in the coordinates of the enclosing group.
    c.clipStack.push_back(intersect(currentClip(), toPhysical(rect)));
    c.origin = c.origin + Vec2{rect.x, rect.y};
}

void popGroup() {
    Context& c = ctx();
    // An end without a begin does nothing. Both stacks grow and shrink together, so one pop undoes
    // one push.
    if (c.originStack.empty()) return;
    c.origin = c.originStack.back();
    c.originStack.pop_back();
    if (!c.clipStack.empty()) c.clipStack.pop_back();
}

}  // namespace

bool Button(const Rect& rect, const Content& content, StyleRef style) {
    const Style& s = style.resolve("button");
    Press p = pressControl(rect, Kind::Button);
    drawControl(s, rect, content, p, false);
    recordButton(content, s, p.phys, gui::enabled);
    // Runs in the event pass of the click, while recordButton above keeps only the Repaint pass.
    if (p.clicked) recordClick(content, s, p.phys);
    return p.clicked;
}

bool RepeatButton(const Rect& rect, const Content& content, StyleRef style) {
    const Style& s = style.resolve("button");
    Press p = pressControl(rect, Kind::Button);
    drawControl(s, rect, content, p, false);
    recordButton(content, s, p.phys, gui::enabled);
    if (p.clicked) recordClick(content, s, p.phys);
    // Limiting the result to the Repaint pass makes a hold count once per frame, however many
    // events the frame has. The click is still recorded but is not what is returned.
    return repaint() && p.held;
}

void Label(const Rect& rect, const Content& content, StyleRef style) {
    const Style& s = style.resolve("label");
    // Labels take no id, so calling one in some passes only does not shift the ids of other
    // controls.
    if (!repaint()) return;
    drawStyle(s, rect, content, {});
    recordLabel(content.text, s, toPhysical(rect));
}

void Box(const Rect& rect, const Content& content, StyleRef style) {
    const Style& s = style.resolve("box");
    if (!repaint()) return;
    drawStyle(s, rect, content, {});
    recordLabel(content.text, s, toPhysical(rect));
}

void DrawTexture(const Rect& rect, const TextureRef& tex, ScaleMode mode) {
    // Besides skipping what cannot be seen, this keeps the ratios below from dividing by a zero
    // height.
    if (!repaint() || !tex || !tex->valid() || rect.width <= 0 || rect.height <= 0) return;
    Color tint = gui::enabled ? gui::color : dim(gui::color);
    float iw = static_cast<float>(tex->width), ih = static_cast<float>(tex->height);
    float ra = rect.width / rect.height, ta = iw / ih;
    switch (mode) {
        case ScaleMode::StretchToFill: imagePhys(toPhysical(rect), tex, tint); break;
        case ScaleMode::ScaleToFit: {
            Rect r = rect;
            // The picture is wider in shape than the rectangle, so the width fits and the height
            // shrinks: 200 x 100 in a 100 x 100 rectangle becomes 100 x 50, moved down by 25.
            if (ta > ra) {
                r.height = rect.width / ta;
                r.y += (rect.height - r.height) / 2;
            } else {
                r.width = rect.height * ta;
                r.x += (rect.width - r.width) / 2;
            }
            imagePhys(toPhysical(r), tex, tint);
            break;
        }
        case ScaleMode::ScaleAndCrop: {
            float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
            // Fills the rectangle and cuts the longer side of the picture equally at both ends:
            // 200 x 100 in a square gives keep = 0.5, so u runs from 0.25 to 0.75.
            if (ta > ra) {
                float keep = ra / ta;
                u0 = (1 - keep) / 2;
                u1 = 1 - u0;
            } else {
                float keep = ta / ra;
                v0 = (1 - keep) / 2;
                v1 = 1 - v0;
            }
            imagePhys(toPhysical(rect), tex, tint, u0, v0, u1, v1);
            break;
        }
    }
}

bool Toggle(const Rect& rect, bool value, const Content& content, StyleRef style) {
    const Style& s = style.resolve("toggle");
    Press p = pressControl(rect, Kind::Toggle);
    drawControl(s, rect, content, p, value);
    recordButton(content, s, p.phys, gui::enabled);
    if (p.clicked) recordClick(content, s, p.phys);
    // Flips only in the pass of the click. In the others the caller's value comes back, so a
    // caller that ignores the result sees the toggle stay as it was.
    return p.clicked ? !value : value;
}

float HorizontalSlider(const Rect& rect, float value, float min, float max, StyleRef track, StyleRef thumb) {
    return sliderBehaviour(rect, value, min, max, track.resolve("horizontalSlider"),
                           thumb.resolve("horizontalSliderThumb"), false);
}

float VerticalSlider(const Rect& rect, float value, float top, float bottom, StyleRef track, StyleRef thumb) {
    return sliderBehaviour(rect, value, top, bottom, track.resolve("verticalSlider"),
                           thumb.resolve("verticalSliderThumb"), true);
}

std::string TextField(const Rect& rect, const std::string& text, int maxLength, StyleRef style) {
    return editField(rect, text, maxLength, style.resolve("textField"), false, nullptr);
}

std::string TextArea(const Rect& rect, const std::string& text, int maxLength, StyleRef style) {
    return editField(rect, text, maxLength, style.resolve("textArea"), true, nullptr);
}

std::string PasswordField(const Rect& rect, const std::string& text, char32_t maskChar, int maxLength, StyleRef style) {
    // The pointer to the parameter is good only for this call; editField encodes the mark while
    // drawing and returns the unmasked text.
    return editField(rect, text, maxLength, style.resolve("textField"), false, &maskChar);
}

Rect Window(int windowId, const Rect& rect, const WindowFunction& contents, const Content& title, StyleRef style) {
    Context& c = ctx();
    const Style& s = style.resolve("window");
    int prevLayer = c.layer;
    // Set before the window bids, so that both the window and the controls in its contents compete
    // on the window layer.
    c.layer = kLayerWindow;
    std::uint32_t id = nextControlId();
    registerName(id);
    Rect phys = toPhysical(rect);
    // The window's id is lower than those of its contents, so a control inside wins over it. A
    // press on an empty part goes to the window itself and not to a control underneath.
    offerPress(id, Kind::Window, phys);
    if (repaint()) {
        drawStyle(s, rect, title, {});
        recordLabel(title.text, s, phys);
    }
    pushGroup(rect);
    // Runs in every pass, as the controls inside need the event passes as well. An empty function
    // is skipped.
    if (contents) contents(windowId);
    popGroup();
    c.layer = prevLayer;
    return rect;
}

void BeginGroup(const Rect& rect) { pushGroup(rect); }
void EndGroup() { popGroup(); }

Vec2 BeginScrollView(const Rect& position, Vec2 scroll, const Rect& viewRect) {
    Context& c = ctx();
    std::uint32_t id = nextControlId();
    registerName(id);
    const Style& bar = skin().style("verticalScrollbar").resolve("verticalScrollbar");
    const Style& barThumb = skin().style("verticalScrollbarThumb").resolve("verticalScrollbarThumb");
    bool showBar = viewRect.height > position.height;
    float barW = showBar ? (bar.fixedWidth > 0 ? bar.fixedWidth : 8) : 0;
    // A vertical bar takes its width from the visible area, which can call for sideways scrolling:
    // 200 wide with a bar of 8 leaves 192, so content 200 wide can move by 8.
    Rect view{position.x, position.y, std::max(0.0f, position.width - barW), position.height};
    Vec2 maxScroll{std::max(0.0f, viewRect.width - view.width), std::max(0.0f, viewRect.height - view.height)};
    // Brings a position kept from earlier back into range, for instance after the content became
    // shorter.
    scroll.x = std::clamp(scroll.x, 0.0f, maxScroll.x);
    scroll.y = std::clamp(scroll.y, 0.0f, maxScroll.y);
    Rect phys = toPhysical(position);
    if (c.pass == GuiPass::PointerDown && pointerOver(phys)) {
        Candidate k;
        k.id = id;
        k.kind = Kind::ScrollView;
        k.phys = phys;
        // The drag is measured from the scroll position at the moment of the press.
        k.value = scroll;
        addCandidate(k);
    }
    // A press inside the view that moves far enough becomes a drag of the
    // content, and the control under the finger no longer gets the click.
    if (c.scrollPress == id && gui::enabled && c.pass != GuiPass::Layout && c.pass != GuiPass::PointerDown) {
        Vec2 d = c.pointer - c.scrollPressAt;
        const float threshold = 8;
        if (!c.scrollDragging && (std::fabs(d.x) > threshold || std::fabs(d.y) > threshold)) {
            c.scrollDragging = true;
            // Takes the press over from the control inside. The contents are called after this, so
            // even when the release itself passes the threshold, they find hot changed and do not
            // click.
            c.hot = id;
            c.hotKind = Kind::ScrollView;
        }
        if (c.scrollDragging) {
            // Computed from the start of the press, not added up, so running in several passes per
            // frame does no harm. The distance is physical: a start at 50 and a pointer 20 to the
            // left at scale 2 give 50 + 10 = 60.
            scroll.x = std::clamp(c.scrollPressValue.x - d.x / c.matrix.sx, 0.0f, maxScroll.x);
            scroll.y = std::clamp(c.scrollPressValue.y - d.y / c.matrix.sy, 0.0f, maxScroll.y);
        }
    }
    if (repaint() && showBar) {
        Rect track{position.x + position.width - barW, position.y, barW, position.height};
        drawStyle(bar, track, {}, {});
        float k = position.height / viewRect.height;
        // The thumb shows the visible share but is never shorter than the bar is wide. A view of
        // 100 on content of 400 gives 25, and a scroll of 150 out of 300 puts it at 75 * 150 / 300
        // = 37.5.
        float h = std::max(barW, track.height * k);
        float y = maxScroll.y > 0 ? (track.height - h) * scroll.y / maxScroll.y : 0;
        drawStyle(barThumb, {track.x, track.y + y, barW, h}, {}, {});
    }
    c.originStack.push_back(c.origin);
    // Clips to the area without the bar, in the outer coordinates, hence before the origin moves.
    // It uses the same two stacks as a group, so popGroup closes it.
    c.clipStack.push_back(intersect(currentClip(), toPhysical(view)));
    // With scroll at 0, the top-left corner of viewRect falls on that of position; scrolling moves
    // the content the opposite way.
    c.origin = c.origin + Vec2{position.x - scroll.x - viewRect.x, position.y - scroll.y - viewRect.y};
    return scroll;
}

void EndScrollView() { popGroup(); }

Vec2 CalcSize(const Content& content, StyleRef style) {
    const Style& s = style.resolve("label");
    float size = styleFontSize(s);
    Vec2 t = content.text.empty() || s.imagePosition == ImagePosition::ImageOnly
                 ? Vec2{0, 0}
                 : measureText(content.text, size, s.bold);
    // A text measures at least one line high, so short texts get even heights.
    if (!content.text.empty() && t.y < lineHeight(size)) t.y = lineHeight(size);
    if (content.image && content.image->valid() && s.imagePosition != ImagePosition::TextOnly) {
        float iw = static_cast<float>(content.image->width), ih = static_cast<float>(content.image->height);
        if (t.x > 0) {
            if (s.imagePosition == ImagePosition::ImageAbove) {
                t.x = std::max(t.x, iw);
                t.y += ih;
            } else {
                // Beside a text, the picture counts as a square of the text's height plus a gap of
                // 4, whatever its own size: a text of 60 x 20 becomes 84 wide.
                t.x += t.y + 4;
            }
        } else {
            t = {iw, ih};
        }
    }
    Vec2 out{t.x + s.padding.horizontal(), t.y + s.padding.vertical()};
    if (s.checkSize > 0) out.y = std::max(out.y, s.checkSize);
    // Fixed sizes come last and replace the measured ones, padding and check mark included.
    if (s.fixedWidth > 0) out.x = s.fixedWidth;
    if (s.fixedHeight > 0) out.y = s.fixedHeight;
    return out;
}

float CalcHeight(const Content& content, float width, StyleRef style) {
    const Style& s = style.resolve("label");
    if (s.fixedHeight > 0) return s.fixedHeight;
    float size = styleFontSize(s);
    float inner = width - s.padding.horizontal();
    // The wrap width is kept at 1 or more when the padding uses up the whole width, because 0 is
    // what is passed for a text that does not wrap.
    Vec2 t = measureText(content.text, size, s.bold, s.wordWrap ? std::max(1.0f, inner) : 0);
    float h = std::max(t.y, content.text.empty() ? 0 : lineHeight(size));
    // The picture sets the height only when there is no text.
    if (content.image && content.image->valid() && content.text.empty()) h = static_cast<float>(content.image->height);
    return std::max(h + s.padding.vertical(), s.checkSize);
}

}  // namespace eng::gui

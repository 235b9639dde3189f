// Drawing primitives of the Repaint pass (recorded as commands, turned into
// ImGui draw lists at the end of the frame) and text measurement.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include <imgui.h>
#include <imgui_internal.h>

#include "engine/core/application.h"
#include "engine/gui/font_atlas.h"
#include "engine/gui/internal.h"
#include "engine/gui/skin.h"
#include "engine/gui/text_align.h"
#include "engine/gui/text_stand_ins.h"

namespace eng::gui::detail {
namespace {

bool repaint() { return ctx().pass == GuiPass::Repaint; }
// The Repaint pass of a run that draws.
bool drawnPass() {
    // Stricter than repaint(): textPhys tests the pass alone, because text must reach the atlas
    // even in a run that records no commands.
    const Context& c = ctx();
    return c.pass == GuiPass::Repaint && c.drawing;
}

// Copies the clip, layer and depth in force at the call, so later changes to that state leave the
// command alone and emitDrawLists can reorder freely. Fill in the returned reference before the
// next push, which may move the storage.
DrawCmd& push(DrawCmd::Type type, const Rect& phys) {
    Context& c = ctx();
    DrawCmd& cmd = c.cmds.emplace_back();
    cmd.type = type;
    cmd.rect = phys;
    cmd.clip = currentClip();
    cmd.layer = c.layer;
    cmd.depth = gui::depth;
    // Numbers the commands in call order, which settles the sort between equal layers and depths.
    cmd.seq = ++c.seq;
    return cmd;
}

// Rough metrics for when no font is loaded.
constexpr float kFallbackAdvance = 0.55f;

// Steps over one character by skipping continuation bytes, those of the form 10xxxxxx. In a string
// that starts with the two bytes C3 A9, index 0 leads to 2. The index passed in must lie inside
// the string; the result is at most its size.
size_t utf8Next(const std::string& s, size_t i) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    return i;
}

// Counts characters, not bytes, and gives each the same advance: 10 characters at size 20 come to
// 10 * 20 * 0.55 = 110.
float fallbackWidth(const std::string& s, size_t b, size_t e, float size) {
    float n = 0;
    for (size_t i = b; i < e; i = utf8Next(s, i)) ++n;
    return n * size * kFallbackAdvance;
}

// Trailing spaces and tabs are left out of the width, so centred and right-aligned lines line up
// by their visible text. The caller's range keeps them.
float lineWidth(ImFont* f, const std::string& s, size_t b, size_t e, float size) {
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    if (!f) return fallbackWidth(s, b, e, size);
    return f->CalcTextSizeA(size, FLT_MAX, 0, s.data() + b, s.data() + e).x;
}

}  // namespace

Color mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
// Halves the alpha alone; drawStyle uses it for disabled controls.
Color dim(Color c) { return {c.r, c.g, c.b, c.a * 0.5f}; }

ImFont* pickFont(float sizePhys, bool bold) { return fontFor(sizePhys, bold); }

// Rounded to whole pixels, so stacked lines keep an even pitch: size 16 gives 19.2, hence 19.
float lineHeight(float fontSize) { return std::round(fontSize * 1.2f); }

// A style with a font size of zero or less takes the skin's. The result is not yet scaled by the
// matrix; drawStyle does that.
float styleFontSize(const Style& s) { return static_cast<float>(s.fontSize > 0 ? s.fontSize : skin().fontSize()); }

namespace {
// Screens lay out the same texts every pass: the lines of the latest ones
// are kept while the atlas keeps its glyphs.
// The text is looked up by view, so a kept layout costs no copy of it.
template <class Text>
struct LayoutKeyOf {
    Text text;
    float fontSize, wrapWidth;
    bool bold;
    const ImFont* font;
    // Part of the key because the font is compared by address alone: lines measured under an
    // earlier generation must not match, even if the pointer is the same.
    std::uint64_t generation;
};
using LayoutKey = LayoutKeyOf<std::string>;
using LayoutProbe = LayoutKeyOf<std::string_view>;
// The is_transparent marks here and in LayoutKeyEqual are what let the map be searched with a
// LayoutProbe instead of a full LayoutKey.
struct LayoutKeyHash {
    using is_transparent = void;
    template <class Text>
    size_t operator()(const LayoutKeyOf<Text>& k) const {
        // Both key kinds are hashed through a view, so a probe and the stored key with the same
        // text get the same hash. Hashing them differently would make lookups miss.
        size_t h = std::hash<std::string_view>()(std::string_view(k.text));
        auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
        mix(std::hash<float>()(k.fontSize));
        mix(std::hash<float>()(k.wrapWidth));
        mix(std::hash<const void*>()(k.font));
        // Bold takes the lowest bit beside the generation: generation 3 gives 6 for regular and 7
        // for bold.
        mix(static_cast<size_t>(k.generation) * 2 + k.bold);
        return h;
    }
};
struct LayoutKeyEqual {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const LayoutKeyOf<A>& a, const LayoutKeyOf<B>& b) const {
        // Compares the small fields first, so the text is compared only when all the others agree.
        return a.fontSize == b.fontSize && a.wrapWidth == b.wrapWidth && a.bold == b.bold && a.font == b.font &&
               a.generation == b.generation && std::string_view(a.text) == std::string_view(b.text);
    }
};
constexpr size_t kLayoutsKept = 512;
using KeptLayouts = std::unordered_map<LayoutKey, std::vector<TextLine>, LayoutKeyHash, LayoutKeyEqual>;
KeptLayouts& keptLayouts() {
    static KeptLayouts m;
    return m;
}
std::vector<TextLine> layoutTextNow(const std::string& text, float fontSize, float wrapWidth, ImFont* f);

// The kept lines of the text, valid until the next layout.
const std::vector<TextLine>& keptLayout(const std::string& text, float fontSize, bool bold, float wrapWidth,
                                        ImFont* f) {
    auto& kept = keptLayouts();
    // The probe merely views the text, so it must not outlive this call. The key built on a miss
    // owns its copy.
    LayoutProbe probe{text, fontSize, wrapWidth, bold, f, atlasGeneration()};
    auto it = kept.find(probe);
    if (it != kept.end()) return it->second;
    // This is the one place where entries are dropped, including those of past atlas generations.
    // It is also what ends the life of references returned earlier, since inserting into the map
    // does not move its elements.
    if (kept.size() >= kLayoutsKept) kept.clear();  // texts that change every frame (timers) start it afresh
    LayoutKey key{text, fontSize, wrapWidth, bold, f, probe.generation};
    return kept.emplace(std::move(key), layoutTextNow(text, fontSize, wrapWidth, f)).first->second;
}
}  // namespace

// The lines index into `text` as given (callers cut it by them): no stand-ins here.
std::vector<TextLine> layoutText(const std::string& text, float fontSize, bool bold, float wrapWidth) {
    // Glyphs are requested before the font is picked and the generation read, as in measureText
    // and textPhys, so the key describes the atlas after the request.
    needGlyphs(text);
    ImFont* f = pickFont(fontSize, bold);
    return keptLayout(text, fontSize, bold, wrapWidth, f);
}

namespace {
// The outer loop takes one paragraph per newline, the inner one cuts it into wrapped lines. Ranges
// are byte offsets with an exclusive end, and the newline belongs to none of them.
std::vector<TextLine> layoutTextNow(const std::string& text, float fontSize, float wrapWidth, ImFont* f) {
    std::vector<TextLine> lines;
    size_t start = 0;
    // The test includes the size itself, so a trailing newline yields a last empty line: "a\n"
    // gives the ranges 0 to 1 and 2 to 2. Empty text gives one empty line.
    while (start <= text.size()) {
        size_t nl = text.find('\n', start);
        size_t pe = nl == std::string::npos ? text.size() : nl;
        size_t b = start;
        // An empty paragraph has to be added here, because the wrapping loop below would produce
        // no line for it. A wrap width of zero or less means no wrapping.
        if (wrapWidth <= 0 || b == pe) {
            lines.push_back({b, pe, lineWidth(f, text, b, pe, fontSize)});
        } else {
            while (b < pe) {
                size_t e;
                if (f) {
                    // ImGui wraps in terms of a scale on the font's own size: text of size 24 in a
                    // font of size 18 uses 24 / 18, about 1.33.
                    float scale = fontSize / f->FontSize;
                    const char* p = f->CalcWordWrapPositionA(scale, text.data() + b, text.data() + pe, wrapWidth);
                    e = static_cast<size_t>(p - text.data());
                } else {
                    // greedy word wrap on the rough metric
                    e = b;
                    // Holds the position just after the last space that fits. At size 20 a
                    // character takes 11, so a width of 60 holds five: "ab cdef" stops inside
                    // "cdef", goes back to 3, and gives "ab " and then "cdef".
                    size_t lastBreak = b;
                    while (e < pe) {
                        size_t n = utf8Next(text, e);
                        if (fallbackWidth(text, b, n, fontSize) > wrapWidth) break;
                        e = n;
                        if (text[e - 1] == ' ') lastBreak = e;
                    }
                    // Goes back only when text is left over and a space was found. A word wider
                    // than the line is cut between characters instead.
                    if (e < pe && lastBreak > b) e = lastBreak;
                }
                // Without this a width narrower than one character would leave b where it is and
                // the loop would not end.
                if (e <= b) e = utf8Next(text, b);  // at least one character per line
                if (e > pe) e = pe;
                lines.push_back({b, e, lineWidth(f, text, b, e, fontSize)});
                // The spaces after a break are skipped, so a wrapped line does not start with
                // them. Those skipped belong to no line, so the ranges can have gaps.
                b = e;
                while (b < pe && text[b] == ' ') ++b;
            }
        }
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}
}  // namespace

Vec2 measureText(const std::string& given, float fontSize, bool bold, float wrapWidth) {
    if (given.empty()) return {0, 0};
    needGlyphs(given);
    // Measures the same substituted text that textPhys draws, so the size fits what appears on
    // screen.
    const std::string& text = withStandIns(given);
    const auto& lines = keptLayout(text, fontSize, bold, wrapWidth, pickFont(fontSize, bold));
    float w = 0;
    for (const auto& l : lines) w = std::max(w, l.width);
    // The width is rounded up, so a box of this width is not a fraction too narrow for the text.
    return {std::ceil(w), lineHeight(fontSize) * static_cast<float>(lines.size())};
}

// Takes physical pixels, and the radius too must already be scaled. Empty or fully transparent
// fills leave no command behind.
void fillPhys(const Rect& phys, Color c, float radius) {
    if (!drawnPass() || c.a <= 0 || phys.width <= 0 || phys.height <= 0) return;
    DrawCmd& d = push(DrawCmd::Type::Fill, phys);
    d.color = c;
    d.radius = radius;
}

// The texture coordinates run from 0 to 1 over the image itself; emitDrawLists applies the
// texture's own scale to them.
void imagePhys(const Rect& phys, const TextureRef& tex, Color tint, float u0, float v0, float u1, float v1) {
    if (!drawnPass() || !tex || !tex->valid() || tint.a <= 0 || phys.width <= 0 || phys.height <= 0) return;
    DrawCmd& d = push(DrawCmd::Type::Image, phys);
    d.texture = tex;
    d.color = tint;
    d.u0 = u0;
    d.v0 = v0;
    d.u1 = u1;
    d.v1 = v1;
}

// Cuts the texture into a grid of three by three patches, so corners keep their shape while the
// edges and the centre stretch. Patches without width or height are dropped by imagePhys, so a
// border on one axis alone works too.
void nineSlicePhys(const Rect& r, const TextureRef& tex, const Edges& b, float scale, Color tint) {
    if (!drawnPass() || !tex || !tex->valid()) return;
    float tw = static_cast<float>(tex->width), th = static_cast<float>(tex->height);
    if (b.horizontal() <= 0 && b.vertical() <= 0) {
        imagePhys(r, tex, tint);
        return;
    }
    // Borders keep their size (through the matrix) unless the rectangle is
    // too small for them, then they shrink together.
    float l = b.left * scale, rr = b.right * scale, t = b.top * scale, bb = b.bottom * scale;
    // Borders of 12 and 12 in a width of 16 are multiplied by 16 / 24 and become 8 and 8, which
    // leaves nothing for the centre.
    if (l + rr > r.width && l + rr > 0) {
        float k = r.width / (l + rr);
        l *= k;
        rr *= k;
    }
    if (t + bb > r.height && t + bb > 0) {
        float k = r.height / (t + bb);
        t *= k;
        bb *= k;
    }
    float xs[4] = {r.x, r.x + l, r.x + r.width - rr, r.x + r.width};
    float ys[4] = {r.y, r.y + t, r.y + r.height - bb, r.y + r.height};
    // Taken from the unscaled borders, since these are shares of the texture: a border of 16 on a
    // 64 wide texture ends at 0.25 on the left and starts at 0.75 on the right.
    float us[4] = {0, b.left / tw, 1 - b.right / tw, 1};
    float vs[4] = {0, b.top / th, 1 - b.bottom / th, 1};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            imagePhys({xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]}, tex, tint, us[i], vs[j], us[i + 1],
                      vs[j + 1]);
}

void textPhys(const Rect& r, const std::string& given, float size, bool bold, Anchor align, bool wrap, Color c) {
    if (!repaint() || given.empty() || c.a <= 0 || size <= 0) return;
    needGlyphs(given);
    // Emoji and characters no face has: drawn as stand-ins, never as U+FFFD.
    const std::string& text = withStandIns(given);
    ImFont* f = pickFont(size, bold);
    // Undrawn, the atlas still grows by the texts and sizes on screen, as drawn.
    if (!ctx().drawing) return;
    // A width of 0 turns wrapping off in layoutTextNow.
    const auto& lines = keptLayout(text, size, bold, wrap ? r.width : 0, f);
    float lh = lineHeight(size);
    float total = lh * static_cast<float>(lines.size());
    float y = alignedTop(r, align, total);
    // The glyphs sit a little below the top of their line box.
    float baseShift = (lh - size) / 2;
    for (const auto& line : lines) {
        float x = alignedLeft(r, align, line.width);
        // An empty line records nothing but still moves y down, so blank lines keep their space.
        if (line.end > line.begin) {
            // Glyph origins are rounded to whole pixels. At size 20 the line height is 24, so the
            // text sits 2 below the top of its line.
            DrawCmd& d = push(DrawCmd::Type::Text, {std::round(x), std::round(y + baseShift), line.width, size});
            // The command needs its own copy, because it is drawn at the end of the frame, long
            // after this text may have changed.
            d.text = text.substr(line.begin, line.end - line.begin);
            d.font = f;
            d.fontSize = size;
            d.color = c;
        }
        y += lh;
    }
}

// Paints the background, then the image, then the text; commands of equal layer and depth keep
// this order in the sort, so text lands on top.
void drawStyle(const Style& s, const Rect& rect, const Content& content, DrawState st,
               const std::string* textOverride) {
    if (!repaint()) return;
    const StyleState* state = &s.normal;
    if (st.on) {
        // One state wins outright, in the order active, hover, focused, normal; states are not
        // blended.
        state = st.active ? &s.onActive : st.hover ? &s.onHover : st.focused ? &s.onFocused : &s.onNormal;
    } else {
        state = st.active ? &s.active : st.hover ? &s.hover : st.focused ? &s.focused : &s.normal;
    }
    const Matrix& m = ctx().matrix;
    // Borders, corner radius and font size all follow the vertical scale, since each needs a
    // single factor.
    float scale = m.sy;
    Color bgTint = mul(gui::color, gui::backgroundColor);
    Color fgTint = mul(gui::color, gui::contentColor);
    if (!gui::enabled) {
        bgTint = dim(bgTint);
        fgTint = dim(fgTint);
    }
    Rect back = rect;
    // A check style paints its background as a square at the left, centred in height: size 16 in a
    // height of 24 starts 4 down. The content rectangle below is still based on the whole control.
    if (s.checkSize > 0) {
        float cs = std::min(s.checkSize, rect.height);
        back = {rect.x, rect.y + (rect.height - cs) / 2, cs, cs};
    }
    Rect backPhys = toPhysical(back);
    // A valid background image takes the place of the flat colour; the two are not layered.
    if (state->image && state->image->valid()) nineSlicePhys(backPhys, state->image, s.border, scale, bgTint);
    else if (state->background.a > 0) fillPhys(backPhys, mul(state->background, bgTint), s.radius * scale);

    const std::string& text = textOverride ? *textOverride : content.text;
    Rect inner = s.padding.shrink(rect);
    inner.x += s.contentOffset.x;
    inner.y += s.contentOffset.y;
    bool clip = s.clipping;
    // Intersecting with the current clip means a nested control cannot draw outside its parent.
    // The matching pop is at the end, so a return added in between must pop as well.
    if (clip) ctx().clipStack.push_back(intersect(currentClip(), toPhysical(rect)));
    bool showImage = content.image && content.image->valid() && s.imagePosition != ImagePosition::TextOnly;
    bool showText = !text.empty() && s.imagePosition != ImagePosition::ImageOnly;
    Rect textRect = inner;
    if (showImage) {
        float iw = static_cast<float>(content.image->width), ih = static_cast<float>(content.image->height);
        Rect box = inner;
        if (showText && s.imagePosition == ImagePosition::ImageLeft) {
            // Beside text the image gets a square as high as the content, but at most half its
            // width, so the text keeps room. The gap is 4.
            box.width = std::min(inner.height, inner.width / 2);
            textRect.x += box.width + 4;
            textRect.width -= box.width + 4;
        } else if (showText && s.imagePosition == ImagePosition::ImageAbove) {
            box.height = inner.height / 2;
            textRect.y += box.height;
            textRect.height -= box.height;
        }
        // The smaller ratio keeps the whole image visible and undistorted. A 64 by 32 image in a
        // 40 by 40 box gets 0.625, becomes 40 by 20 and sits 10 down.
        float k = std::min(box.width / iw, box.height / ih);
        Rect img{box.x + (box.width - iw * k) / 2, box.y + (box.height - ih * k) / 2, iw * k, ih * k};
        imagePhys(toPhysical(img), content.image, fgTint);
    }
    if (showText) {
        float size = styleFontSize(s);
        textPhys(toPhysical(textRect), text, size * scale, s.bold, s.alignment, s.wordWrap,
                 mul(state->textColor, fgTint));
    }
    if (clip) ctx().clipStack.pop_back();
}

void emitDrawLists(bool atlasUploaded) {
    Context& c = ctx();
    if (!c.imguiReady || !ImGui::GetCurrentContext()) return;
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    if (atlasUploaded) {
        // The list began the frame on the old texture and its white pixel: point it at the new ones.
        dl->PopTextureID();
        dl->PushTextureID(ImGui::GetIO().Fonts->TexID);
        ImGui::SetCurrentFont(ImGui::GetFont());
    }
    // Lower layers come first. Within a layer the greater depth is drawn first, so depth 0 covers
    // depth 5, and call order decides the rest.
    std::stable_sort(c.cmds.begin(), c.cmds.end(), [](const DrawCmd& a, const DrawCmd& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.depth != b.depth) return a.depth > b.depth;
        return a.seq < b.seq;
    });
    bool headless = Application::get().headless();
    auto col = [](Color k) {
        // Clamping first keeps tints outside 0 to 1 from spilling into the neighbouring channels
        // when packed. 0.5 becomes 127.5 and rounds to 128.
        auto ch = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
        return IM_COL32(ch(k.r), ch(k.g), ch(k.b), ch(k.a));
    };
    for (const auto& d : c.cmds) {
        if (d.clip.width <= 0 || d.clip.height <= 0) continue;
        // The last argument stops ImGui from intersecting with its own current clip; the command's
        // rectangle is used as recorded.
        dl->PushClipRect({d.clip.x, d.clip.y}, {d.clip.x + d.clip.width, d.clip.y + d.clip.height}, false);
        ImVec2 a{d.rect.x, d.rect.y}, b{d.rect.x + d.rect.width, d.rect.y + d.rect.height};
        switch (d.type) {
            case DrawCmd::Type::Fill: dl->AddRectFilled(a, b, col(d.color), d.radius); break;
            case DrawCmd::Type::Image: {
                unsigned handle = Resources::gpuHandle(*d.texture);
                const float su = d.texture->uvScaleX, sv = d.texture->uvScaleY;
                // A headless run has no need of a texture handle, so images still reach the draw
                // list there, with handle 0. Otherwise an image without a handle is skipped.
                if (handle || headless)
                    dl->AddImage(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(handle)), a, b,
                                 {d.u0 * su, d.v0 * sv}, {d.u1 * su, d.v1 * sv}, col(d.color));
                break;
            }
            case DrawCmd::Type::Text:
                if (d.font)
                    dl->AddText(d.font, d.fontSize, a, col(d.color), d.text.data(), d.text.data() + d.text.size());
                break;
        }
        // Each case leaves the switch by break, so this pop matches the push above. The skip for
        // empty clips comes before the push.
        dl->PopClipRect();
    }
}

}  // namespace eng::gui::detail

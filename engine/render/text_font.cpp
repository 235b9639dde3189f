/*
 * Bakes a font into an alpha atlas with ImGui's font builder and turns UTF-8 text into placed
 * glyph quads. The single instance bakes itself on construction, after which layout() reads only
 * glyph metrics and keeps working while the pixels are released. The pixel pointer points into
 * memory that the atlas owns, so bake() replaces atlas, font, size and pixels together, and
 * atlasPixels() runs it again after a release.
 */
#include "engine/render/text_font.h"

#include <algorithm>
#include <filesystem>

#include "imgui.h"
#include "imgui_internal.h"

#include "engine/core/log.h"

namespace eng {

namespace {
const char* kFontFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
};
constexpr float kBakeSize = 64.0f;
}  // namespace

struct TextFont::Impl {
    std::unique_ptr<ImFontAtlas> atlas;  // independent of any ImGui context
    ImFont* font = nullptr;
};

TextFont& TextFont::get() {
    static TextFont font;
    return font;
}

TextFont::TextFont() : impl_(std::make_unique<Impl>()) {
    bake();
    if (!ready_) Log::error("3D text: the font atlas cannot be built");
}

TextFont::~TextFont() = default;

// Members of the font are set only once the build has succeeded, so a failed second bake leaves
// the earlier glyphs usable.
void TextFont::bake() {
    auto atlas = std::make_unique<ImFontAtlas>();
    ImFontConfig cfg;
    cfg.OversampleH = 2;
    cfg.OversampleV = 2;
    ImFont* font = nullptr;
    for (const char* f : kFontFiles) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(f, ec)) continue;
        font = atlas->AddFontFromFileTTF(f, kBakeSize, &cfg);
        if (font) break;
    }
    // The fallback is baked smaller, but layout() divides by the font's own size, so text keeps
    // the requested line height.
    if (!font) {
        if (!warnedBuiltIn_) Log::warning("3D text: DejaVu Sans not found, using the small built-in font");
        warnedBuiltIn_ = true;
        ImFontConfig def;
        def.SizePixels = 26.0f;
        font = atlas->AddFontDefault(&def);
    }
    unsigned char* px = nullptr;
    int w = 0, h = 0;
    if (!font || !atlas->Build()) return;
    atlas->GetTexDataAsAlpha8(&px, &w, &h);
    if (!px) return;
    // The glyphs are baked: the font file's copy is not read again.
    atlas->ClearInputData();
    impl_->atlas = std::move(atlas);
    impl_->font = font;
    width_ = w;
    height_ = h;
    pixels_ = px;
    ready_ = true;
}

const std::uint8_t* TextFont::atlasPixels() {
    // Baked again as a whole from the file: glyphs and pixels always come
    // from the same bake.
    if (ready_ && !pixels_) bake();
    return pixels_;
}

void TextFont::releaseAtlasPixels() {
    if (!impl_->atlas) return;
    impl_->atlas->ClearTexData();
    pixels_ = nullptr;
}

// Works in two passes, because the anchor offset needs the widest line and the line count before
// any quad can be placed.
Vec2 TextFont::layout(const std::string& text, float lineHeight, Anchor anchor, std::vector<GlyphQuad>& out) const {
    out.clear();
    if (!ready_ || text.empty()) return {};
    ImFont* font = impl_->font;
    const float fontLine = font->FontSize;
    // Split into lines of code points, measuring each.
    struct Line {
        std::vector<unsigned> chars;
        float width = 0;
    };
    // Starts with one line, and each '\n' adds another, so a trailing '\n' still adds to the
    // height.
    std::vector<Line> lines(1);
    const char* p = text.c_str();
    const char* end = p + text.size();
    while (p < end) {
        unsigned c = 0;
        int n = ImTextCharFromUtf8(&c, p, end);
        if (n <= 0) break;
        p += n;
        if (c == '\n') {
            lines.emplace_back();
            continue;
        }
        if (c == '\r') continue;
        const ImFontGlyph* g = font->FindGlyph(static_cast<ImWchar>(c));
        if (!g) continue;
        lines.back().chars.push_back(c);
        lines.back().width += g->AdvanceX;
    }
    float w = 0;
    for (const auto& l : lines) w = std::max(w, l.width);
    float h = fontLine * static_cast<float>(lines.size());
    int a = static_cast<int>(anchor);
    // The anchor's value is read as row * 3 + column: 5 gives fx = 1 and fy = 0.5, the right edge
    // at half height.
    float fx = (a % 3) * 0.5f, fy = 1.0f - (a / 3) * 0.5f;
    float s = lineHeight / fontLine;
    for (size_t i = 0; i < lines.size(); ++i) {
        // With fx = 0.5, a block 100 wide and a line of 60, x starts at 20; taking off fx * w = 50
        // makes the line run from -30 to 30.
        float x = fx * (w - lines[i].width);  // each line aligned like the anchor
        float top = h - fontLine * static_cast<float>(i);
        for (unsigned c : lines[i].chars) {
            const ImFontGlyph* g = font->FindGlyph(static_cast<ImWchar>(c));
            if (g->Visible) {
                GlyphQuad q;
                q.x0 = (x + g->X0 - fx * w) * s;
                q.x1 = (x + g->X1 - fx * w) * s;
                // Glyph Y values grow downwards from the line's top, so Y1 gives the lower edge.
                q.y0 = (top - g->Y1 - fy * h) * s;
                q.y1 = (top - g->Y0 - fy * h) * s;
                q.u0 = g->U0;
                q.u1 = g->U1;
                q.v0 = g->V1;  // v0 belongs to the bottom edge (y0)
                q.v1 = g->V0;
                out.push_back(q);
            }
            x += g->AdvanceX;
        }
    }
    return {w * s, h * s};
}

}  // namespace eng

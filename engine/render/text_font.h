#pragma once
// The font of 3D text: an alpha atlas baked once (no GL needed) and the
// layout of a text into glyph quads. Used by the renderer; public so the
// layout can be checked without a window. Once baked it keeps the glyphs
// (not the font file), and the pixels only until the renderer has made its
// texture from them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/anchor.h"
#include "engine/core/math.h"

namespace eng {

struct GlyphQuad {
    float x0, y0, x1, y1;  // local units, y up
    float u0, v0, u1, v1;  // atlas
};

class TextFont {
public:
    // The process-wide font, baked on first use.
    static TextFont& get();

    bool ready() const { return ready_; }
    int atlasWidth() const { return width_; }
    int atlasHeight() const { return height_; }
    // One byte (alpha) per texel; baked again when they were released.
    const std::uint8_t* atlasPixels();
    // Gives the pixels back once they are on the GPU; layout() is unaffected.
    void releaseAtlasPixels();

    // Quads of `text` (lines split at '\n') for a line height of `lineHeight`,
    // placed so that the anchor lies at the origin. Returns the text's size.
    Vec2 layout(const std::string& text, float lineHeight, Anchor anchor, std::vector<GlyphQuad>& out) const;

    ~TextFont();

private:
    TextFont();
    void bake();  // the atlas from the font file: glyphs and pixels
    struct Impl;
    std::unique_ptr<Impl> impl_;
    bool ready_ = false;
    int width_ = 0, height_ = 0;
    const std::uint8_t* pixels_ = nullptr;  // null once released
    bool warnedBuiltIn_ = false;
};

}  // namespace eng

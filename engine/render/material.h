#pragma once
// How a surface is shaded. Colours are in the usual (sRGB) sense: the
// renderer lights in linear space and writes gamma-corrected pixels, so an
// unlit surface shows exactly its colour.
#include "engine/core/math.h"
#include "engine/res/resources.h"

namespace eng {

class Params;

struct Material {
    Color color = Color::white();  // multiplied with the texture and vertex colours
    TextureRef texture;            // optional
    Color emissive{0, 0, 0, 1};    // added after lighting
    bool unlit = false;            // colour as is, no lighting or shadows
    bool transparent = false;      // alpha-blended, drawn after opaque surfaces
    bool doubleSided = false;      // no back-face culling
    float specular = 0.25f;        // strength of the highlight (0 = matte)
    float shininess = 32.0f;

    // Scene values: "color", "texture" (resource path), "emissive", "unlit",
    // "transparent", "doubleSided", "specular", "shininess".
    void configure(const Params& values);
    bool blends() const { return transparent || color.a < 0.999f; }
};

}  // namespace eng

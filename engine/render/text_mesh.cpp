#include "engine/render/text_mesh.h"

#include "engine/core/params.h"

namespace eng {

TextAnchor textAnchorFromName(const std::string& n, TextAnchor fallback) {
    static const char* names[] = {"upperLeft",  "upperCenter",  "upperRight",  "middleLeft", "middleCenter",
                                  "middleRight", "lowerLeft", "lowerCenter", "lowerRight"};
    for (int i = 0; i < 9; ++i)
        if (n == names[i]) return static_cast<TextAnchor>(i);
    return fallback;
}

void TextMesh::configure(const Params& v) {
    text = v.getString("text", text);
    characterSize = v.getFloat("characterSize", characterSize);
    color = v.getColor("color", color);
    anchor = textAnchorFromName(v.getString("anchor"), anchor);
    layer = v.getInt("layer", layer);
}


}  // namespace eng

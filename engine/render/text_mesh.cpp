#include "engine/render/text_mesh.h"

#include "engine/core/field_table.h"
#include "engine/core/params.h"

namespace eng {

TextAnchor textAnchorFromName(const std::string& n, TextAnchor fallback) {
    static const char* names[] = {"upperLeft",   "upperCenter", "upperRight",  "middleLeft", "middleCenter",
                                  "middleRight", "lowerLeft",   "lowerCenter", "lowerRight"};
    for (int i = 0; i < 9; ++i)
        if (n == names[i]) return static_cast<TextAnchor>(i);
    return fallback;
}

void TextMesh::configure(const Params& v) {
    // clang-format off
    static const FieldTable<TextMesh> table = FieldTable<TextMesh>()
        .param("text", &TextMesh::text)
        .param("characterSize", &TextMesh::characterSize)
        .param("color", &TextMesh::color)
        .param("layer", &TextMesh::layer);
    // clang-format on
    table.configure(*this, v);
    anchor = textAnchorFromName(v.getString("anchor"), anchor);
}

}  // namespace eng

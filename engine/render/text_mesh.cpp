/*
 * Fills a TextMesh from scene values, through one static field table and a separate step for the
 * anchor.
 */
#include "engine/render/text_mesh.h"

#include "engine/core/field_table.h"
#include "engine/core/params.h"

namespace eng {

void TextMesh::configure(const Params& v) {
    // clang-format off
    static const FieldTable<TextMesh> table = FieldTable<TextMesh>()
        .param("text", &TextMesh::text)
        .param("characterSize", &TextMesh::characterSize)
        .param("color", &TextMesh::color)
        .param("layer", &TextMesh::layer);
    // clang-format on
    table.configure(*this, v);
    // A name that yields no anchor keeps the current one.
    anchor = anchorFromName(v.getString("anchor"), AnchorSpelling::LowerCamel).value_or(anchor);
}

}  // namespace eng

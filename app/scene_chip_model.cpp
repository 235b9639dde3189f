/*
 * Builds a chip as one mesh per colour and hands it to the object's renderer. Body and groove are
 * turned from profiles, the symbol's pieces are laid flat in the dip, and the whole is then
 * stretched in y to suit the flattened object scale. The colours sit in the vertices, so the
 * material settings are the same for all chips. The component reads its colour in awake, so
 * configure has to run before that.
 */
#include "app/scene_chip_model.h"

#include <array>
#include <cmath>

#include "app/scene_board_layout.h"
#include "app/scene_mesh_kit.h"
#include "engine/core/field_table.h"
#include "engine/core/object.h"
#include "engine/core/params.h"
#include "engine/render/mesh_renderer.h"

namespace ludo {
using eng::Vec2;

std::vector<std::vector<Vec2>> colourSymbol(int colour, Vec2 c, float r) {
    std::vector<std::vector<Vec2>> out;
    switch (colour) {
        case 0: {  // circle
            std::vector<Vec2> p;
            for (int i = 0; i < 28; ++i) {
                float a = 2 * eng::kPi * static_cast<float>(i) / 28.0f;
                p.push_back({c.x + 0.8f * r * std::cos(a), c.y + 0.8f * r * std::sin(a)});
            }
            out.push_back(p);
            break;
        }
        case 1: {  // cross: two bars
            float w = 0.3f * r;
            // One bar is whole and the other is two stubs that stop at its edges, so no pieces
            // overlap at the same height. With r = 0.2, w is 0.06 and each stub is 0.14 long.
            out.push_back({{c.x - r, c.y - w}, {c.x + r, c.y - w}, {c.x + r, c.y + w}, {c.x - r, c.y + w}});
            out.push_back({{c.x - w, c.y - r}, {c.x + w, c.y - r}, {c.x + w, c.y - w}, {c.x - w, c.y - w}});
            out.push_back({{c.x - w, c.y + w}, {c.x + w, c.y + w}, {c.x + w, c.y + r}, {c.x - w, c.y + r}});
            break;
        }
        case 2: {  // triangle pointing up the screen (+z)
            std::vector<Vec2> p;
            for (int i = 0; i < 3; ++i) {
                float a = eng::kPi / 2 + 2 * eng::kPi * static_cast<float>(i) / 3.0f;
                p.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
            }
            out.push_back(p);
            break;
        }
        // Also taken by a colour outside 0..3, whereas chipMesh turns such a colour into 0.
        default:  // diamond
            out.push_back({{c.x, c.y - r}, {c.x + r, c.y}, {c.x, c.y + r}, {c.x - r, c.y}});
            break;
    }
    return out;
}

eng::Color symbolColor(int colour) {
    return colour == 2 ? eng::Color{0.16f, 0.12f, 0.05f, 1} : eng::Color{0.97f, 0.97f, 0.97f, 1};
}

namespace {
eng::MeshRef buildChip(int colour) {
    auto m = std::make_shared<eng::MeshData>();
    using meshkit::Paint;
    Paint body{layout::playerColor(colour), {}};
    // Profile in world proportions (diameter 1), bottom to top.
    const float h = layout::kChipHeight / 2;
    const float top = h, dip = h - 0.025f;
    // Runs from the bottom centre outwards, up the side and back in to the dip's centre. lathe
    // takes its normals from this direction; the reverse order would turn the chip inside out.
    std::vector<Vec2> profile = {
        {0.0f, -h},   {0.44f, -h},  {0.5f, -h + 0.05f}, {0.5f, top - 0.06f}, {0.47f, top - 0.01f},
        {0.42f, top}, {0.36f, top}, {0.33f, dip},       {0.0f, dip},
    };
    meshkit::lathe(*m, profile, 40, body);
    // A groove line round the side, a shade darker.
    eng::Color c = layout::playerColor(colour);
    Paint groove{{c.r * 0.7f, c.g * 0.7f, c.b * 0.7f, 1}, {}};
    // Radius 0.502 against the body's 0.5 keeps the line just outside the side, which would
    // otherwise cover it.
    meshkit::lathe(*m, {{0.502f, -0.02f}, {0.502f, 0.02f}}, 40, groove);
    Paint mark{symbolColor(colour), {}};
    for (const auto& piece : colourSymbol(colour, {0, 0}, 0.2f)) meshkit::polygon(*m, piece, dip + 0.004f, mark);
    // Has to come last: it scales only the vertices already in the mesh.
    meshkit::stretchY(*m, 1.0f / layout::kChipHeightScale);
    return m;
}
}  // namespace

eng::MeshRef chipMesh(int colour) {
    static std::array<eng::MeshRef, 4> meshes;
    int c = colour < 0 || colour > 3 ? 0 : colour;
    if (!meshes[static_cast<size_t>(c)]) meshes[static_cast<size_t>(c)] = buildChip(c);
    return meshes[static_cast<size_t>(c)];
}

void ChipModel::configure(const eng::Params& v) {
    // clang-format off
    static const eng::FieldTable<ChipModel> table = eng::FieldTable<ChipModel>()
        .param("colour", &ChipModel::colour);
    // clang-format on
    table.configure(*this, v);
}

void ChipModel::awake() {
    auto* r = gameObject()->getComponent<eng::MeshRenderer>();
    if (!r) r = gameObject()->addComponent<eng::MeshRenderer>();
    r->setMesh(chipMesh(colour));
    r->material().color = eng::Color::white();  // the colours are in the mesh
    r->material().specular = 0.45f;
    r->material().shininess = 40;
}

}  // namespace ludo

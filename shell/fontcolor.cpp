/*
 * Gives the object's mesh material and its text one shared grey at start; each component is looked
 * up separately and skipped when absent.
 */
#include "shell/fontcolor.h"

#include "engine/core/object.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/text_mesh.h"

namespace ludo {

void fontcolor::start() {
    eng::Color grey{kGrey, kGrey, kGrey, 1};
    if (auto* mr = gameObject()->getComponent<eng::MeshRenderer>()) mr->material().color = grey;
    if (auto* text = gameObject()->getComponent<eng::TextMesh>()) text->color = grey;
}

}  // namespace ludo

/*
 * Builds a flat white ring with a dot at height 0 and sets up its renderer unlit and without
 * shadows; white vertices leave the tint to the material's colour, which awake does not touch.
 */
#include "app/scene_markers.h"

#include "app/scene_mesh_kit.h"
#include "engine/core/field_table.h"
#include "engine/core/object.h"
#include "engine/core/params.h"
#include "engine/render/mesh_renderer.h"

namespace ludo {

eng::MeshRef markerMesh(float radius) {
    auto m = std::make_shared<eng::MeshData>();
    meshkit::Paint white{eng::Color::white(), {}};
    // At radius 0.33 the ring spans 0.224 to 0.33 and the dot ends at 0.099.
    meshkit::ring(*m, {0, 0}, 0.0f, radius * 0.68f, radius, 40, white);
    meshkit::disc(*m, {0, 0}, 0.0f, radius * 0.3f, 24, white);
    return m;
}

void MarkerModel::configure(const eng::Params& v) {
    // clang-format off
    static const eng::FieldTable<MarkerModel> table = eng::FieldTable<MarkerModel>()
        .param("radius", &MarkerModel::radius);
    // clang-format on
    table.configure(*this, v);
}

void MarkerModel::awake() {
    auto* r = gameObject()->getComponent<eng::MeshRenderer>();
    if (!r) r = gameObject()->addComponent<eng::MeshRenderer>();
    r->setMesh(markerMesh(radius));
    r->material().unlit = true;
    r->castShadows = false;
    r->receiveShadows = false;
}

}  // namespace ludo

#pragma once
// The path markers "MoveStep1".."MoveStep5" and "MoveStep": a ring with a dot
// in its middle, drawn unlit in the material colour that the match sets to
// the chosen chip's colour, so the squares under it stay readable.
//
// `MarkerModel` ("MarkerModel"; scene value "radius", default 0.33) gives its
// object's MeshRenderer (added when missing) the marker mesh.
#include "engine/core/component.h"
#include "engine/render/mesh.h"

namespace ludo {

eng::MeshRef markerMesh(float radius);

class MarkerModel : public eng::Component {
public:
    float radius = 0.33f;
    void configure(const eng::Params& values) override;
    void awake() override;
};

}  // namespace ludo

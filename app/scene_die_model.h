#pragma once
// The die: a white cube with rounded edges and dark pips, edge 0.7 (the
// rigid body's size). Its faces lie on its local axes so that the match's
// face table, read from the die's local Euler angles, names the face on top:
//     +Z 1, -Y 2, -X 3, +X 4, +Y 5, -Z 6   (opposite faces add up to 7).
//
// `DieModel` ("DieModel") gives its object's MeshRenderer (added when
// missing) the die mesh.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/mesh.h"

namespace ludo {

constexpr float kDieEdge = 0.7f;

// Which local axis carries which face is the match's (faceAxis in
// match/dice_faces.h): the pips are painted to agree with the face table.
// The pips' colour and the body's, as painted into the mesh.
eng::Color diePipColor();
eng::Color dieBodyColor();

eng::MeshRef dieMesh();

class DieModel : public eng::Component {
public:
    void awake() override;
};

}  // namespace ludo

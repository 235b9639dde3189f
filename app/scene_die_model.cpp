/*
 * Builds the die as a rounded cube with flat pip discs laid on its six faces, and gives that mesh
 * to the object's renderer. faceAxis decides where each number goes, so the pips follow the
 * match's face table. The mesh is built on the first request and shared from then on, so a change
 * to it would show on every die.
 */
#include "app/scene_die_model.h"

#include <cmath>
#include <vector>

#include "app/scene_mesh_kit.h"
#include "engine/core/object.h"
#include "engine/render/mesh_renderer.h"
#include "match/dice_faces.h"

namespace ludo {
using eng::Vec2;
using eng::Vec3;

eng::Color diePipColor() { return {0.07f, 0.07f, 0.09f, 1}; }
eng::Color dieBodyColor() { return {0.97f, 0.96f, 0.93f, 1}; }

namespace {
// Pip places on a face, in the face's own (u, v) from -1 to 1.
std::vector<Vec2> pipLayout(int face) {
    switch (face) {
        case 1: return {{0, 0}};
        case 2: return {{-1, -1}, {1, 1}};
        case 3: return {{-1, -1}, {0, 0}, {1, 1}};
        case 4: return {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
        case 5: return {{-1, -1}, {1, -1}, {0, 0}, {-1, 1}, {1, 1}};
        default: return {{-1, -1}, {-1, 0}, {-1, 1}, {1, -1}, {1, 0}, {1, 1}};
    }
}

// A flat pip disc on the face with outward normal n, at (u, v) on it.
void pip(eng::MeshData& m, Vec3 n, Vec3 u, Vec3 v, Vec2 at, float radius) {
    // Lifts the disc 0.0015 off the face (0.3515 from the centre at edge 0.7), so that it does not
    // fight with the body for the same depth. n must have length 1 for this.
    const float h = kDieEdge / 2 + 0.0015f;
    Vec3 c = n * h + u * at.x + v * at.y;
    meshkit::Paint paint{diePipColor(), {}};
    const int seg = 16;
    for (int i = 0; i < seg; ++i) {
        float a0 = 2 * eng::kPi * static_cast<float>(i) / seg, a1 = 2 * eng::kPi * static_cast<float>(i + 1) / seg;
        Vec3 p0 = c + (u * std::cos(a0) + v * std::sin(a0)) * radius;
        Vec3 p1 = c + (u * std::cos(a1) + v * std::sin(a1)) * radius;
        meshkit::triangle(m, c, p0, p1, n, paint);
    }
}

eng::MeshRef build() {
    auto m = std::make_shared<eng::MeshData>();
    meshkit::roundedBox(*m, kDieEdge, 0.075f, {dieBodyColor(), {}});
    // An outer pip reaches 0.19 + 0.062 = 0.252 from the face's middle, inside the flat part,
    // which ends at 0.35 - 0.075 = 0.275. Larger values would leave pips floating over the rounded
    // edge.
    const float spread = 0.19f, radius = 0.062f;
    for (int face = 1; face <= 6; ++face) {
        Vec3 n = faceAxis(face);
        // u must lie in the face: the y axis serves the side faces, but on the top and bottom it
        // is the normal itself, so x takes its place.
        Vec3 u = std::fabs(n.y) > 0.5f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
        Vec3 v = eng::cross(n, u);
        for (Vec2 p : pipLayout(face)) pip(*m, n, u, v, p * spread, radius);
    }
    return m;
}
}  // namespace

eng::MeshRef dieMesh() {
    static eng::MeshRef mesh = build();
    return mesh;
}

void DieModel::awake() {
    auto* r = gameObject()->getComponent<eng::MeshRenderer>();
    if (!r) r = gameObject()->addComponent<eng::MeshRenderer>();
    r->setMesh(dieMesh());
    r->material().color = eng::Color::white();
    r->material().specular = 0.3f;
    r->material().shininess = 48;
}

}  // namespace ludo

#pragma once
// MeshRenderer component: draws a mesh with a material at its object's transform.
//
// The mesh is either a procedural shape (setShape) or one built by code
// (setMesh). `material()` belongs to this renderer alone, so game code may
// recolour one object (material().color = ...) without touching others.
//
// Scene values ("MeshRenderer"): "mesh" ("box", "cylinder", "plane", "disc",
// "sphere", "chip"), "size" [x,y,z], "segments", "layer" (0..31, matched
// against a camera's cullingMask), "castShadows", "receiveShadows", and the
// material values of material.h.
#include "engine/core/component.h"
#include "engine/render/mat4.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace eng {

class MeshRenderer : public Component {
public:
    MeshRenderer() = default;
    explicit MeshRenderer(MeshShape shape, Vec3 size = {1, 1, 1}, int segments = 32) {
        setShape(shape, size, segments);
    }

    void configure(const Params& values) override;

    void setShape(MeshShape shape, Vec3 size = {1, 1, 1}, int segments = 32);
    void setMesh(MeshRef mesh) { mesh_ = std::move(mesh); }
    const MeshRef& mesh() const { return mesh_; }
    Material& material() { return material_; }
    const Material& material() const { return material_; }

    int layer = 0;
    bool castShadows = true;
    bool receiveShadows = true;

    // Axis-aligned box around the mesh in world space (empty mesh: the position).
    Bounds worldBounds() const;
    Mat4 localToWorld() const;

private:
    MeshRef mesh_;
    Material material_;
};

}  // namespace eng

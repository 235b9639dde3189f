/*
 * Fills materials and mesh renderers from scene values and works out a renderer's box in the
 * world. MeshRenderer::configure() passes its own values on to its material, so both are described
 * in one block of the scene. Shapes come from the shared mesh cache, while the material stays with
 * the renderer.
 */
#include "engine/render/mesh_renderer.h"

#include <algorithm>

#include "engine/core/field_table.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/params.h"

namespace eng {

void Material::configure(const Params& v) {
    // clang-format off
    static const FieldTable<Material> table = FieldTable<Material>()
        .param("color", &Material::color)
        .param("emissive", &Material::emissive)
        .param("unlit", &Material::unlit)
        .param("transparent", &Material::transparent)
        .param("doubleSided", &Material::doubleSided)
        .param("specular", &Material::specular)
        .param("shininess", &Material::shininess);
    // clang-format on
    table.configure(*this, v);
    std::string tex = v.getString("texture");
    // The texture is given as a path and has to be loaded, so it is handled outside the table; an
    // empty path keeps the current one.
    if (!tex.empty()) texture = Resources::loadTexture(tex);
}

void MeshRenderer::configure(const Params& v) {
    // clang-format off
    static const FieldTable<MeshRenderer> table = FieldTable<MeshRenderer>()
        .param("layer", &MeshRenderer::layer)
        .param("castShadows", &MeshRenderer::castShadows)
        .param("receiveShadows", &MeshRenderer::receiveShadows);
    // clang-format on
    table.configure(*this, v);
    material_.configure(v);
    std::string shape = v.getString("mesh");
    // "size" and "segments" are read only together with a known "mesh"; an unknown name logs a
    // warning and leaves the current mesh in place.
    if (!shape.empty()) {
        MeshShape s = meshShapeFromName(shape);
        if (s == MeshShape::None) Log::warning("MeshRenderer: unknown mesh shape \"" + shape + "\"");
        else setShape(s, v.getVec3("size", {1, 1, 1}), v.getInt("segments", 32));
    }
}

void MeshRenderer::setShape(MeshShape shape, Vec3 size, int segments) { mesh_ = Meshes::shared(shape, size, segments); }

Mat4 MeshRenderer::localToWorld() const { return worldMatrix(transform()); }

// Transforms the eight corners of the local box and encloses them. The result can be larger than
// the mesh: a unit cube turned 45 degrees about Y gives a box about 1.41 wide.
Bounds MeshRenderer::worldBounds() const {
    Mat4 w = localToWorld();
    Bounds local = mesh_ ? mesh_->bounds() : Bounds{};
    Bounds out;
    bool first = true;
    for (int i = 0; i < 8; ++i) {
        // The bits of i choose min or max per axis: i = 5 takes max x, min y, max z.
        Vec3 c{(i & 1) ? local.max.x : local.min.x, (i & 2) ? local.max.y : local.min.y,
               (i & 4) ? local.max.z : local.min.z};
        Vec3 p = w.transformPoint(c);
        if (first) {
            out.min = out.max = p;
            first = false;
        } else {
            out.min = {std::min(out.min.x, p.x), std::min(out.min.y, p.y), std::min(out.min.z, p.z)};
            out.max = {std::max(out.max.x, p.x), std::max(out.max.y, p.y), std::max(out.max.z, p.z)};
        }
    }
    return out;
}

}  // namespace eng

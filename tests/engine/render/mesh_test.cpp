/*
 * Checks the geometry of triangle meshes, both the ready-made shapes and one built by hand. A
 * table of shapes goes through the same loop, which compares size, winding, normals and enclosed
 * volume with the ideal values. The hand-built quad then gets computed normals and is appended
 * twice to a second mesh, to show how indices, offsets and colours are carried over.
 */
#include <gtest/gtest.h>

#include "engine/render/mesh.h"

using namespace eng;

namespace {

enum class Kind { Convex, Solid, Flat };  // Solid: closed but with a dip (the chip's top)

struct ShapeCase {
    const char* name;
    MeshShape shape;
    Vec3 size;
    Kind kind;
    float volume;  // of the ideal shape; 0 for flat ones
};

}  // namespace

TEST(Meshes, ProceduralShapesFaceOutwardWithMatchingNormalsAndSize) {
    const ShapeCase cases[] = {
        {"box", MeshShape::Box, {2, 0.5f, 1}, Kind::Convex, 1.0f},
        {"cylinder", MeshShape::Cylinder, {1, 2, 1}, Kind::Convex, kPi * 0.25f * 2},
        {"sphere", MeshShape::Sphere, {1, 1, 1}, Kind::Convex, kPi / 6},
        {"chip", MeshShape::Chip, {1, 0.3f, 1}, Kind::Solid, kPi * 0.25f * 0.3f},
        {"plane", MeshShape::Plane, {3, 0, 2}, Kind::Flat, 0},
        {"disc", MeshShape::Disc, {1, 0, 1}, Kind::Flat, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MeshRef m = Meshes::shared(c.shape, c.size, 24);
        ASSERT_TRUE(m);
        ASSERT_GT(m->triangleCount(), 0u);
        ASSERT_EQ(m->normals.size(), m->vertices.size());
        Bounds b = m->bounds();
        EXPECT_NEAR(b.max.x - b.min.x, c.size.x, 1e-4);
        EXPECT_NEAR(b.max.y - b.min.y, c.size.y, 1e-4);
        EXPECT_NEAR(b.max.z - b.min.z, c.size.z, 1e-4);
        int wrong = 0, badNormals = 0;
        double volume = 0;
        for (size_t i = 0; i < m->indices.size(); i += 3) {
            Vec3 a = m->vertices[m->indices[i]], bb = m->vertices[m->indices[i + 1]],
                 cc = m->vertices[m->indices[i + 2]];
            Vec3 face = cross(bb - a, cc - a);  // the front side (clockwise seen from it)
            Vec3 centroid = (a + bb + cc) / 3.0f;
            // Outward winding makes the signed volume positive.
            volume += dot(a, cross(bb, cc)) / 6.0;
            // A convex shape around the origin has each face pointing the same way as its
            // centroid. The chip's dip breaks that rule, so its winding is judged by the volume
            // and normals.
            if (c.kind == Kind::Convex && dot(face, centroid) <= 0) ++wrong;
            if (c.kind == Kind::Flat && face.y <= 0) ++wrong;
            for (int k = 0; k < 3; ++k) {
                Vec3 n = m->normals[m->indices[i + k]];
                // Normals need unit length but only the same side as the face, since smooth
                // shading tilts them away from it.
                if (std::fabs(n.length() - 1) > 1e-3f || dot(n, face) <= 0) ++badNormals;
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(badNormals, 0);
        if (c.kind != Kind::Flat) {
            // The box, with an ideal volume of 1, has to land between 0.9 and 1.0001.
            EXPECT_GT(volume, c.volume * 0.9);  // a little less: polygons inside the round shapes
            EXPECT_LE(volume, c.volume * 1.0001);
        }
    }
    EXPECT_EQ(Meshes::shared(MeshShape::Box, {1, 1, 1}, 32), Meshes::shared(MeshShape::Box, {1, 1, 1}, 32));
    EXPECT_EQ(meshShapeFromName("chip"), MeshShape::Chip);
    EXPECT_EQ(meshShapeFromName("teapot"), MeshShape::None);
}

TEST(Meshes, CodeBuiltMeshNormalsAppendAndRevision) {
    // One clockwise quad seen from above: its front faces +Y.
    MeshData quad;
    quad.vertices = {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}};
    // For the first triangle the edges (0,0,1) and (1,0,1) have the cross product (0,1,0), which
    // is up.
    quad.indices = {0, 1, 2, 0, 2, 3};
    auto before = quad.revision;
    quad.computeNormals();
    EXPECT_GT(quad.revision, before);
    for (const auto& n : quad.normals) {
        EXPECT_NEAR(n.y, 1, 1e-6);
    }

    MeshData model;
    model.append(quad);
    // Painted between the two appends: vertices 0 to 3 must come out white, 4 to 7 red.
    quad.paint({1, 0, 0, 1});
    model.append(quad, {5, 0, 0});
    ASSERT_EQ(model.vertices.size(), 8u);
    ASSERT_EQ(model.indices.size(), 12u);
    // Entry 6 is the second quad's first index, 0, moved up by the four vertices already there.
    EXPECT_EQ(model.indices[6], 4u);  // the second part's indices follow its own vertices
    EXPECT_FLOAT_EQ(model.vertices[4].x, 5);
    EXPECT_EQ(model.colors[0], Color::white());
    EXPECT_EQ(model.colors[4], (Color{1, 0, 0, 1}));
    EXPECT_FLOAT_EQ(model.bounds().max.x, 6);
}

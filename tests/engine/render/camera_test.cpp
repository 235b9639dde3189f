/*
 * Checks how a camera maps between world points, screen pixels and rays, and that its GL matrices
 * give the same pixels. Further tests cover the viewport rectangle, the choice and order of
 * cameras, loading from scene text and a renderer without GL. The expected pixels rest on the 270
 * by 480 size given to the fixture, with row 0 at the top. Cameras live on objects of the current
 * scene, so those a test has made can affect the main camera and the draw order until they are
 * destroyed or switched off.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/application.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "tests/support/headless_engine.h"

using namespace eng;

namespace {

class CameraTest : public ludotest::HeadlessEngineTest {
protected:
    CameraTest() : HeadlessEngineTest({270, 480}, 1.0 / 60.0) {}
    // The camera belongs to the new scene object, so the returned pointer must not be used once
    // that object is destroyed.
    Camera* makeCamera(const char* name, Vec3 pos, Vec3 euler) {
        GameObject* o = Scene::current().create(name);
        o->transform().setLocalPosition(pos);
        o->transform().setLocalEulerAngles(euler);
        return o->addComponent<Camera>();
    }
};

void expectNear(Vec3 a, Vec3 b, float tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// Distance from a point to the line of a ray.
float offRay(const Ray& r, Vec3 p) {
    Vec3 d = p - r.origin;
    // Taking away the part of d along the ray leaves the perpendicular part. This needs a
    // direction of length 1: with direction (0, 0, 1) and d = (3, 4, 5), (3, 4, 0) is left and the
    // distance is 5.
    return (d - r.direction * dot(d, r.direction)).length();
}

}  // namespace

TEST_F(CameraTest, PointStraightAheadIsAtTheScreenCentre) {
    Camera* cam = makeCamera("cam", {0, 0, 0}, {0, 0, 0});
    Vec3 s = cam->worldToScreenPoint({0, 0, 5});
    // The centre is half the size, 270 / 2 and 480 / 2. The z of a screen point is the depth in
    // world units, here 5, not a value scaled to 0..1.
    EXPECT_NEAR(s.x, 135, 1e-3);
    EXPECT_NEAR(s.y, 240, 1e-3);
    EXPECT_NEAR(s.z, 5, 1e-4);
    // Left-handed, y up: +X is to the right, +Y up (smaller pixel row), behind is negative depth.
    EXPECT_GT(cam->worldToScreenPoint({1, 0, 5}).x, 135);
    EXPECT_LT(cam->worldToScreenPoint({0, 1, 5}).y, 240);
    EXPECT_LT(cam->worldToScreenPoint({0, 0, -5}).z, 0);
}

TEST_F(CameraTest, ProjectionAndRayAreInverse) {
    struct Pose {
        Vec3 pos, euler;
        bool ortho;
        float fov;
    };
    const Pose poses[] = {
        {{0, 0, 0}, {0, 0, 0}, false, 60},
        {{0, 9, -6}, {55, 0, 0}, false, 60},  // a board camera looking down at an angle
        {{3, 12, 2}, {90, 0, 0}, false, 40},  // straight down
        {{-2, 1, 4}, {10, 200, 15}, false, 75},
        {{1, 5, 1}, {90, 30, 0}, true, 60},  // orthographic
    };
    const Vec2 pixels[] = {{135, 240}, {0, 0}, {269, 479}, {20, 400}, {250, 30}};
    for (const auto& pose : poses) {
        Camera* cam = makeCamera("cam", pose.pos, pose.euler);
        cam->orthographic = pose.ortho;
        cam->fieldOfView = pose.fov;
        for (Vec2 px : pixels) {
            Ray r = cam->screenPointToRay(px);
            EXPECT_NEAR(r.direction.length(), 1, 1e-4);
            for (float d : {0.5f, 3.0f, 20.0f}) {
                // Points at different distances along one ray must all land on the pixel it was
                // cast from, for the orthographic pose too.
                Vec3 s = cam->worldToScreenPoint(r.at(d));
                EXPECT_NEAR(s.x, px.x, 0.05) << "pose " << pose.pos.x << "," << pose.pos.y << " d " << d;
                EXPECT_NEAR(s.y, px.y, 0.05);
            }
        }
        // Projected, then cast: the ray passes through the point.
        for (Vec3 p : {Vec3{0, 0, 5}, Vec3{1.5f, 0.2f, 2}, Vec3{4, 0, 4}}) {
            Vec3 s = cam->worldToScreenPoint(p);
            // The depth in s.z is negative behind the camera, so this leaves out points there as
            // well as those up to the near plane.
            if (s.z <= cam->nearClip) continue;
            EXPECT_LT(offRay(cam->screenPointToRay({s.x, s.y}), p), 1e-3f);
        }
        // Removed at once so that cameras of earlier poses do not pile up in the scene; cam is not
        // valid after this.
        Scene::current().destroyImmediate(cam->gameObject());
    }
}

TEST_F(CameraTest, GlMatricesAgreeWithPicking) {
    // What the GPU draws at a pixel must be what a touch at that pixel hits.
    Camera* cam = makeCamera("cam", {2, 8, -5}, {50, 20, 0});
    for (Vec3 p : {Vec3{0, 0, 0}, Vec3{3, 0.5f, 2}, Vec3{-1, 0, 4}}) {
        Mat4 vp = cam->viewProjectionGL();
        // The matrix is stored column by column: m[0], m[4] and m[8] scale x, y and z for the
        // first row, and m[12] is its translation, since the point has an implied fourth
        // coordinate of 1.
        float x = vp.m[0] * p.x + vp.m[4] * p.y + vp.m[8] * p.z + vp.m[12];
        float y = vp.m[1] * p.x + vp.m[5] * p.y + vp.m[9] * p.z + vp.m[13];
        float w = vp.m[3] * p.x + vp.m[7] * p.y + vp.m[11] * p.z + vp.m[15];
        ASSERT_GT(w, 0);
        // Dividing by w gives -1..1, which is moved to 0..1 and scaled to pixels. GL's y points up
        // while pixel rows count down, hence the 1 - ...: y / w = 1 gives row 0 and y / w = -1
        // gives row 480.
        Vec2 glPixel{(x / w * 0.5f + 0.5f) * 270, (1 - (y / w * 0.5f + 0.5f)) * 480};
        Vec3 s = cam->worldToScreenPoint(p);
        EXPECT_NEAR(glPixel.x, s.x, 0.01);
        EXPECT_NEAR(glPixel.y, s.y, 0.01);
        EXPECT_NEAR(w, s.z, 1e-3);  // GL's w is the depth along the view axis
    }
}

TEST_F(CameraTest, ViewportRectPlacesASecondCamera) {
    makeCamera("main", {0, 0, 0}, {0, 0, 0});
    Camera* pip = makeCamera("pip", {0, 0, 0}, {0, 0, 0});
    pip->rect = {0.5f, 0.0f, 0.5f, 0.25f};  // top-right quarter width, quarter height
    Rect r = pip->pixelRect();
    // The rect is in fractions of the screen, measured from the top left: 0.5 * 270 = 135 for both
    // x and width, and 0.25 * 480 = 120 for the height.
    EXPECT_EQ(r, (Rect{135, 0, 135, 120}));
    // The aspect follows the viewport, 1.125 here, not the whole screen, which would give 0.5625.
    EXPECT_NEAR(pip->aspect(), 135.0f / 120.0f, 1e-5);
    Vec3 s = pip->worldToScreenPoint({0, 0, 5});
    // Screen points stay in whole-screen pixels, so the viewport's own x of 135 is added to half
    // its width.
    EXPECT_NEAR(s.x, 135 + 67.5, 1e-3);
    EXPECT_NEAR(s.y, 60, 1e-3);
    EXPECT_TRUE(pip->pixelInViewport({200, 50}));
    EXPECT_FALSE(pip->pixelInViewport({200, 300}));
    // A rect reaching past the screen is cut at its edge.
    pip->rect = {0.8f, 0.9f, 0.5f, 0.5f};
    Rect cut = pip->pixelRect();
    // The left edge is 0.8 * 270 = 216; a width of 0.5 would reach 351, so only 270 - 216 = 54
    // remains. In the same way the top is 432 and the height 480 - 432 = 48.
    EXPECT_NEAR(cut.x, 216, 1e-3);
    EXPECT_NEAR(cut.y, 432, 1e-3);
    EXPECT_NEAR(cut.width, 54, 1e-3);
    EXPECT_NEAR(cut.height, 48, 1e-3);
}

TEST_F(CameraTest, MainAndDrawOrderFollowTagsFlagsAndDepth) {
    Camera* a = makeCamera("a", {}, {});
    Camera* b = makeCamera("b", {}, {});
    Camera* c = makeCamera("c", {}, {});
    a->depth = 2;
    b->depth = -1;
    c->depth = 0;
    EXPECT_EQ(Camera::main(), a);  // nothing tagged: the first
    c->isMain = true;
    EXPECT_EQ(Camera::main(), c);
    // Lower depth comes first, so the order is -1, 0, 2, whatever the order of creation or the
    // main flag.
    auto order = Camera::allInDrawOrder();
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], b);
    EXPECT_EQ(order[1], c);
    EXPECT_EQ(order[2], a);
    // Switched off, by component or by object, a camera neither draws nor is main.
    c->setEnabled(false);
    b->gameObject()->setActive(false);
    // The flagged camera c is disabled, so the choice falls back to the one still active.
    EXPECT_EQ(Camera::main(), a);
    EXPECT_EQ(Camera::allInDrawOrder(), std::vector<Camera*>{a});
}

TEST_F(CameraTest, ConfiguredFromSceneData) {
    // Registered before loading, since the scene text names its component by the type string
    // "Camera".
    registerRenderComponents();
    ASSERT_TRUE(Scene::current().loadText(R"({"objects": [
        {"name": "diceCamera", "position": [0, 3, 0], "rotation": [90, 0, 0],
         "values": {"tag": "MainCamera"},
         "components": [{"type": "Camera", "values": {"fieldOfView": 30, "near": 0.1, "far": 50,
            "clear": "depth", "depth": 3, "rect": [0.6, 0.05, 0.35, 0.2], "cullingMask": 5,
            "backgroundColor": [0.1, 0.2, 0.3, 1]}}]}]})"));
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->gameObject()->name(), "diceCamera");
    EXPECT_FLOAT_EQ(cam->fieldOfView, 30);
    EXPECT_FLOAT_EQ(cam->nearClip, 0.1f);
    EXPECT_EQ(cam->clear, ClearMode::DepthOnly);
    EXPECT_FLOAT_EQ(cam->depth, 3);
    EXPECT_EQ(cam->rect, (Rect{0.6f, 0.05f, 0.35f, 0.2f}));
    // A mask of 5 is binary 101, so bits 0 and 2 are set and layer 1 is left out.
    EXPECT_TRUE(cam->drawsLayer(0));
    EXPECT_FALSE(cam->drawsLayer(1));
    EXPECT_TRUE(cam->drawsLayer(2));
    EXPECT_EQ(cam->backgroundColor, (Color{0.1f, 0.2f, 0.3f, 1}));
    // Looking straight down: the forward axis is -Y.
    expectNear(cam->transform().forward(), {0, -1, 0}, 1e-5f);
}

TEST_F(CameraTest, RendererStaysIdleWithoutAGlContext) {
    Renderer renderer;
    Application::get().addSystem(&renderer);
    makeCamera("cam", {}, {});
    Application::get().runFrames(3);
    EXPECT_FALSE(renderer.glReady());
    // The scene does hold an active camera, so the count of 0 comes from the renderer not drawing,
    // not from an empty scene.
    EXPECT_EQ(renderer.lastFrameStats().cameras, 0);
    // The application was given the address of a local object, so it must be removed before the
    // test returns and the renderer is destroyed.
    Application::get().removeSystem(&renderer);
}

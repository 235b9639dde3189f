// Draws a small scene into a real GL window (SDL's offscreen driver, no X
// server needed) and checks the pixels of a screenshot. Skipped when no GL
// context can be made.
#include <gtest/gtest.h>

#include <imgui/imgui.h>
#include <stb/stb_image.h>
#include <cstdlib>
#include <filesystem>

#include "engine/core/application.h"
#include "engine/core/scene.h"
#include "engine/desktop/desktop_backend.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "engine/render/text_mesh.h"
#include "engine/res/resources.h"

using namespace eng;

namespace {

struct Pixel {
    int r, g, b;
    int luminance() const { return r + g + b; }
};

class RenderWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        Application::get().resetRun();
        WindowOptions o;
        o.width = 270;
        o.height = 480;
        o.maxFps = 0;
        o.hidden = true;
        std::string error;
        if (!desktop.open(o, &error)) GTEST_SKIP() << "no GL window here: " << error;
        Application::get().setBackend(&desktop);
        Application::get().addSystem(&renderer);
        // Holding still is measured on a clock the tests step: no sleeping.
        renderer.realClock = [this] { return clockSeconds; };
    }
    void TearDown() override {
        Application::get().removeSystem(&renderer);
        Application::get().resetRun();
        renderer.shutdown();
        Application::get().setBackend(nullptr);
        desktop.close();
    }

    double clockSeconds = 0;  // the renderer's real clock

    // Runs a frame and reads it back through a screenshot file.
    void frame() {
        Application::get().runFrame();
        path = (std::filesystem::temp_directory_path() / ("ludo_render_" + std::to_string(getpid()) + ".png")).string();
        std::string error;
        ASSERT_TRUE(desktop.screenshot(path, error)) << error;
        int n = 0;
        stbi_uc* px = stbi_load(path.c_str(), &w, &h, &n, 3);
        ASSERT_NE(px, nullptr);
        pixels.assign(px, px + w * h * 3);
        stbi_image_free(px);
        std::filesystem::remove(path);
    }
    Pixel at(int x, int y) const {
        size_t i = (static_cast<size_t>(y) * w + x) * 3;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    Pixel atWorld(Camera* cam, Vec3 p) const {
        Vec3 s = cam->worldToScreenPoint(p);
        return at(static_cast<int>(s.x), static_cast<int>(s.y));
    }

    // An ImGui context with its font atlas built and `gui` (which stands in
    // for the GUI module: it owns the frame and builds the draw data) running.
    void startGui(EngineSystem& gui) {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = {270, 480};
        unsigned char* atlas = nullptr;
        int aw = 0, ah = 0;
        io.Fonts->GetTexDataAsRGBA32(&atlas, &aw, &ah);
        Application::get().addSystem(&gui);
    }
    void stopGui(EngineSystem& gui) {
        Application::get().removeSystem(&gui);
        desktop.close();  // shuts the ImGui backends down while their context exists
        ImGui::DestroyContext();
    }

    // The largest difference of any channel between the last frame and `other`.
    int worstDifference(const std::vector<unsigned char>& other) const {
        int worst = 0;
        for (size_t i = 0; i < pixels.size(); ++i) worst = std::max(worst, std::abs(pixels[i] - other[i]));
        return worst;
    }
    // The last (partial) frame's picture, then a whole redraw of the same scene.
    std::vector<unsigned char> redrawWhole() {
        std::vector<unsigned char> shown = pixels;
        Application::get().requestRedraw();
        frame();
        return shown;
    }

    GameObject* object(const char* name, Vec3 pos, Vec3 euler = {}) {
        GameObject* o = Scene::current().create(name);
        o->transform().setLocalPosition(pos);
        o->transform().setLocalEulerAngles(euler);
        return o;
    }

    // The test scene: a camera looking down at 45 degrees on a red box
    // standing on a grey plane, lit from the upper left, its shadow to the right.
    Camera* buildScene() {
        Camera* cam = object("Main Camera", {0, 5, -5}, {45, 0, 0})->addComponent<Camera>();
        cam->backgroundColor = {0.2f, 0.4f, 0.8f, 1};
        cam->isMain = true;
        box = object("box", {0, 0, 0})->addComponent<MeshRenderer>(MeshShape::Box, Vec3{1, 1, 1});
        box->material().color = {1, 0, 0, 1};
        auto* plane = object("Floor", {0, -0.5f, 0})->addComponent<MeshRenderer>(MeshShape::Plane, Vec3{6, 0, 6});
        plane->material().color = {0.6f, 0.6f, 0.6f, 1};
        plane->castShadows = false;
        auto* marker = object("MoveStep", {-1.5f, -0.45f, 1.5f})
                           ->addComponent<MeshRenderer>(MeshShape::Box, Vec3{0.5f, 0.1f, 0.5f});
        marker->material().color = {0, 1, 0, 1};
        marker->material().unlit = true;
        Light* sun = object("Sun", {}, {60, 90, 0})->addComponent<Light>();  // down and towards +X
        sun->shadowStrength = 0.7f;
        return cam;
    }

    DesktopBackend desktop;
    Renderer renderer;
    MeshRenderer* box = nullptr;
    std::string path;
    int w = 0, h = 0;
    std::vector<unsigned char> pixels;
};

}  // namespace

TEST_F(RenderWindowTest, ScreenshotShowsTheSceneWhereTheCameraProjectsIt) {
    Camera* cam = buildScene();
    frame();
    ASSERT_EQ(w, 270);
    ASSERT_EQ(h, 480);
    ASSERT_TRUE(renderer.glReady());

    // The box is at the screen centre (the camera looks at it): red, its front
    // face turned away from the light but lit by the ambient.
    Pixel c = at(135, 240);
    EXPECT_GT(c.r, 80);
    EXPECT_LT(c.g, 40);
    EXPECT_LT(c.b, 40);
    // The top corner shows the camera's clear colour, exactly.
    Pixel corner = at(2, 2);
    EXPECT_NEAR(corner.r, 51, 2);
    EXPECT_NEAR(corner.g, 102, 2);
    EXPECT_NEAR(corner.b, 204, 2);
    // An unlit surface shows its colour unchanged, where the camera maths says it is.
    Pixel m = atWorld(cam, {-1.5f, -0.4f, 1.5f});
    EXPECT_LE(m.r, 2);
    EXPECT_GE(m.g, 253);
    EXPECT_LE(m.b, 2);
    // The plane is grey; beside the box, on the side the light goes, it lies in shadow.
    Pixel lit = atWorld(cam, {-0.9f, -0.5f, 0});
    Pixel shade = atWorld(cam, {0.8f, -0.5f, 0});
    EXPECT_NEAR(lit.r, lit.g, 6);
    EXPECT_NEAR(lit.g, lit.b, 12);
    EXPECT_GT(lit.luminance(), 200);
    EXPECT_LT(shade.luminance(), lit.luminance() * 8 / 10);
    EXPECT_TRUE(renderer.lastFrameStats().shadowPass);

    // Recolouring from code shows in the next frame.
    box->material().color = {0, 0, 1, 1};
    frame();
    Pixel blue = at(135, 240);
    EXPECT_GT(blue.b, 80);
    EXPECT_LT(blue.r, 40);
}

TEST_F(RenderWindowTest, CamerasDrawInDepthOrderInTheirViewportsAndStopWhenSwitchedOff) {
    Camera* cam = buildScene();
    // A picture-in-picture camera in the top-right corner that draws only its background.
    Camera* pip = object("diceCamera", {0, 3, 0}, {90, 0, 0})->addComponent<Camera>();
    pip->rect = {0.7f, 0.0f, 0.3f, 0.2f};
    pip->depth = 1;
    pip->cullingMask = 0;
    pip->backgroundColor = {1, 1, 0, 1};
    frame();
    Pixel inPip = at(250, 40);
    EXPECT_GE(inPip.r, 253);
    EXPECT_GE(inPip.g, 253);
    EXPECT_LE(inPip.b, 2);
    Pixel belowPip = at(250, 120);  // below its rect: the main camera's picture
    EXPECT_NEAR(belowPip.b, 204, 2);

    // A lower depth draws first: the corner camera is now covered by the main one.
    pip->depth = -1;
    frame();
    EXPECT_NEAR(at(250, 40).b, 204, 2);

    // With the main camera's object switched off only the corner camera draws;
    // the rest of the screen is the renderer's clear colour (black).
    pip->depth = 1;
    cam->gameObject()->setActive(false);
    frame();
    EXPECT_GE(at(250, 40).r, 253);
    Pixel off = at(135, 240);
    EXPECT_LE(off.luminance(), 3);
}

TEST_F(RenderWindowTest, TextMeshDrawsReadableGlyphs) {
    Camera* cam = object("cam", {0, 0, -5})->addComponent<Camera>();
    cam->backgroundColor = {0, 0, 0, 1};
    TextMesh* t = object("ChipsInGoal0", {0, 0, 0})->addComponent<TextMesh>();
    t->text = "88";
    t->characterSize = 2.0f;
    t->color = {1, 1, 1, 1};
    frame();
    auto brightInBox = [&](float halfW, float halfH) {
        Vec3 a = cam->worldToScreenPoint({-halfW, halfH, 0}), b = cam->worldToScreenPoint({halfW, -halfH, 0});
        int n = 0;
        for (int y = static_cast<int>(a.y); y < static_cast<int>(b.y); ++y)
            for (int x = static_cast<int>(a.x); x < static_cast<int>(b.x); ++x)
                if (at(x, y).luminance() > 600) ++n;
        return n;
    };
    int inside = brightInBox(1.3f, 1.0f);
    EXPECT_GT(inside, 200);
    // Nothing outside the text's box.
    int all = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (at(x, y).luminance() > 600) ++all;
    EXPECT_EQ(all, inside);

    t->text = "";
    frame();
    EXPECT_EQ(brightInBox(1.3f, 1.0f), 0);
}

TEST_F(RenderWindowTest, GuiDrawDataIsDrawnOverTheScene) {
    buildScene();
    struct Gui : EngineSystem {
        void guiBegin() override {
            ImGui::NewFrame();
            ImGui::GetForegroundDrawList()->AddRectFilled({0, 0}, {50, 50}, IM_COL32(255, 0, 255, 255));
        }
        void guiEnd() override { ImGui::Render(); }
    } gui;
    startGui(gui);
    frame();
    frame();  // the ImGui backends are set up on the first frame the context exists
    Pixel g = at(25, 25);
    EXPECT_GE(g.r, 253);
    EXPECT_LE(g.g, 2);
    EXPECT_GE(g.b, 253);
    EXPECT_GT(at(135, 240).r, 80);                    // the scene is still there around it
    EXPECT_NE(ImGui::GetIO().Fonts->TexID, nullptr);  // the font atlas went to the GPU
    stopGui(gui);
}

// Render on demand: a frame that would draw the same picture draws nothing
// and swaps nothing, and the window (and a screenshot) keeps the last one;
// any change, or a redraw request, draws again.
TEST_F(RenderWindowTest, AnUnchangedPictureIsNotDrawnAgain) {
    buildScene();
    frame();
    EXPECT_FALSE(renderer.lastFrameStats().unchanged);
    std::vector<unsigned char> first = pixels;
    frame();
    EXPECT_TRUE(renderer.lastFrameStats().unchanged);
    EXPECT_TRUE(Application::get().frameUnchanged());
    EXPECT_EQ(pixels, first) << "the screenshot shows the last picture";

    box->material().color = {0, 0, 1, 1};
    frame();
    EXPECT_FALSE(renderer.lastFrameStats().unchanged);
    EXPECT_GT(at(135, 240).b, 80);
    EXPECT_LT(at(135, 240).r, 40);
    frame();
    EXPECT_TRUE(renderer.lastFrameStats().unchanged);
    Application::get().requestRedraw();  // as when the window is uncovered
    frame();
    EXPECT_FALSE(renderer.lastFrameStats().unchanged);
}

// The static layer gives the same picture as drawing everything; a mesh
// that starts to move is drawn over the layer (which is not drawn again
// while it moves) and casts its shadow again once it holds still.
TEST_F(RenderWindowTest, TheStaticLayerLooksLikeTheWholeScene) {
    Camera* cam = buildScene();
    renderer.settleSeconds = 0.2;
    auto settle = [&] {
        clockSeconds += 0.3;
        frame();
    };
    renderer.staticLayers = false;
    frame();
    std::vector<unsigned char> whole = pixels;
    renderer.staticLayers = true;
    Application::get().requestRedraw();
    settle();
    EXPECT_EQ(renderer.lastFrameStats().staticLayerDraws, 1);
    EXPECT_LE(worstDifference(whole), 2) << "the layered picture differs from the whole scene";

    Pixel shade = atWorld(cam, {0.8f, -0.5f, 0});
    box->transform().setLocalPosition({0, 0, 1});
    frame();  // the box leaves the layer: drawn once more without it
    EXPECT_EQ(renderer.lastFrameStats().staticLayerDraws, 1);
    box->transform().setLocalPosition({0, 0, 1.5f});
    frame();
    EXPECT_EQ(renderer.lastFrameStats().staticLayerDraws, 0) << "moving, the layer is reused";
    Pixel moved = atWorld(cam, {0, 0.5f, 1.5f});
    EXPECT_GT(moved.r, 80);
    EXPECT_LT(moved.g, 40);
    Pixel floorThen = atWorld(cam, {0.8f, -0.5f, 0});
    EXPECT_GT(floorThen.luminance(), shade.luminance() + 60) << "the old shadow went with the box";
    settle();
    EXPECT_EQ(renderer.lastFrameStats().staticLayerDraws, 1);
    EXPECT_LT(atWorld(cam, {0.8f, -0.5f, 1.5f}).luminance(), floorThen.luminance() * 8 / 10)
        << "at rest the box casts its shadow again";
}

// While only a mesh moves, frames draw just the rectangles where it was and
// is; what they leave on screen equals a whole redraw of the same scene.
TEST_F(RenderWindowTest, PartialFramesLeaveTheSamePictureAsAWholeOne) {
    Camera* cam = buildScene();
    renderer.settleSeconds = 0.2;
    frame();
    clockSeconds += 0.3;
    frame();
    int partialFrames = 0;
    for (int k = 1; k <= 6; ++k) {
        box->transform().setLocalPosition({0.3f * k, 0.1f * k, 0});
        frame();
        partialFrames += renderer.lastFrameStats().partial;
    }
    EXPECT_GE(partialFrames, 4);
    EXPECT_GT(atWorld(cam, {1.8f, 0.6f, 0}).r, 80) << "the box where it is now";
    std::vector<unsigned char> shown = redrawWhole();
    EXPECT_FALSE(renderer.lastFrameStats().partial);
    EXPECT_LE(worstDifference(shown), 2) << "a partial frame left something behind";
}

// Two meshes moving apart are each redrawn in their own rectangles, not in
// the span between them, and the picture still equals a whole redraw.
TEST_F(RenderWindowTest, MeshesMovingApartRedrawOnlyTheirOwnRectangles) {
    Camera* cam = buildScene();
    auto smallBox = [&](const char* name, float x, Color c) {
        auto* r = object(name, {x, 0, 0})->addComponent<MeshRenderer>(MeshShape::Box, Vec3{0.3f, 0.3f, 0.3f});
        r->material().color = c;
        return r;
    };
    MeshRenderer* left = smallBox("left", -0.6f, {0, 0, 1, 1});
    MeshRenderer* right = smallBox("right", 0.6f, {1, 1, 0, 1});
    renderer.settleSeconds = 0.2;
    frame();
    clockSeconds += 0.3;
    frame();
    for (int k = 1; k <= 6; ++k) {
        left->transform().setLocalPosition({-0.6f - 0.15f * k, 0, -1});
        right->transform().setLocalPosition({0.6f + 0.15f * k, 0, -1});
        frame();
    }
    const RenderStats& s = renderer.lastFrameStats();
    ASSERT_TRUE(s.partial);
    // The screen box around both where they were and are: what one union rectangle would redraw.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (float cx : {-0.6f - 0.75f, -0.6f - 0.9f, 0.6f + 0.75f, 0.6f + 0.9f})
        for (int k = 0; k < 8; ++k) {
            Vec3 p = cam->worldToScreenPoint(
                {cx + (k & 1 ? 0.15f : -0.15f), k & 2 ? 0.15f : -0.15f, -1 + (k & 4 ? 0.15f : -0.15f)});
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
    const double unionArea = (x1 - x0) * (y1 - y0);
    EXPECT_GT(s.redrawnPixels, 0);
    EXPECT_LT(s.redrawnPixels, unionArea * 0.6) << "the span between the two boxes was drawn again";
    EXPECT_GT(atWorld(cam, {0.6f + 0.9f, 0, -1}).luminance(), 400) << "the yellow box where it is now";

    std::vector<unsigned char> shown = redrawWhole();
    EXPECT_FALSE(renderer.lastFrameStats().partial);
    EXPECT_EQ(renderer.lastFrameStats().redrawnPixels, static_cast<long>(w) * h);
    EXPECT_LE(worstDifference(shown), 2) << "a partial frame left something behind";
}

// What a layer depends on is each texture's pixels, not when textures go up:
// the first upload of the floor's texture (during the first frame) and a GUI
// picture going up later leave the layer as it is, while new pixels in the
// floor's texture show at once.
TEST_F(RenderWindowTest, TextureUploadsAloneDoNotRedrawTheStaticLayer) {
    Camera* cam = buildScene();
    auto* floor = Scene::current().find("Floor")->getComponent<MeshRenderer>();
    TextureRef floorTex = Texture::solid({0.6f, 0.6f, 0.6f, 1}, 2, 2);
    floor->material().color = {1, 1, 1, 1};
    floor->material().texture = floorTex;
    frame();
    EXPECT_EQ(renderer.lastFrameStats().staticLayerDraws, 1);
    ASSERT_NE(floorTex->gpuHandle, 0u) << "the floor's texture went up with the first frame";
    Pixel floorGrey = atWorld(cam, {-2, -0.5f, -1});

    Application::get().requestRedraw();
    frame();
    EXPECT_EQ(renderer.lastFrameStats().staticLayerDraws, 0) << "the first upload redrew the layer";

    TextureRef guiPicture = Texture::solid({1, 0, 1, 1}, 4, 4);
    ASSERT_NE(Resources::gpuHandle(*guiPicture), 0u);
    Application::get().requestRedraw();
    frame();
    EXPECT_EQ(renderer.lastFrameStats().staticLayerDraws, 0) << "a picture no mesh shows redrew the layer";
    EXPECT_EQ(atWorld(cam, {-2, -0.5f, -1}).luminance(), floorGrey.luminance());

    floorTex->fill({0, 0, 1, 1});
    frame();
    Pixel floorBlue = atWorld(cam, {-2, -0.5f, -1});
    EXPECT_GT(floorBlue.b, floorBlue.r + 40) << "new pixels in the floor's texture are not shown";
}

// The first whole picture of the layer is kept: a later start (a new GL
// context, as a new launch has) puts it back instead of drawing it and shows
// the very same pixels, its depth too; a scene that looks different, or a
// damaged file, is drawn as before.
TEST_F(RenderWindowTest, TheFirstPictureIsKeptForTheNextStart) {
    const std::string dir =
        (std::filesystem::temp_directory_path() / ("ludo_render_kept_" + std::to_string(getpid()))).string();
    std::filesystem::remove_all(dir);
    renderer.cacheDir = dir;
    renderer.settleSeconds = 0.15;
    auto settle = [&] { clockSeconds += 0.25; };
    Camera* cam = buildScene();
    // A green bar standing back to the left, later moved behind the box.
    GameObject* ghost = object("ghost", {-2.2f, -0.3f, 2});
    auto* ghostMesh = ghost->addComponent<MeshRenderer>(MeshShape::Box, Vec3{1.6f, 0.4f, 0.4f});
    ghostMesh->material().color = {0, 1, 0, 1};
    ghostMesh->material().unlit = true;
    auto restart = [&] {
        renderer.shutdown();
        frame();
    };
    auto keptFiles = [&] {
        std::vector<std::filesystem::path> files;
        if (std::filesystem::exists(dir))
            for (const auto& e : std::filesystem::directory_iterator(dir)) files.push_back(e.path());
        return files;
    };

    frame();
    EXPECT_FALSE(renderer.lastFrameStats().layerFromCache);
    EXPECT_TRUE(keptFiles().empty()) << "the first picture was read back before it was shown";
    const std::vector<unsigned char> drawn = pixels;
    frame();
    EXPECT_EQ(keptFiles().size(), 1u) << "the first picture was not kept on the frame after it";

    restart();
    ASSERT_EQ(keptFiles().size(), 1u);
    EXPECT_TRUE(renderer.lastFrameStats().layerFromCache);
    EXPECT_EQ(renderer.lastFrameStats().staticLayerDraws, 1);
    EXPECT_EQ(pixels, drawn) << "the kept picture differs from the drawn one";
    // The bar moves behind the box, drawn over the kept layer: its depth hides
    // the middle, the ends show.
    ghost->transform().setLocalPosition({0, -0.3f, 0.7f});
    frame();
    Pixel hidden = atWorld(cam, {0, -0.3f, 0.7f});
    EXPECT_GT(hidden.r, 80) << "the kept depth did not hide what is behind the box";
    EXPECT_LT(hidden.g, 60);
    Pixel end = atWorld(cam, {0.7f, -0.3f, 0.7f});
    EXPECT_GT(end.g, 200) << "the bar is not drawn";
    ghost->transform().setLocalPosition({-2.2f, -0.3f, 2});

    box->material().color = {0, 0, 1, 1};
    frame();
    settle();
    restart();
    EXPECT_FALSE(renderer.lastFrameStats().layerFromCache) << "a different scene used the kept picture";
    EXPECT_GT(at(135, 240).b, 80);
    EXPECT_LT(at(135, 240).r, 40);

    renderer.shutdown();
    for (const auto& f : keptFiles()) std::filesystem::resize_file(f, 100);
    box->material().color = {1, 0, 0, 1};
    frame();
    settle();
    restart();
    EXPECT_FALSE(renderer.lastFrameStats().layerFromCache);
    EXPECT_EQ(pixels, drawn) << "a damaged file was used";
    restart();
    EXPECT_TRUE(renderer.lastFrameStats().layerFromCache) << "the damaged file was not replaced";
    EXPECT_EQ(pixels, drawn);
    std::filesystem::remove_all(dir);
}

// A launch that ends right after its first frame still keeps its first
// picture (read back as the renderer stops).
TEST_F(RenderWindowTest, TheFirstPictureIsKeptWhenTheLaunchEndsAfterOneFrame) {
    const std::string dir =
        (std::filesystem::temp_directory_path() / ("ludo_render_quit_" + std::to_string(getpid()))).string();
    std::filesystem::remove_all(dir);
    renderer.cacheDir = dir;
    buildScene();
    frame();
    const std::vector<unsigned char> drawn = pixels;
    renderer.shutdown();
    ASSERT_TRUE(std::filesystem::exists(dir));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
    frame();
    EXPECT_TRUE(renderer.lastFrameStats().layerFromCache);
    EXPECT_EQ(pixels, drawn);
    std::filesystem::remove_all(dir);
}

// The first frame compiles the GUI's programs while its first picture is
// rasterised, by drawing the GUI once with its triangles collapsed: none of
// that reaches the screen, so the first frame shows exactly what a later
// whole redraw of the same scene and GUI shows (text, pictures, shapes).
TEST_F(RenderWindowTest, TheFirstFrameShowsTheGuiAsALaterOneDoes) {
    buildScene();
    TextureRef picture = Texture::solid({1, 0.5f, 0, 1}, 96, 96);  // a GUI picture of its own kind of size
    struct Gui : EngineSystem {
        TextureRef picture;
        void guiBegin() override {
            ImGui::NewFrame();
            ImDrawList* front = ImGui::GetForegroundDrawList();
            front->AddRectFilled({40, 160}, {230, 330}, IM_COL32(255, 255, 255, 110));
            front->AddText({70, 230}, IM_COL32(0, 0, 0, 255), "Ludo 123");
            auto id = reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(Resources::gpuHandle(*picture)));
            front->AddImage(id, {10, 10}, {106, 106});
        }
        void guiEnd() override { ImGui::Render(); }
    } gui;
    gui.picture = picture;
    startGui(gui);
    frame();
    ASSERT_EQ(renderer.lastFrameStats().staticLayerDraws, 1) << "not a first picture";
    std::vector<unsigned char> first = redrawWhole();
    EXPECT_EQ(worstDifference(first), 0) << "the first frame differs from a later whole redraw";
    EXPECT_GT(at(58, 58).r, 200) << "the picture is not drawn";
    EXPECT_LT(at(58, 58).b, 40);
    stopGui(gui);
}

// A GUI picture whose sides are not powers of two goes up on a larger
// texture (its last column and row repeated) and is drawn from the share it
// fills: drawn big, each of its three columns shows where it belongs, the
// last one not widened by the padding.
TEST_F(RenderWindowTest, AGuiPictureOfAnySizeIsDrawnFromTheShareItFills) {
    buildScene();
    TextureRef picture = Texture::solid({1, 1, 1, 1}, 3, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            std::uint8_t* p = picture->rgba.data() + (y * 3 + x) * 4;
            p[0] = x == 0 ? 255 : 0;
            p[1] = x == 1 ? 255 : 0;
            p[2] = x == 2 ? 255 : 0;
        }
    picture->dirty = true;
    struct Gui : EngineSystem {
        TextureRef picture;
        void guiBegin() override {
            ImGui::NewFrame();
            auto id = reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(Resources::gpuHandle(*picture)));
            ImGui::GetForegroundDrawList()->AddImage(id, {0, 100}, {270, 190}, {0, 0},
                                                     {picture->uvScaleX, picture->uvScaleY});
        }
        void guiEnd() override { ImGui::Render(); }
    } gui;
    gui.picture = picture;
    startGui(gui);
    frame();
    EXPECT_LT(picture->uvScaleX, 1.0f) << "stored on a texture of its own size";
    for (auto [x, column] : {std::pair{30, 0}, {135, 1}, {240, 2}}) {
        Pixel p = at(x, 145);
        EXPECT_GT((column == 0 ? p.r : column == 1 ? p.g : p.b), 200) << "column " << column << " at x " << x;
        EXPECT_LT((column == 0 ? p.g : p.r), 40) << "column " << column << " at x " << x;
    }
    stopGui(gui);
}

// A partial frame draws the GUI again only where it reaches into the redrawn
// rectangles, once each (a translucent panel over a moving box blends once),
// and leaves the same picture as a whole redraw.
TEST_F(RenderWindowTest, PartialFramesRedrawTheGuiOverWhatMoved) {
    buildScene();
    renderer.settleSeconds = 0.2;
    struct Gui : EngineSystem {
        void guiBegin() override {
            ImGui::NewFrame();
            ImDrawList* back = ImGui::GetBackgroundDrawList();
            back->AddRectFilled({0, 400}, {270, 480}, IM_COL32(20, 20, 20, 255));  // far from the box
            ImDrawList* front = ImGui::GetForegroundDrawList();
            front->AddRectFilled({40, 160}, {230, 330}, IM_COL32(255, 255, 255, 110));
            front->AddCircleFilled({200, 250}, 30, IM_COL32(0, 200, 255, 160));
            front->AddText({70, 230}, IM_COL32(0, 0, 0, 255), "Ludo 123");
            front->AddRectFilled({0, 0}, {20, 20}, IM_COL32(255, 0, 255, 255));
        }
        void guiEnd() override { ImGui::Render(); }
    } gui;
    startGui(gui);
    frame();
    frame();
    clockSeconds += 0.3;
    frame();
    int partialFrames = 0;
    for (int k = 1; k <= 6; ++k) {
        box->transform().setLocalPosition({0.25f * k, 0.05f * k, 0});
        frame();
        partialFrames += renderer.lastFrameStats().partial;
    }
    EXPECT_GE(partialFrames, 4);
    std::vector<unsigned char> shown = redrawWhole();
    EXPECT_FALSE(renderer.lastFrameStats().partial);
    EXPECT_LE(worstDifference(shown), 2) << "the GUI over a partial frame differs from a whole one";
    stopGui(gui);
}

// Renders each board model from straight above, chips in their yards, into
// assets/GUI/Board<N>.png: the pictures the settings screen shows of the boards.
//
//   scene_board_pictures [output-dir]      (default: the source tree's assets/GUI)
#include <cstdio>
#include <string>
#include <vector>

#include "app/scene_board_layout.h"
#include "app/scene_cameras.h"
#include "engine/res/resources.h"
#include "tests/scene/scene_fixture.h"
#include "tests/scene/window_fixture.h"

// Loads the main scene into a 512-pixel square offscreen window, replaces the game's view with a
// fixed orthographic one, then switches on one board at a time and saves the frame. The window has
// to open first, because loading the scene takes its desktop. Any failure ends the run with 1, and
// pictures written before it stay on disk.
int main(int argc, char** argv) {
    std::string out = argc > 1 ? argv[1] : std::string(LUDO_SOURCE_DIR) + "/assets/GUI";
    const int size = 512;
    scenetest::Window win;
    if (!win.open(size, size)) {
        std::fprintf(stderr, "scene_board_pictures: no window: %s\n", win.error.c_str());
        return 1;
    }
    if (!scenetest::loadMainScene(&win.desktop)) {
        std::fprintf(stderr, "scene_board_pictures: the main scene did not load\n");
        return 1;
    }
    auto& scene = eng::Scene::current();
    for (const char* name : {"d6-0", "diceCamera", "ChooseColorCam"})
        if (auto* o = scene.findAny(name)) o->setActive(false);
    auto* camObj = scene.findAny("MainCamera");
    auto* cam = camObj ? camObj->getComponent<eng::Camera>() : nullptr;
    if (!cam) return 1;
    // Disabled before the camera is set, so that it cannot refit the view during the frames run
    // below.
    if (auto* fit = camObj->getComponent<ludo::BoardCameraFit>()) fit->setEnabled(false);
    cam->orthographic = true;
    cam->orthographicSize = ludo::layout::kBoardHalf + 0.02f;
    // kCentre is a point on the ground plane: its y becomes the world's z.
    camObj->transform().setPosition({ludo::layout::kCentre.x, 12, ludo::layout::kCentre.y});
    for (int b = 0; b < 3; ++b) {
        for (int k = 0; k < 3; ++k)
            if (auto* o = scene.findAny("Board" + std::to_string(k))) o->setActive(k == b);
        // The grab reads the last presented frame, so the newly chosen board must be drawn first.
        eng::Application::get().runFrames(3);
        int w = 0, h = 0;
        std::vector<unsigned char> rgba;
        if (!win.grab(w, h, rgba)) {
            std::fprintf(stderr, "scene_board_pictures: %s\n", win.error.c_str());
            return 1;
        }
        std::string file = out + "/Board" + std::to_string(b) + ".png";
        if (!eng::Resources::writePng(file, w, h, rgba.data())) return 1;
        std::printf("%s (%dx%d)\n", file.c_str(), w, h);
    }
    eng::Application::get().resetRun();
    win.close();
    return 0;
}

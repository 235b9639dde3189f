#pragma once
// An offscreen window with the scene renderer, for pictures of the scene.
// SDL's "offscreen" video driver gives a GL context through EGL without any
// display; another driver can be chosen with SDL_VIDEODRIVER.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/desktop/desktop_backend.h"
#include "engine/render/renderer.h"

namespace scenetest {

struct Window {
    eng::DesktopBackend desktop;
    std::unique_ptr<eng::Renderer> renderer;
    std::string error;

    // Opens a hidden window of w x h pixels; false (with `error`) when no GL context can be had.
    bool open(int w, int h) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        eng::WindowOptions o;
        o.width = w;
        o.height = h;
        o.hidden = true;
        o.resizable = false;
        o.vsync = false;
        o.maxFps = 0;
        if (!desktop.open(o, &error)) return false;
        renderer = std::make_unique<eng::Renderer>();
        eng::Application::get().addSystem(renderer.get());
        return true;
    }
    void close() {
        if (renderer) eng::Application::get().removeSystem(renderer.get());
        if (renderer) renderer->shutdown();
        renderer.reset();
        desktop.close();
    }
    // The frame last presented: rows top to bottom, RGBA8.
    bool grab(int& w, int& h, std::vector<unsigned char>& rgba) { return desktop.readFrame(w, h, rgba, &error); }
};

}  // namespace scenetest

#pragma once
// The scene renderer: an engine system that draws, in render(), every enabled
// camera in depth order, each with its viewport, clear and culling mask:
// opaque meshes, then blended meshes far to near, 3D text, particles. Then the
// immediate-mode GUI (when the GUI module has built draw data this frame and
// the desktop backend has set up ImGui's GL backend).
//
// It uses OpenGL 3.3 core (or GLES 3) only while a GL context is current on
// the calling thread; headless every hook returns at once. On the first frame
// with a context it installs the texture uploader of resources.h (RGBA8,
// mipmaps, linear filtering).
//
// The game's space is left-handed; the renderer mirrors z between view space
// and GL eye space (Camera::viewProjectionGL), which keeps the clockwise
// winding of meshes front-facing on screen.
//
// Usage (main):  eng::Renderer renderer;  Application::get().addSystem(&renderer);
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/time.h"

namespace eng {

class MeshRenderer;

// Makes "Camera", "MeshRenderer", "Light", "ParticleEmitter" and "TextMesh"
// known to the ComponentFactory (scene data). Safe to call more than once;
// Renderer's constructor calls it.
void registerRenderComponents();

struct RenderStats {
    int cameras = 0;
    int drawCalls = 0;
    long triangles = 0;
    int particles = 0;
    bool shadowPass = false;
    bool unchanged = false;       // nothing drawn: the picture was the same as the last one
    int staticLayerDraws = 0;     // cameras whose static layer was drawn again
    bool partial = false;         // only where moving things were and are was drawn
    long redrawnPixels = 0;       // screen pixels drawn anew (all of them unless partial)
    bool layerFromCache = false;  // a static layer was put back from an earlier launch instead of drawn
};

class Renderer : public EngineSystem {
public:
    Renderer();
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    void beginFrame() override;
    void render() override;
    void shutdown() override;

    int shadowMapSize = 1024;
    bool shadowsEnabled = true;
    // Frames whose picture equals the last drawn one (cameras, meshes and
    // their poses and materials, lights, 3D text, the GUI's draw lists) are
    // not drawn; particles alive always draw.
    bool renderOnDemand = true;
    // On a single-sampled screen (a software rasteriser): meshes that kept
    // their pose and look for settleSeconds are drawn once into a static
    // layer per camera (colour and depth, with the shadows they cast), which
    // each frame is copied to the screen under whatever moves. Moving meshes
    // cast no shadow until they hold still again. When nothing else changed
    // since the last frame, only the screen rectangles around moving meshes
    // and particles (where they were and are) are drawn again.
    bool staticLayers = true;
    double settleSeconds = 0.5;  // real time a mesh must hold still to join its layer
    // The real clock (seconds) that time is measured on: the frame loop's by
    // default; tests step their own instead of sleeping.
    std::function<double()> realClock = [] { return Time::realtimeSinceStartup; };
    // Where the first whole picture of each static layer is kept between
    // launches (layer_cache.h); empty: not kept.
    std::string cacheDir;
    // Colour the screen is cleared to before the first camera (areas no camera covers).
    float screenClear[4] = {0, 0, 0, 1};

    // True once GL objects exist (a context was current at some frame).
    bool glReady() const;
    const RenderStats& lastFrameStats() const { return stats_; }
    // GL version and renderer strings, empty before glReady().
    std::string glDescription() const;

    struct Gl;  // GL objects (renderer.cpp)

private:
    bool ensureGl();
    std::unique_ptr<Gl> gl_;
    RenderStats stats_;
    bool glFailed_ = false;
    struct Motion {
        std::uint64_t state;  // pose, mesh and material
        double changed;       // real time of the last change
        long seenFrame;
    };
    std::unordered_map<const void*, Motion> motion_;
    // Each renderer's state and whether it has held still for settleSeconds.
    void trackMotion(const std::vector<MeshRenderer*>& renderers, std::vector<std::uint64_t>& states,
                     std::vector<char>& still);
};

}  // namespace eng

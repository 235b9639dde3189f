#pragma once
// The desktop backend: an SDL2 window with an OpenGL context, its events fed
// into Input, wall-clock frame times with a frame-rate cap, and screenshots.
//
//   eng::DesktopBackend desktop;
//   std::string error;
//   if (!desktop.open(540, 960, "Ludo", &error)) { /* no display: report `error` */ }
//   Application::get().setBackend(&desktop);   // plus a Renderer system
//
// Context: OpenGL 3.3 core with 4x MSAA; without MSAA when that fails; then
// OpenGL ES 3.0 (with and without MSAA). On a software rasteriser (Mesa's
// llvmpipe, as under Xvfb) no MSAA: its cost there is a third of the frame. Vsync is requested, and the frame
// rate is capped at 60 fps by sleeping (Xvfb ignores the swap interval).
//
// Screen size: the drawable size in physical pixels, read every frame, so a
// resized window changes Screen::width()/height() in the next frame.
//
// Window events: closing the window sets quitRequested(); minimising sends
// the application's pause (restoring: resume). The window can be resized,
// maximised and made fullscreen (the display's own mode, no mode switch);
// its title and icon are set at open.
//
// Pointer cursor: a hand while the last frame asked for one (PointerCursor,
// engine/core/cursor.h), the arrow otherwise.
//
// ImGui: the GUI module owns the ImGui context. As soon as one exists, the
// backend sets up ImGui's SDL2 and OpenGL3 backends for this window (once per
// context) and prepares the GL side every frame before the GUI runs. It never
// passes SDL events to ImGui: the GUI reads eng::Input.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/desktop/frame_pacer.h"

namespace eng {

struct WindowOptions {
    int width = 540;
    int height = 960;
    std::string title = "Ludo";
    bool resizable = true;
    int msaaSamples = 4;  // 0: none
    bool vsync = true;
    double maxFps = 60;   // 0: no cap
    bool hidden = false;  // no window on screen (tests)
    bool fullscreen = false;
    bool maximized = false;
    std::string iconPath;       // an asset picture ("GUI/icon"); empty: the system's
    bool fitToDisplay = false;  // shrink the size to the display's usable area (a stored size)
};

class DesktopBackend : public Backend {
public:
    DesktopBackend();
    ~DesktopBackend() override;
    DesktopBackend(const DesktopBackend&) = delete;
    DesktopBackend& operator=(const DesktopBackend&) = delete;

    // Opens the window and its GL context, and makes the context current.
    // false when no display or no GL context can be had; `error` says why.
    bool open(int width, int height, const std::string& title, std::string* error = nullptr);
    bool open(const WindowOptions& options, std::string* error = nullptr);
    void close();
    bool isOpen() const { return window_ != nullptr; }

    // --- Backend
    bool headless() const override { return false; }
    void pumpEvents() override;
    double nextFrameSeconds() override;
    Vec2 screenSize() const override;
    void presentFrame() override;
    bool quitRequested() const override { return quit_; }
    bool screenshot(const std::string& path, std::string& error) override;

    // The last presented frame, rows from top to bottom, RGBA8.
    bool readFrame(int& width, int& height, std::vector<std::uint8_t>& rgba, std::string* error = nullptr);

    void setMaxFps(double fps) { pacer_.setMaxFps(fps); }

    // What was obtained: "4.5 (Core Profile) Mesa ..." and the SDL video driver.
    const std::string& glVersion() const { return glVersion_; }
    int msaaSamples() const { return samples_; }
    std::string videoDriver() const;
    // Whether a GL_RENDERER string names a software rasteriser.
    static bool isSoftwareRenderer(const std::string& glRenderer);
    void setWindowSize(int width, int height);  // as if the user resized it

    // --- the window
    WindowState windowState() const override;
    void resizeWindow(int width, int height) override;
    void setFullscreen(bool on) override;
    void maximizeWindow() override;

    struct Impl;

private:
    void setUpGui();
    void updateSize();
    void setIcon(const std::string& path);
    void updateCursor();

    std::unique_ptr<Impl> impl_;
    void* window_ = nullptr;   // SDL_Window*
    void* context_ = nullptr;  // SDL_GLContext
    bool quit_ = false;
    bool gles_ = false;
    bool paused_ = false;
    int samples_ = 0;
    std::string glVersion_;
    Vec2 size_{0, 0};
    FramePacer pacer_;
    double lastFrameStart_ = -1;
    void* guiContext_ = nullptr;  // ImGui context the ImGui backends were set up for
    bool sdlStarted_ = false;
    int normalW_ = 0, normalH_ = 0;  // the size as a normal window (neither maximised nor fullscreen)
    void* handCursor_ = nullptr;     // SDL_Cursor*
    bool handShown_ = false;
    bool iconSet_ = false;
};

}  // namespace eng

#pragma once
// The application run and its frame loop.
//
// One frame, in this order (Application::runFrame):
//   1. clocks: real time and game time advance by the frame length (game
//      time by at most 0.25 s, so a stalled frame fires no burst of steps)
//      (headless: a fixed simulated length; desktop: the measured wall time)
//   2. input: the backend (or the driver's script) feeds this frame's events
//   3. fixed steps: while fixed time lags game time, each system's fixedStep
//      (physics) then every component's fixedUpdate(), Time::fixedDeltaTime each
//   4. start() of components that have not started, then update() of every
//      enabled component on an active object, in creation order except that
//      the types given an update order (ComponentFactory::setUpdateOrder)
//      run in that order among themselves
//   5. delayed messages that are due, then routines whose wait holds
//   6. systems' afterUpdate (audio bookkeeping, tweens, house ads, web
//      requests); the network is polled by the game's components in 4
//   7. GUI: systems' guiBegin; passes Layout, one per input event, Repaint,
//      each calling onGUI() of every active component; systems' guiEnd
//   8. systems' render (desktop: draw the scene, the GUI and the UI, swap)
//   9. end of frame: destroyed components and objects are removed
//
// A fresh run (Application::resetRun) returns every class-wide value of the
// engine and of the registered game modules to its initial value, so tests
// can run many application runs in one process.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace eng {

// The kind of the GUI pass now running (for onGUI code and the GUI module).
enum class GuiPass { None, Layout, PointerDown, PointerUp, PointerMove, KeyDown, KeyUp, Text, Repaint };

struct GuiEvent {
    GuiPass pass = GuiPass::None;
    int eventIndex = -1;     // index into Input::frameEvents() for event passes
    int componentDepth = 0;  // guiDepth of the component whose onGUI runs
    static const GuiEvent& current();
};

// Engine services that hook into the frame (physics, GUI, audio, web, ...).
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void beginFrame() {}
    virtual void fixedStep(float /*dt*/) {}
    virtual void afterUpdate() {}
    virtual void guiBegin() {}
    virtual void guiPassBegin(GuiPass /*pass*/) {}
    virtual void guiPassEnd(GuiPass /*pass*/) {}
    virtual void guiEnd() {}
    virtual void render() {}
    virtual void endFrame() {}
    virtual void shutdown() {}  // application quit
};

// The window as the player sees it. Sizes are window points (what a window
// manager and the player's resizing speak); the drawable, in physical pixels,
// is what the game lays out and renders to (larger on a high-DPI screen).
struct WindowState {
    int width = 0, height = 0;
    int drawableWidth = 0, drawableHeight = 0;
    bool fullscreen = false;
    bool maximized = false;
    std::string title;  // empty headless
    bool icon = false;  // the game's icon was given to the window
};

// What differs between headless and desktop.
class Backend {
public:
    virtual ~Backend() = default;
    virtual bool headless() const = 0;
    // Feeds the platform's events into Input (desktop); headless: nothing.
    virtual void pumpEvents() {}
    // Length of the frame about to run, in real seconds.
    virtual double nextFrameSeconds() = 0;
    // Physical screen size in pixels.
    virtual Vec2 screenSize() const = 0;
    virtual void presentFrame() {}
    virtual bool quitRequested() const { return false; }
    virtual bool screenshot(const std::string& /*path*/, std::string& error) {
        error = "no window: screenshots need --driver";
        return false;
    }
    // --- the window (headless: a simulated one, so the same scripts run)
    virtual WindowState windowState() const = 0;
    // As the player dragging its edge: a maximised or fullscreen window
    // becomes a normal one of this size.
    virtual void resizeWindow(int width, int height) = 0;
    virtual void setFullscreen(bool on) = 0;  // on: the whole display, without frame
    virtual void maximizeWindow() = 0;
};

// Headless, the window is simulated on a display of kDisplay pixels (one
// window point is one pixel): fullscreen and maximised take the whole
// display, a resize or leaving fullscreen gives a normal window again.
class HeadlessBackend : public Backend {
public:
    static constexpr int kDisplayWidth = 1920, kDisplayHeight = 1080;

    explicit HeadlessBackend(Vec2 screen = {1080, 1920}, double frameSeconds = 1.0 / 60.0)
        : screen_(screen), normal_(screen), frame_(frameSeconds) {}
    bool headless() const override { return true; }
    double nextFrameSeconds() override { return frame_; }
    Vec2 screenSize() const override { return screen_; }
    void setScreenSize(Vec2 s) { screen_ = normal_ = s; }
    void setFrameSeconds(double s) { frame_ = s; }

    WindowState windowState() const override;
    void resizeWindow(int width, int height) override;
    void setFullscreen(bool on) override;
    void maximizeWindow() override;

private:
    Vec2 screen_;
    Vec2 normal_;  // the size as a normal window, kept while fullscreen or maximised
    double frame_;
    bool fullscreen_ = false, maximized_ = false;
};

struct Screen {
    static int width();
    static int height();
    // Orientation follows the window shape: portrait when taller than wide.
    static bool portrait();
    static float dpi;  // reported by the backend; 0 when unknown
};

struct AppInfo {
    std::string dataPath;    // persistent data folder
    std::string assetsPath;  // read-only assets/
    std::string platform = "Linux";
    std::string systemLanguage = "EN";
    std::string servicesUrl;  // base address of the game's web service ("" = the game's settings)
    unsigned long long seed = 0;
};

class Application {
public:
    static Application& get();

    void setBackend(Backend* backend);  // not owned
    Backend* backend() const { return backend_; }
    bool headless() const { return backend_ ? backend_->headless() : true; }

    void addSystem(EngineSystem* system);  // not owned; called in added order
    void removeSystem(EngineSystem* system);

    // Registers a reset of some class-wide state, run by resetRun().
    void addResetHook(const std::string& name, std::function<void()> reset);
    // A fresh application run: the scene is cleared, routines, delayed
    // messages, clocks and input are reset, then every reset hook runs.
    void resetRun();

    void runFrame();
    void runFrames(int n);

    // The application's pause/resume and quit, as the platform sends them.
    void sendPause(bool paused);
    // Runs every component's onApplicationQuit and the systems' shutdown once.
    void quit();
    bool quitting() const { return quitRequested_; }
    void requestQuit() { quitRequested_ = true; }  // the game asks to quit

    // Render on demand. The renderer compares what a frame would draw with
    // what it drew last; when nothing differs it draws nothing and marks the
    // frame unchanged, and the backend keeps showing the previous picture.
    // Whatever makes that picture stale without changing the scene (the
    // window uncovered, a new GL context) asks for a redraw.
    void requestRedraw() { redrawRequested_ = true; }
    bool takeRedrawRequest();
    void setFrameUnchanged(bool unchanged) { frameUnchanged_ = unchanged; }
    bool frameUnchanged() const { return frameUnchanged_; }

    AppInfo info;

private:
    Backend* backend_ = nullptr;
    std::vector<EngineSystem*> systems_;
    std::vector<std::pair<std::string, std::function<void()>>> resets_;
    bool quitRequested_ = false;
    bool quitDone_ = false;
    bool redrawRequested_ = true;
    bool frameUnchanged_ = false;
};

// Opens an address in the browser (only http and https; anything else is
// refused with a log line). Returns whether it was handed to the platform.
// Headless, nothing is opened: the address is logged and remembered.
bool openURL(const std::string& url);
// The addresses handed to openURL (refused ones not included) since the
// run started or the last drain; the driver drains them for its `opened`.
const std::vector<std::string>& openedURLs();
std::vector<std::string> drainOpenedURLs();

}  // namespace eng

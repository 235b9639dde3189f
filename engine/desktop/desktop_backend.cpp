/*
 * Runs one SDL window with its OpenGL context for the application: opens it, turns its events into
 * input and window state, times and presents frames, and reads them back. open() tries several
 * context kinds and keeps the first that works; nearly everything else does nothing until window_
 * is set. In a frame, pumpEvents() refreshes the size, feeds queued events and prepares ImGui, and
 * presentFrame() swaps, sets the cursor and sleeps. updateSize() keeps size_, the normal window
 * size and the feeder's pixel scale in step. close() undoes open() in an order that keeps the
 * context alive until its users are shut down.
 */
#include "engine/desktop/desktop_backend.h"

// Must come before the GL headers: glext.h declares functions such as glBindFramebuffer, used by
// readFrame(), only when this is defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "backends/imgui_impl_opengl3.h"
#include "backends/imgui_impl_sdl.h"
#include "imgui.h"

#include "engine/core/clipboard.h"
#include "engine/core/cursor.h"
#include "engine/core/log.h"
#include "engine/desktop/sdl_input.h"
#include "engine/res/resources.h"

namespace eng {

// Keeps the SDL event and feeder types out of the header. The queue outlives a single pumpEvents()
// call, so events held back in one frame come first in the next.
struct DesktopBackend::Impl {
    std::deque<SDL_Event> pending;  // events not yet fed (a deferred release and what follows it)
    SdlInputFeeder feeder;
};

namespace {
// The counter starts at an arbitrary point, so only differences between two results mean anything.
double nowSeconds() {
    return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}
SDL_Window* win(void* w) { return static_cast<SDL_Window*>(w); }
}  // namespace

DesktopBackend::DesktopBackend() : impl_(std::make_unique<Impl>()) {}

// Harmless after an explicit close(), which returns at once when no window is left.
DesktopBackend::~DesktopBackend() { close(); }

bool DesktopBackend::open(int width, int height, const std::string& title, std::string* error) {
    WindowOptions o;
    o.width = width;
    o.height = height;
    o.title = title;
    return open(o, error);
}

// Each failure path leaves window_ null and gives the video subsystem back if it was started, so
// open() may be tried again. Per-run state is reset only after a context has been obtained.
bool DesktopBackend::open(const WindowOptions& wanted, std::string* error) {
    WindowOptions o = wanted;
    // Stores the reason if the caller wants one and gives false, so that each failure is a single
    // return statement.
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (window_) return fail("the window is already open");
    // No display at all: said in one line, before a video driver that looks
    // for one (Wayland's) prints complaints of its own.
    const char* askedDriver = SDL_getenv("SDL_VIDEODRIVER");
    // An SDL_VIDEODRIVER that is set but empty counts as not asked for, here and in the check
    // after SDL has started.
    if (!(askedDriver && *askedDriver) && !SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY"))
        return fail("cannot open a window: no display found");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(std::string("SDL cannot start video: ") + SDL_GetError());
    sdlStarted_ = true;
    // Without a display SDL falls back to a driver that shows nothing; a
    // window nobody can see is no window, unless that driver was asked for
    // (tests and screenshots use SDL_VIDEODRIVER=offscreen on purpose).
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && (std::string(driver) == "offscreen" || std::string(driver) == "dummy") && !(asked && *asked)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        sdlStarted_ = false;
        return fail("cannot open a window: no display found");
    }

    // A window stored on a larger screen than this one fits on this one.
    SDL_Rect usable;
    // Each side is cut on its own and the proportions are not kept: 540x960 on a usable area of
    // 1366x728 becomes 540x728.
    if (o.fitToDisplay && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        o.width = std::min(o.width, usable.w);
        o.height = std::min(o.height, usable.h);
    }

    struct Attempt {
        bool gles;
        int samples;
        bool probe;
    };
    // Order is preference. With 4 samples the list is: core probe without MSAA, core with 4, core
    // with 0, ES with 4, ES with 0. With 0 samples it is just core, then ES.
    std::vector<Attempt> attempts;
    // With MSAA asked for, a first context without it tells which renderer
    // this is: a software rasteriser keeps that one (multisampling would
    // cost it a third of every frame and much memory), a GPU gets MSAA.
    if (o.msaaSamples > 0) attempts.push_back({false, 0, true});
    for (bool gles : {false, true}) {
        if (o.msaaSamples > 0) attempts.push_back({gles, o.msaaSamples, false});
        attempts.push_back({gles, 0, false});
    }
    std::string lastError;
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (o.hidden) flags |= SDL_WINDOW_HIDDEN;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (o.maximized) flags |= SDL_WINDOW_MAXIMIZED;
    for (const auto& a : attempts) {
        // GL attributes are global to SDL and are read when the window is created, so each attempt
        // starts from the defaults and sets them before SDL_CreateWindow. That is also why a new
        // attempt needs a new window.
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                            a.gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a.gles ? 0 : 3);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, a.samples > 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, a.samples);
        // The probe window starts hidden, since on a GPU it is thrown away again and would
        // otherwise flash up.
        SDL_Window* w = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                                         o.height, a.probe ? (flags | SDL_WINDOW_HIDDEN) : flags);
        if (!w) {
            lastError = std::string("no window: ") + SDL_GetError();
            continue;
        }
        SDL_GLContext c = SDL_GL_CreateContext(w);
        if (!c) {
            lastError = std::string("no OpenGL context: ") + SDL_GetError();
            SDL_DestroyWindow(w);
            continue;
        }
        if (a.probe) {
            // glGetString answers only for a current context.
            SDL_GL_MakeCurrent(w, c);
            const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
            // A GPU: drop the probe and go on to the MSAA attempt that follows it in the list.
            if (!isSoftwareRenderer(r ? r : "")) {
                SDL_GL_DeleteContext(c);
                SDL_DestroyWindow(w);
                continue;
            }
            // The probe is kept as the real window, so it has to be shown now, unless the caller
            // wanted it hidden.
            if (!o.hidden) SDL_ShowWindow(w);
        }
        window_ = w;
        context_ = c;
        gles_ = a.gles;
        break;
    }
    if (!window_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        sdlStarted_ = false;
        return fail(lastError.empty() ? "no OpenGL 3.3 or OpenGL ES 3 context" : lastError);
    }
    SDL_GL_MakeCurrent(win(window_), context_);
    if (o.vsync) SDL_GL_SetSwapInterval(1);  // may be ignored; the pacer caps anyway
    samples_ = 0;
    // Asks what was really granted, which may differ from the number requested.
    SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &samples_);
    const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    glVersion_ = v ? v : "";
    if (gles_) Log::warning("Desktop: no OpenGL 3.3 core context; running on OpenGL ES 3");
    Log::info("Desktop: " + glVersion_ + " on video driver " + videoDriver() + ", MSAA " + std::to_string(samples_));
    pacer_.setMaxFps(o.maxFps);
    pacer_.reset();
    lastFrameStart_ = -1;
    quit_ = false;
    paused_ = false;
    // Events left from an earlier window must not reach this one.
    impl_->pending.clear();
    SDL_StartTextInput();
    iconSet_ = false;
    if (!o.iconPath.empty()) setIcon(o.iconPath);
    handCursor_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
    // Set before updateSize(), which skips a maximised or fullscreen window; one opened that way
    // still has a size to return to.
    normalW_ = o.width;
    normalH_ = o.height;
    handShown_ = false;
    updateSize();
    // SDL reports success as 0, the sink as true.
    Clipboard::setPlatformSink([](const std::string& text) { return SDL_SetClipboardText(text.c_str()) == 0; });
    return true;
}

// Order matters: the ImGui backends release GL objects, so they are shut down while the context is
// current and before it is deleted. The context goes before its window, and the video subsystem
// last.
void DesktopBackend::close() {
    if (!window_) return;
    Clipboard::setPlatformSink(nullptr);
    SDL_GL_MakeCurrent(win(window_), context_);
    // Shut down only if the ImGui context the backends were set up for is still the current one,
    // because the shutdown calls work on the current context.
    if (guiContext_ && ImGui::GetCurrentContext() == guiContext_) {
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
    }
    guiContext_ = nullptr;
    Resources::setUploader(nullptr);  // its textures die with the context
    if (handCursor_) SDL_FreeCursor(static_cast<SDL_Cursor*>(handCursor_));
    handCursor_ = nullptr;
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    SDL_DestroyWindow(win(window_));
    window_ = nullptr;
    context_ = nullptr;
    if (sdlStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    sdlStarted_ = false;
}

// Looks for known names anywhere in the string, case-sensitively: "llvmpipe (LLVM 15.0.7, 256
// bits)" matches through its first word.
bool DesktopBackend::isSoftwareRenderer(const std::string& glRenderer) {
    for (const char* name : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR", "swrast"})
        if (glRenderer.find(name) != std::string::npos) return true;
    return false;
}

std::string DesktopBackend::videoDriver() const {
    const char* d = SDL_GetCurrentVideoDriver();
    return d ? d : "";
}

// Rereads both sizes from SDL. Called after each change made here and twice per pumpEvents(), so
// size_ and the pointer scale follow the window.
void DesktopBackend::updateSize() {
    if (!window_) return;
    int dw = 0, dh = 0, ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(win(window_), &dw, &dh);
    SDL_GetWindowSize(win(window_), &ww, &wh);
    if (dw <= 0 || dh <= 0) {
        dw = ww;
        dh = wh;
    }
    size_ = {static_cast<float>(dw), static_cast<float>(dh)};
    // The fullscreen-desktop flag contains the SDL_WINDOW_FULLSCREEN bit, so this test covers it
    // too. Only a normal window's size is remembered for setFullscreen(false).
    if (!(SDL_GetWindowFlags(win(window_)) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED)) && ww > 0 && wh > 0) {
        normalW_ = ww;
        normalH_ = wh;
    }
    // SDL gives pointer positions in window units while size_ is in pixels: a 540 wide window with
    // a 1080 wide drawable gives a scale of 2. A zero window side falls back to 1.
    impl_->feeder.setPixelScale({ww > 0 ? static_cast<float>(dw) / static_cast<float>(ww) : 1.0f,
                                 wh > 0 ? static_cast<float>(dh) / static_cast<float>(wh) : 1.0f});
}

// Unlike resizeWindow(), leaves fullscreen and maximised states alone; size_ follows at the next
// updateSize().
void DesktopBackend::setWindowSize(int width, int height) {
    if (window_) SDL_SetWindowSize(win(window_), width, height);
}

Vec2 DesktopBackend::screenSize() const { return size_; }

// Asks SDL afresh rather than using size_; without a window the default state is returned.
WindowState DesktopBackend::windowState() const {
    WindowState s;
    if (!window_) return s;
    SDL_GetWindowSize(win(window_), &s.width, &s.height);
    SDL_GL_GetDrawableSize(win(window_), &s.drawableWidth, &s.drawableHeight);
    Uint32 f = SDL_GetWindowFlags(win(window_));
    s.fullscreen = (f & SDL_WINDOW_FULLSCREEN) != 0;
    s.maximized = (f & SDL_WINDOW_MAXIMIZED) != 0;
    s.title = SDL_GetWindowTitle(win(window_));
    s.icon = iconSet_;
    return s;
}

// Leaves fullscreen and maximised first, since the requested size is meant for a normal window.
void DesktopBackend::resizeWindow(int width, int height) {
    if (!window_) return;
    Uint32 f = SDL_GetWindowFlags(win(window_));
    if (f & SDL_WINDOW_FULLSCREEN) SDL_SetWindowFullscreen(win(window_), 0);
    if (f & SDL_WINDOW_MAXIMIZED) SDL_RestoreWindow(win(window_));
    SDL_SetWindowSize(win(window_), width, height);
    updateSize();
    Application::get().requestRedraw();
}

void DesktopBackend::setFullscreen(bool on) {
    if (!window_) return;
    SDL_SetWindowFullscreen(win(window_), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    // Back from fullscreen, a window that was not maximised gets its normal
    // size again (without a window manager, or when it opened fullscreen,
    // nothing else would give it back).
    if (!on && !(SDL_GetWindowFlags(win(window_)) & SDL_WINDOW_MAXIMIZED) && normalW_ > 0)
        SDL_SetWindowSize(win(window_), normalW_, normalH_);
    updateSize();
    Application::get().requestRedraw();
}

void DesktopBackend::maximizeWindow() {
    if (!window_) return;
    SDL_MaximizeWindow(win(window_));
    updateSize();
    Application::get().requestRedraw();
}

void DesktopBackend::setIcon(const std::string& path) {
    TextureRef t = Resources::loadTexture(path);
    if (!t || !t->ensurePixels() || t->rgba.empty()) return;  // the loader logged why
    // The surface borrows the texture's pixels, so t must stay alive until it is freed. Rows are
    // width * 4 bytes, four bytes per pixel.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(t->rgba.data(), t->width, t->height, 32, t->width * 4,
                                                           SDL_PIXELFORMAT_RGBA32);
    if (!icon) return;
    SDL_SetWindowIcon(win(window_), icon);  // SDL copies the pixels
    SDL_FreeSurface(icon);
    iconSet_ = true;
}

// Calls SDL only when the wish differs from what is shown, so it is cheap to run each frame.
void DesktopBackend::updateCursor() {
    bool hand = PointerCursor::handWanted();
    if (hand == handShown_ || !handCursor_) return;
    handShown_ = hand;
    SDL_SetCursor(hand ? static_cast<SDL_Cursor*>(handCursor_) : SDL_GetDefaultCursor());
}

void DesktopBackend::setUpGui() {
    ImGuiContext* ctx = ImGui::GetCurrentContext();
    if (!ctx || ctx == guiContext_) return;
    // A new ImGui context (the first, or one made after a reset): set its backends up.
    ImGui_ImplSDL2_InitForOpenGL(win(window_), context_);
    // The shader version has to suit the kind of context that open() obtained.
    ImGui_ImplOpenGL3_Init(gles_ ? "#version 300 es" : "#version 330");
    guiContext_ = ctx;
}

void DesktopBackend::pumpEvents() {
    if (!window_) return;
    SDL_GL_MakeCurrent(win(window_), context_);
    // Before feeding, so that pointer events are scaled by the current size; repeated after the
    // loop because events may have come with a resize.
    updateSize();
    auto& pending = impl_->pending;
    impl_->feeder.beginFrame();
    SDL_Event e;
    while (SDL_PollEvent(&e)) pending.push_back(e);
    while (!pending.empty()) {
        const SDL_Event& ev = pending.front();
        if (ev.type == SDL_QUIT) {
            quit_ = true;
        } else if (ev.type == SDL_WINDOWEVENT) {
            switch (ev.window.event) {
                case SDL_WINDOWEVENT_CLOSE: quit_ = true; break;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_SIZE_CHANGED: Application::get().requestRedraw(); break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    // paused_ makes the notifications pair up: one pause per minimising, and a
                    // resume only after a pause.
                    if (!paused_) {
                        paused_ = true;
                        Application::get().sendPause(true);
                    }
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    Application::get().requestRedraw();
                    if (paused_) {
                        paused_ = false;
                        Application::get().sendPause(false);
                    }
                    break;
                default: break;
            }
        } else {
            // Tells the feeder whether another motion follows directly; pending[1] is read only
            // when a second event exists.
            bool nextIsMotion = ev.type == SDL_MOUSEMOTION && pending.size() > 1 && pending[1].type == SDL_MOUSEMOTION;
            // A deferred event is not popped: leaving the loop keeps it and those behind it, in
            // order, for the next frame.
            if (impl_->feeder.feed(ev, nextIsMotion) == SdlInputFeeder::Result::Defer) break;
        }
        // ev refers to the front element, so it may be removed only once its handling is over.
        pending.pop_front();
    }
    updateSize();
    setUpGui();
    if (guiContext_ && ImGui::GetCurrentContext() == guiContext_) ImGui_ImplOpenGL3_NewFrame();
}

// The first frame after open() has no predecessor and counts as 1/60 second. Long gaps are
// returned unclamped.
double DesktopBackend::nextFrameSeconds() {
    double now = nowSeconds();
    double dt = lastFrameStart_ < 0 ? 1.0 / 60.0 : now - lastFrameStart_;
    lastFrameStart_ = now;
    return dt;
}

void DesktopBackend::presentFrame() {
    if (!window_) return;
    // Nothing new drawn: the window keeps the picture it shows (and the back
    // buffer, which screenshots read, still holds it).
    if (!Application::get().frameUnchanged()) SDL_GL_SwapWindow(win(window_));
    updateCursor();
    // Measured after the swap, so time spent there counts. With a period of 0.02 s and the last
    // frame due at 10.00, finishing at 10.005 waits 0.015 s; finishing at 10.05 is over a period
    // late and waits 0.
    double wait = pacer_.waitAfterFrame(nowSeconds());
    if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
}

// Fills w, h and rgba from the back buffer of the window. rgba is touched only after a successful
// read, while w and h may already be set on failure.
bool DesktopBackend::readFrame(int& w, int& h, std::vector<std::uint8_t>& rgba, std::string* error) {
    if (!window_) {
        if (error) *error = "no window";
        return false;
    }
    SDL_GL_MakeCurrent(win(window_), context_);
    w = static_cast<int>(size_.x);
    h = static_cast<int>(size_.y);
    if (w <= 0 || h <= 0) {
        if (error) *error = "the window has no size";
        return false;
    }
    // Mesa (Xvfb, the offscreen driver) keeps the back buffer's contents after a swap,
    // so it still holds the frame just presented.
    std::vector<std::uint8_t> raw(static_cast<size_t>(w) * h * 4);
    // Reads from the window itself, whatever framebuffer was bound for reading before; the binding
    // is not restored.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    if (glGetError() != GL_NO_ERROR) {
        if (error) *error = "the frame cannot be read back";
        return false;
    }
    // GL rows run bottom to top; pictures top to bottom.
    rgba.resize(raw.size());
    const size_t row = static_cast<size_t>(w) * 4;
    // Picture row y comes from GL row h - 1 - y: with h = 3, row 0 is copied from row 2, and row 1
    // stays in the middle.
    for (int y = 0; y < h; ++y)
        std::copy(raw.begin() + static_cast<std::ptrdiff_t>(row * (h - 1 - y)),
                  raw.begin() + static_cast<std::ptrdiff_t>(row * (h - y)),
                  rgba.begin() + static_cast<std::ptrdiff_t>(row * y));
    // Alpha is each fourth byte (3, 7, 11, ...); whatever blending left there would make the saved
    // picture see-through.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // the screen is opaque
    return true;
}

bool DesktopBackend::screenshot(const std::string& path, std::string& error) {
    int w = 0, h = 0;
    std::vector<std::uint8_t> px;
    if (!readFrame(w, h, px, &error)) return false;
    if (!Resources::writePng(path, w, h, px.data())) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace eng

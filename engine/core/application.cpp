#include "engine/core/application.h"

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cstdlib>

#include "engine/core/clipboard.h"
#include "engine/core/component.h"
#include "engine/core/cursor.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/messaging.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"

namespace eng {
namespace {
GuiEvent g_guiEvent;
std::vector<std::string> g_openedUrls;

// The GUI passes' walking order (higher guiDepth first, creation order among
// equals), sorted again only when the live components or a depth changed.
struct GuiOrder {
    std::uint64_t revision = 0;
    std::vector<Component*> sorted;
    std::vector<int> depths;

    const std::vector<Component*>& of(const Scene& scene) {
        bool same = revision == Scene::liveRevision() && depths.size() == sorted.size();
        for (size_t i = 0; same && i < sorted.size(); ++i) same = sorted[i]->guiDepth == depths[i];
        if (same) return sorted;
        sorted = scene.liveComponents();
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](Component* a, Component* b) { return a->guiDepth > b->guiDepth; });
        depths.resize(sorted.size());
        for (size_t i = 0; i < sorted.size(); ++i) depths[i] = sorted[i]->guiDepth;
        revision = Scene::liveRevision();
        ++sortings;
        return sorted;
    }
    std::uint64_t sortings = 0;  // grows with every new order
};
GuiOrder g_guiOrder;

// The list a frame step walks: a copy, since callbacks may change the scene.
std::vector<Component*> g_walk;
// A component of a list taken at scene revision `rev` is still active and
// enabled while no change to the scene's live set happened since; after one,
// it is asked.
inline bool stillLive(const Component* c, std::uint64_t rev) {
    return Scene::liveRevision() == rev || c->isActiveAndEnabled();
}

// The components of a list whose hook is not known to be empty, kept while
// the list stays the same and no hook was found empty since.
struct HookList {
    Component::EmptyHook hook;
    std::uint64_t source = 0;  // the scene revision or the GUI order it was taken from
    bool stale = true;
    std::vector<Component*> list;

    const std::vector<Component*>& of(const std::vector<Component*>& from, std::uint64_t sourceKey) {
        if (stale || source != sourceKey) {
            list.clear();
            for (auto* c : from)
                if (!c->hookIsEmpty(hook)) list.push_back(c);
            source = sourceKey;
            stale = false;
        }
        return list;
    }
    // After a walk: a hook met empty for the first time leaves the list.
    void noteCalled(const Component* c) {
        if (c->hookIsEmpty(hook)) stale = true;
    }
    // Calls `call` on each component of the list taken from `from` that is
    // still live when its turn comes.
    template <class Call>
    void walk(const std::vector<Component*>& from, std::uint64_t sourceKey, Call call) {
        const std::uint64_t rev = Scene::liveRevision();
        g_walk = of(from, sourceKey);
        for (auto* c : g_walk)
            if (stillLive(c, rev)) {
                call(c);
                if (Scene::liveRevision() == rev) noteCalled(c);
            }
    }
};
HookList g_fixedList{Component::kEmptyFixedUpdate, 0, true, {}};
HookList g_updateList{Component::kEmptyUpdate, 0, true, {}};
HookList g_guiList{Component::kEmptyGui, 0, true, {}};
}  // namespace

const GuiEvent& GuiEvent::current() { return g_guiEvent; }

float Screen::dpi = 0;
WindowState HeadlessBackend::windowState() const {
    WindowState w;
    w.width = w.drawableWidth = static_cast<int>(screen_.x);
    w.height = w.drawableHeight = static_cast<int>(screen_.y);
    w.fullscreen = fullscreen_;
    w.maximized = maximized_;
    return w;
}

void HeadlessBackend::resizeWindow(int width, int height) {
    fullscreen_ = maximized_ = false;
    screen_ = normal_ = {static_cast<float>(width), static_cast<float>(height)};
}

void HeadlessBackend::setFullscreen(bool on) {
    fullscreen_ = on;
    screen_ = on || maximized_ ? Vec2{kDisplayWidth, kDisplayHeight} : normal_;
}

void HeadlessBackend::maximizeWindow() {
    maximized_ = true;
    screen_ = {kDisplayWidth, kDisplayHeight};
}

int Screen::width() {
    auto* b = Application::get().backend();
    return b ? static_cast<int>(b->screenSize().x) : 1080;
}
int Screen::height() {
    auto* b = Application::get().backend();
    return b ? static_cast<int>(b->screenSize().y) : 1920;
}
// A square screen counts as portrait.
bool Screen::portrait() { return height() >= width(); }

Application& Application::get() {
    static Application app;
    return app;
}

void Application::setBackend(Backend* backend) { backend_ = backend; }

// Systems are called in the order they were added, and adding one twice has no effect. The pointer
// is not owned, so the system must outlive its place in the list. runFrame() iterates the list
// directly, so callbacks must not add or remove systems.
void Application::addSystem(EngineSystem* s) {
    if (std::find(systems_.begin(), systems_.end(), s) == systems_.end()) systems_.push_back(s);
}
void Application::removeSystem(EngineSystem* s) {
    systems_.erase(std::remove(systems_.begin(), systems_.end(), s), systems_.end());
}

void Application::addResetHook(const std::string& name, std::function<void()> reset) {
    for (auto& r : resets_)
        if (r.first == name) {
            // A hook added again under the same name replaces the old one but keeps its place in
            // the order.
            r.second = std::move(reset);
            return;
        }
    resets_.emplace_back(name, std::move(reset));
}

void Application::resetRun() {
    Scene::current().clear();
    Routines::reset();
    Messaging::reset();
    Time::reset();
    Input::reset();
    PointerCursor::reset();
    g_openedUrls.clear();
    Clipboard::reset();
    quitRequested_ = false;
    quitDone_ = false;
    redrawRequested_ = true;
    for (auto& r : resets_) r.second();
}

void Application::runFrame() {
    Scene& scene = Scene::current();
    // 1. clocks
    double real = backend_ ? backend_->nextFrameSeconds() : 1.0 / 60.0;
    if (real < 0) real = 0;
    // A stalled frame must not fire a burst of steps: game time is clamped,
    // real time (what `wait` and time-outs count) is not.
    double dt = std::min(real, 0.25);
    Time::frameCount++;
    Time::unscaledDeltaTime = static_cast<float>(dt);
    Time::realtimeSinceStartup += real;
    Time::deltaTime = static_cast<float>(dt * Time::timeScale);
    Time::time += dt * Time::timeScale;

    // 2. input (the driver feeds its events before calling runFrame)
    if (backend_) backend_->pumpEvents();
    for (auto* s : systems_) s->beginFrame();

    // 3. fixed steps
    if (Time::fixedDeltaTime > 0) {
        while (Time::fixedTime + Time::fixedDeltaTime <= Time::time + 1e-9) {
            Time::fixedTime += Time::fixedDeltaTime;
            Time::inFixedStep = true;
            for (auto* s : systems_) s->fixedStep(Time::fixedDeltaTime);
            g_fixedList.walk(scene.liveComponents(), Scene::liveRevision(), [](Component* c) { c->fixedUpdate(); });
            Time::inFixedStep = false;
        }
    }

    // 4. starts and updates
    scene.runStarts();
    g_updateList.walk(scene.updateSequence(), Scene::liveRevision(), [](Component* c) { c->update(); });

    // 5. delayed messages and routines
    Messaging::runDue();
    Routines::resumeDue();

    // 6. systems after update
    for (auto* s : systems_) s->afterUpdate();

    // 7. GUI passes
    for (auto* s : systems_) s->guiBegin();
    auto runPass = [&](GuiPass pass, int index) {
        g_guiEvent.pass = pass;
        g_guiEvent.eventIndex = index;
        for (auto* s : systems_) s->guiPassBegin(pass);
        const auto& order = g_guiOrder.of(scene);
        g_guiList.walk(order, g_guiOrder.sortings, [](Component* c) {
            g_guiEvent.componentDepth = c->guiDepth;
            c->onGUI();
        });
        for (auto* s : systems_) s->guiPassEnd(pass);
    };
    runPass(GuiPass::Layout, -1);
    const auto& events = Input::frameEvents();
    for (size_t i = 0; i < events.size(); ++i) {
        GuiPass p = GuiPass::None;
        switch (events[i].type) {
            case InputEvent::Type::PointerDown: p = GuiPass::PointerDown; break;
            case InputEvent::Type::PointerUp: p = GuiPass::PointerUp; break;
            case InputEvent::Type::PointerMove: p = GuiPass::PointerMove; break;
            case InputEvent::Type::KeyDown: p = GuiPass::KeyDown; break;
            case InputEvent::Type::KeyUp: p = GuiPass::KeyUp; break;
            case InputEvent::Type::Text: p = GuiPass::Text; break;
        }
        runPass(p, static_cast<int>(i));
    }
    runPass(GuiPass::Repaint, -1);
    g_guiEvent = GuiEvent{};
    for (auto* s : systems_) s->guiEnd();

    // 8. render
    frameUnchanged_ = false;
    for (auto* s : systems_) s->render();
    if (backend_) backend_->presentFrame();

    // 9. end of frame
    for (auto* s : systems_) s->endFrame();
    scene.flushDestroyed();
    Input::beginFrame();
    // Loading (scene data, pictures, fonts, the GL driver's shader compiler)
    // leaves freed heap behind: once the first screens are up, give it back.
    if (Time::frameCount == 30 || Time::frameCount == 300) malloc_trim(0);
}

bool Application::takeRedrawRequest() {
    bool r = redrawRequested_;
    redrawRequested_ = false;
    return r;
}

void Application::runFrames(int n) {
    for (int i = 0; i < n; ++i) runFrame();
}

void Application::sendPause(bool paused) {
    for (auto* c : Scene::current().activeComponents()) c->onApplicationPause(paused);
}

void Application::quit() {
    quitRequested_ = true;
    if (quitDone_) return;
    // Set before the callbacks, so a component that calls quit() from onApplicationQuit() returns
    // early instead of recursing.
    quitDone_ = true;
    for (auto* c : Scene::current().activeComponents()) c->onApplicationQuit();
    for (auto* s : systems_) s->shutdown();
}

bool openURL(const std::string& url) {
    auto starts = [&](const char* p) { return url.rfind(p, 0) == 0; };
    if (!(starts("http://") || starts("https://"))) {
        Log::warning("Refused to open an address that is not http or https: " + url);
        return false;
    }
    g_openedUrls.push_back(url);
    // A headless run starts no process but still records the address and reports success.
    if (Application::get().headless()) {
        Log::info("Open address: " + url);
        return true;
    }
    // No shell: the address is passed as one argument to xdg-open.
    pid_t pid = fork();
    if (pid == 0) {
        // The second fork orphans the process that becomes xdg-open, so the system reaps it and no
        // zombie is left. The parent waits only for the middle process, which exits at once.
        pid_t inner = fork();
        if (inner == 0) {
            execlp("xdg-open", "xdg-open", url.c_str(), static_cast<char*>(nullptr));
            // Reached only when execlp fails. _exit skips the exit handlers and stream buffers
            // copied from the parent.
            _exit(127);
        }
        _exit(0);
    }
    if (pid > 0) waitpid(pid, nullptr, 0);
    Log::info("Open address: " + url);
    // True means the first fork worked, not that xdg-open was found or opened anything.
    return pid > 0;
}

const std::vector<std::string>& openedURLs() { return g_openedUrls; }

std::vector<std::string> drainOpenedURLs() {
    std::vector<std::string> out;
    out.swap(g_openedUrls);
    return out;
}

}  // namespace eng

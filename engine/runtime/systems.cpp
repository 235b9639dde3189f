#include "engine/runtime/systems.h"

#include <filesystem>
#include <vector>

#include "engine/ads/ads_service.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/desktop/desktop_backend.h"
#include "engine/desktop/window_keeper.h"
#include "engine/desktop/window_store.h"
#include "engine/driver/driver.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/key_focus.h"
#include "engine/gui/recording.h"
#include "engine/physics/rigidbody_component.h"
#include "engine/prefs/preferences.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "engine/runtime/options.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_element.h"
#include "engine/web/web_request.h"

namespace eng {
namespace Systems {
namespace {

// Web requests advance once per frame. A window's frame never waits for
// them; a simulated (headless) frame lasts as long for the network as it
// does for the game, so answers and time-outs come in the same order.
struct WebSystem : EngineSystem {
    void afterUpdate() override { WebRequest::pollAll(Application::get().headless() ? Time::unscaledDeltaTime : 0.0); }
    void shutdown() override { WebRequest::shutdown(); }
};

std::vector<std::unique_ptr<EngineSystem>> g_systems;

// Where an object's centre shows on screen: through the camera that draws
// it, the one drawn last (on top) that sees the point inside its viewport.
bool locateObject(GameObject* o, Vec2& out) {
    auto cams = Camera::allInDrawOrder();
    // The renderer may sit on a child, and only its layer is used; an object with no renderer
    // skips the layer test and can still be located.
    auto* renderer = o->getComponentInChildren<MeshRenderer>();
    for (auto it = cams.rbegin(); it != cams.rend(); ++it) {
        Camera* cam = *it;
        if (renderer && !cam->drawsLayer(renderer->layer)) continue;
        Vec3 p = cam->worldToScreenPoint(o->transform().position());
        // A point behind the camera could still project to a pixel inside the viewport, so depth
        // is tested before the pixel.
        if (p.z <= cam->nearClip) continue;
        Vec2 px{p.x, p.y};
        if (!cam->pixelInViewport(px)) continue;
        out = px;
        return true;
    }
    return false;
}

// Earlier builds kept the cache inside the data folder; it can always be made
// again, so it is removed there once rather than left to take room.
void dropOldCache(const std::string& dir) {
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) return;
    std::filesystem::remove_all(dir, ec);
    if (!ec) Log::info("Removed the old picture cache " + dir + " (the cache is in " + defaultCacheDir() + " now)");
}

void installDriverHooks() {
    DriverHooks& h = Driver::get().hooks;
    h.music = []() -> std::optional<DriverMusic> {
        auto m = audio::currentMusic();
        if (!m) return std::nullopt;
        return DriverMusic{m->playing, m->clip, m->volume};
    };
    h.buttons = [] {
        std::vector<DriverButton> out;
        for (const auto& b : gui::lastFrameButtons()) out.push_back({b.text, b.style, b.image, b.rect, b.enabled});
        return out;
    };
    h.clicks = [] {
        std::vector<DriverButton> out;
        for (const auto& b : gui::lastFrameClicks()) out.push_back({b.text, b.style, b.image, b.rect, b.enabled});
        return out;
    };
    h.labels = [] {
        std::vector<DriverLabel> out;
        for (const auto& l : gui::lastFrameLabels()) out.push_back({l.text, l.style, l.rect});
        return out;
    };
    h.keyFocus = []() -> std::optional<DriverButton> {
        auto f = gui::keyFocus();
        if (!f) return std::nullopt;
        return DriverButton{f->text, f->style, f->image, f->rect, f->enabled};
    };
    h.locate = locateObject;
    h.color = [](GameObject* o, Color& c) {
        auto* mr = o->getComponent<MeshRenderer>();
        if (!mr) return false;
        c = mr->material().color;
        return true;
    };
    h.prefs = [] {
        std::vector<DriverPref> out;
        for (const auto& e : Preferences::keys()) {
            DriverPref p;
            p.key = e.key;
            switch (e.type) {
                case PrefType::Int:
                    p.type = "int";
                    p.i = e.intValue;
                    break;
                case PrefType::Float:
                    p.type = "float";
                    p.f = e.floatValue;
                    break;
                case PrefType::String:
                    p.type = "string";
                    p.s = e.stringValue;
                    break;
            }
            out.push_back(std::move(p));
        }
        return out;
    };
}
}  // namespace

std::unique_ptr<Backend> makeBackend(const Options& o, std::string& error) {
    if (o.headless) {
        Vec2 screen{o.screenW ? static_cast<float>(o.screenW) : 1080.0f,
                    o.screenH ? static_cast<float>(o.screenH) : 1920.0f};
        return std::make_unique<HeadlessBackend>(screen, o.frameMs / 1000.0);
    }
    auto desktop = std::make_unique<DesktopBackend>();
    WindowOptions w;
    w.width = o.screenW ? o.screenW : 540;
    w.height = o.screenH ? o.screenH : 960;
    w.title = "Ludo";
    w.iconPath = "GUI/icon";
    // The window the player left: its size unless --screen asks for one, and
    // fullscreen or maximised as it was.
    if (auto stored = WindowStore::load(Application::get().info.dataPath)) {
        if (!o.screenW) {
            w.width = stored->width;
            w.height = stored->height;
            w.fitToDisplay = true;
        }
        w.fullscreen = stored->fullscreen;
        w.maximized = stored->maximized;
    }
    if (!desktop->open(w, &error)) return nullptr;
    return desktop;
}

void startAll(const Options& o, Backend* backend) {
    Application& app = Application::get();
    Physics::install();
    audio::init(o.headless, /*afterFirstFrame=*/true);
    tween::init();
    if (!gui::init()) Log::error("GUI fonts could not be loaded; texts are not drawn");
    gui::setDrawing(!o.headless);  // headless nothing is shown: no draw commands are made
    ui::registerTypes();
    ads::install();  // after the GUI: its cards are above every control
    auto renderer = std::make_unique<Renderer>();
    // The picture the game opens on is kept between launches: in the user's
    // cache folder, or with --data-dir in that folder's cache/ (so a test's
    // run keeps everything it writes in its own folder).
    if (!o.headless) renderer->cacheDir = o.dataDir.empty() ? defaultCacheDir() : app.info.dataPath + "/cache";
    if (!o.headless && o.dataDir.empty()) dropOldCache(app.info.dataPath + "/cache");
    g_systems.push_back(std::move(renderer));
    g_systems.push_back(std::make_unique<WebSystem>());
    g_systems.push_back(std::make_unique<WindowKeeper>(backend, o.headless ? "" : app.info.dataPath));
    for (auto& s : g_systems) app.addSystem(s.get());
    installDriverHooks();
}

void stopAll() {
    Application& app = Application::get();
    for (auto& s : g_systems) app.removeSystem(s.get());
    g_systems.clear();
    ads::uninstall();
    audio::shutdown();
    gui::shutdown();
    Physics::uninstall();
}

}  // namespace Systems
}  // namespace eng

#include "engine/runtime/systems.h"

#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/physics/rigidbody_component.h"
#include "engine/tween/tween.h"
#include "engine/driver/driver.h"
#include "engine/prefs/preferences.h"
#include "engine/web/web_request.h"

namespace eng {
namespace Systems {
namespace {

// Web requests advance once per frame, never blocking it.
struct WebSystem : EngineSystem {
    void afterUpdate() override { WebRequest::pollAll(); }
    void shutdown() override { WebRequest::shutdown(); }
};

std::vector<std::unique_ptr<EngineSystem>> g_systems;

void installDriverHooks() {
    DriverHooks& h = Driver::get().hooks;
    h.music = []() -> std::optional<DriverMusic> {
        auto m = audio::currentMusic();
        if (!m) return std::nullopt;
        return DriverMusic{m->playing, m->clip, m->volume};
    };
    h.prefs = [] {
        std::vector<DriverPref> out;
        for (const auto& e : Preferences::keys()) {
            DriverPref p;
            p.key = e.key;
            switch (e.type) {
                case PrefType::Int: p.type = "int"; p.i = e.intValue; break;
                case PrefType::Float: p.type = "float"; p.f = e.floatValue; break;
                case PrefType::String: p.type = "string"; p.s = e.stringValue; break;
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
    error = "cannot open a window (the desktop backend is not available in this build)";
    return nullptr;
}

void startAll(const Options& o, Backend*) {
    Application& app = Application::get();
    Physics::install();
    audio::init(o.headless);
    tween::init();
    g_systems.push_back(std::make_unique<WebSystem>());
    for (auto& s : g_systems) app.addSystem(s.get());
    installDriverHooks();
}

void stopAll() {
    Application& app = Application::get();
    for (auto& s : g_systems) app.removeSystem(s.get());
    g_systems.clear();
    audio::shutdown();
    Physics::uninstall();
}

}  // namespace Systems
}  // namespace eng

#pragma once
// A fresh headless application run in this process with the dialog kit's
// objects of the game's main scene (the controller with every dialog, the
// touch shield, the debug gallery), the board camera and floor for the
// touch shield, and a `Caller` object that records the answers it gets.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/registration.h"
#include "dialogs/requester_controller.h"
#include "engine/audio/audio_system.h"
#include "engine/core/application.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/recording.h"
#include "engine/locale/localization.h"
#include "engine/physics/rigidbody_component.h"
#include "engine/render/renderer.h"
#include "engine/res/resources.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_element.h"
#include "tests/support/gui_press.h"
#include "tests/support/screen_run.h"

namespace dialogtest {

// Records every by-name call that reaches it: method and argument.
class Caller : public eng::Component {
public:
    struct Call {
        std::string method;
        eng::Value arg;
        long frame;
    };
    static inline std::vector<Call> calls;
    std::function<void(const std::string&, const eng::Value&)> onCall;
    void awake() override {
        for (const char* m : {"answer", "answer2", "closed"})
            bind(m, [this, m](const eng::Value& v) {
                calls.push_back({m, v, eng::Time::frameCount});
                if (onCall) onCall(m, v);
            });
    }
};

// The main scene's objects that belong to the dialog kit, plus `keep`.
// `edit` may change the scene values before the scene is built.
inline std::string dialogScene(const std::function<void(nlohmann::json&)>& edit = {},
                               std::set<std::string> keep = {"MainCamera", "Floor"}) {
    std::ifstream in(std::string(LUDO_SOURCE_DIR) + "/assets/scenes/main.json");
    nlohmann::json all = nlohmann::json::parse(in);
    std::set<std::string> roots = {"RequesterController", "DialogTouchShield"};
    roots.insert(keep.begin(), keep.end());
    std::map<std::string, std::string> parentOf;
    for (const auto& o : all["objects"]) parentOf[o["name"]] = o.value("parent", "");
    auto rootOf = [&](std::string n) {
        while (!parentOf[n].empty()) n = parentOf[n];
        return n;
    };
    nlohmann::json out = {{"objects", nlohmann::json::array()}};
    for (const auto& o : all["objects"])
        if (roots.count(rootOf(o["name"]))) out["objects"].push_back(o);
    out["objects"].push_back({{"name", "Caller"}, {"components", {{{"type", "Caller"}}}}});
    if (edit) edit(out);
    return out.dump();
}

// The components of the object `name` in an edited scene (for `edit`).
inline nlohmann::json& componentValues(nlohmann::json& scene, const std::string& object, const std::string& type) {
    for (auto& o : scene["objects"])
        if (o["name"] == object)
            for (auto& c : o["components"])
                if (c["type"] == type) {
                    if (!c.contains("values")) c["values"] = nlohmann::json::object();
                    return c["values"];
                }
    static nlohmann::json none;
    ADD_FAILURE() << "no " << type << " on " << object;
    return none;
}

class DialogRun : public ::testing::Test {
protected:
    eng::HeadlessBackend backend{{1080, 1920}, 1.0 / 60.0};

    void SetUp() override {
        if (ludotest::firstSetUpOf<DialogRun>()) {
            eng::audio::init(true);
            eng::tween::init();
            eng::Physics::install();
            eng::registerRenderComponents();
            eng::ui::registerTypes();
            eng::ComponentFactory::add<Caller>("Caller");
        }
        ludo::registerDialogComponents();
        ludotest::beginScreenRun(backend, "EN");
        Caller::calls.clear();
    }
    void TearDown() override {
        eng::Application::get().resetRun();
        eng::Application::get().setBackend(nullptr);
    }

    void load(const std::string& scene = dialogScene()) {
        ASSERT_TRUE(eng::Scene::current().loadText(scene));
        frames(1);
        ludo::RequesterController::drainPlayed();
    }
    void frames(int n = 1) { eng::Application::get().runFrames(n); }
    void seconds(float s) { frames(static_cast<int>(s * 60 + 0.5f)); }
    eng::GameObject* caller() { return eng::Scene::current().findAny("Caller"); }

    const eng::gui::RecordedButton* button(const std::string& label) { return ludotest::enabledButton(label); }
    bool press(const std::string& label) { return ludotest::pressButton(label); }
    void type(const std::string& text) {
        eng::Input::feedText(text);
        frames();
    }
    bool logged(const std::string& text) {
        for (const auto& e : eng::Log::peek())
            if (e.text == text) return true;
        return false;
    }
    // Which of the controller's clips were played since the last call.
    std::vector<std::string> sounds() {
        std::vector<std::string> out;
        auto* c = ludo::RequesterController::instance;
        for (const auto& clip : ludo::RequesterController::drainPlayed()) {
            if (c && clip == c->exitButtonSnd) out.push_back("exit");
            else if (c && clip == c->buttonSnd) out.push_back("button");
            else if (c && clip == c->quickMessageSnd) out.push_back("message");
            else out.push_back("other");
        }
        return out;
    }
};

}  // namespace dialogtest

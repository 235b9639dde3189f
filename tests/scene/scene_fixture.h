#pragma once
// Loads the game's main scene with the engine parts it is drawn with
// (rendering, physics), the scene's own models, the chips' drawing and the
// shell (which gives the board camera its height when it starts), but
// without the match engine: tests move chips through the match's
// class-wide positions and switch objects themselves.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/register_scene.h"
#include "app/registration.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/physics/rigidbody_component.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "match/brikke_logic.h"
#include "match/ludo_game_logic.h"
#include "match/rules/board.h"

namespace scenetest {

inline std::string mainScenePath() { return std::string(LUDO_SOURCE_DIR) + "/assets/scenes/main.json"; }

// Registers what the main scene is built from, runs a fresh application run
// on `backend` and loads the scene. Unknown component types (the match, the
// shell) are skipped by the loader with a log line.
inline bool loadMainScene(eng::Backend* backend) {
    eng::Log::setEchoToStderr(false);
    auto& app = eng::Application::get();
    app.setBackend(backend);
    eng::Physics::install();
    eng::registerRenderComponents();
    ludo::registerSceneComponents();
    eng::ComponentFactory::add<ludo::BrikkeLogic>("BrikkeLogic");
    ludo::registerShellComponents();
    app.resetRun();
    for (auto& p : ludo::LudoGameLogic::brikkePos) p = 0;
    for (auto& c : ludo::LudoGameLogic::canMove) c = ludo::kCannotMove;
    ludo::LudoGameLogic::brikkeSelected = ludo::kNoChip;
    return eng::Scene::current().loadFile(mainScenePath());
}

inline eng::GameObject* object(const std::string& name) {
    eng::GameObject* o = eng::Scene::current().findAny(name);
    EXPECT_NE(o, nullptr) << "no object " << name << " in the main scene";
    return o;
}

class HeadlessScene : public ::testing::Test {
protected:
    explicit HeadlessScene(eng::Vec2 screen = {1080, 1920}) : backend_(screen) {}
    void SetUp() override { ASSERT_TRUE(loadMainScene(&backend_)); }
    void TearDown() override {
        eng::Application::get().resetRun();
        eng::Application::get().setBackend(nullptr);
    }
    eng::HeadlessBackend backend_;
};

}  // namespace scenetest

// The game's steps (shell, network poll, online turns, match, die) update in
// the order app/update_order.h states, not in the order the scene data lists
// their objects: the main scene as written, and the same scene backwards.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <typeindex>
#include <utility>

#include "app/game_setup.h"
#include "app/update_order.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/runtime/runtime.h"
#include "match/dice_control.h"
#include "match/ludo_game_logic.h"
#include "online/room_client.h"
#include "online/rpc_turn_based_controller.h"
#include "scene_fixture.h"
#include "shell/init.h"

namespace {

// The steps among `walk`, by the type name the scene data gives them.
std::vector<std::string> steps(const std::vector<eng::Component*>& walk) {
    static const std::pair<std::type_index, const char*> kTypes[] = {
        {typeid(ludo::_init), "_init"},
        {typeid(ludo::RoomClient), "RoomClient"},
        {typeid(ludo::RPC_TurnBased_Controller), "RPC_TurnBased_Controller"},
        {typeid(ludo::LudoGameLogic), "LudoGameLogic"},
        {typeid(ludo::diceControl), "diceControl"},
    };
    std::vector<std::string> out;
    for (const eng::Component* c : walk)
        for (const auto& [type, name] : kTypes)
            if (std::type_index(typeid(*c)) == type) out.push_back(name);
    return out;
}

class UpdateOrder : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Log::setEchoToStderr(false);
        char folder[] = "/tmp/ludo-update-order-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        dir_ = folder;
        eng::Options options;
        options.headless = true;
        options.dataDir = dir_;
        ASSERT_TRUE(eng::Runtime::start(options));
        started_ = true;
    }
    void TearDown() override {
        if (started_) eng::Runtime::stop();
        std::filesystem::remove_all(dir_);
    }
    bool load(const nlohmann::json& scene) {
        std::string path = dir_ + "/scene.json";
        std::ofstream(path) << scene.dump();
        return ludo::setUpGame(path.c_str());
    }
    std::string dir_;
    bool started_ = false;
};

TEST_F(UpdateOrder, TheGamesStepsUpdateInTheStatedOrderWhereverTheSceneListsThem) {
    std::ifstream in(scenetest::mainScenePath());
    nlohmann::json scene = nlohmann::json::parse(in);
    eng::Scene& s = eng::Scene::current();

    ASSERT_TRUE(load(scene));
    EXPECT_EQ(steps(s.updateSequence()), ludo::updateOrder());

    eng::Application::get().resetRun();
    std::reverse(scene["objects"].begin(), scene["objects"].end());
    ASSERT_TRUE(load(scene));
    // The data did reorder them: the die's object now comes first.
    std::vector<std::string> created = steps(s.liveComponents());
    ASSERT_EQ(created.size(), ludo::updateOrder().size());
    EXPECT_EQ(created.front(), "diceControl");
    EXPECT_EQ(created.back(), "_init");
    EXPECT_EQ(steps(s.updateSequence()), ludo::updateOrder());
    eng::Application::get().runFrame();  // the reordered scene still runs a frame
}

}  // namespace

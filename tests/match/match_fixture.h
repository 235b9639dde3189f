#pragma once
// A fresh headless application run with the match test scene loaded, a
// stand-in for the shell's overlay flag and yes-routines, a counting ads
// receiver and a sound recorder. Frames are stepped by the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/component.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/messaging.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/locale/localization.h"
#include "engine/physics/rigidbody_component.h"
#include "engine/prefs/preferences.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_emitter.h"
#include "engine/render/text_mesh.h"
#include "match/brikke_logic.h"
#include "match/dice_control.h"
#include "match/ludo_game_logic.h"
#include "match/match_calls.h"
#include "match/match_components.h"
#include "match/rules/computer.h"
#include "match/rules/rules.h"
#include "shell/init_state.h"

namespace matchtest {

using ludo::diceControl;
using ludo::InitState;
using ludo::LudoGameLogic;

// The shell's part in a match: the overlay flag recomputed in every GUI
// pass, and the popup's yes-routines.
struct TestShell : eng::Component {
    void awake() override {
        bind("LudoSaveGame", [] { LudoGameLogic::saveGame(); });
        bind("LudoLoadGame", [] { LudoGameLogic::loadGame(); });
    }
    void onGUI() override {
        if (eng::GuiEvent::current().pass != eng::GuiPass::Layout) return;
        InitState::masterGUITrigger = InitState::showPopupWindow || InitState::showSettings ||
                                      InitState::showExternalGUI || InitState::selectPlayers ||
                                      InitState::showInputChat;
    }
};

struct AdsCounter : eng::Component {
    int interstitials = 0;
    std::vector<bool> banners;
    void awake() override {
        bind("showInterstitial", [this] { ++interstitials; });
        bind("showBanner", [this](const eng::Value& v) { banners.push_back(v.asBool()); });
    }
};

class MatchTest : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60.0;

    void SetUp() override { startRun(); }
    void TearDown() override {
        stopRun();
        std::filesystem::remove_all(dataDir);
    }

    void startRun(bool clearPrefs = true) {
        eng::Log::setEchoToStderr(false);
        auto& app = eng::Application::get();
        app.resetRun();
        app.setBackend(&backend);
        eng::Physics::install();
        for (auto [name, maker] : std::initializer_list<std::pair<const char*, eng::ComponentFactory::Maker>>{
                 {"Camera", [] { return std::make_unique<eng::Camera>(); }},
                 {"MeshRenderer", [] { return std::make_unique<eng::MeshRenderer>(); }},
                 {"ParticleEmitter", [] { return std::make_unique<eng::ParticleEmitter>(); }},
                 {"TextMesh", [] { return std::make_unique<eng::TextMesh>(); }},
                 {"Light", [] { return std::make_unique<eng::Light>(); }}})
            if (!eng::ComponentFactory::has(name)) eng::ComponentFactory::add(name, maker);
        ludo::registerMatchComponents();
        ludo::resetMatchState();
        InitState::reset();
        eng::Localization::setLanguage(eng::Localization::kKeysLanguage);
        dataDir =
            std::filesystem::temp_directory_path() / ("ludo_match_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        if (clearPrefs) std::filesystem::remove_all(dataDir);
        eng::Preferences::open(dataDir.string());
        eng::Random::seed(seed);
        sounds.clear();
        ludo::setSoundHook([this](int n) { sounds.push_back(n); });
        eng::Log::clear();
        ASSERT_TRUE(eng::Scene::current().loadFile(std::string(LUDO_SOURCE_DIR) + "/tests/match/scene_match.json"));
        auto* shell = eng::Scene::current().create("_init");
        shell->addComponent<TestShell>();
        ads = eng::Scene::current().create("AdsController")->addComponent<AdsCounter>();
        ASSERT_FALSE(logged("Unknown component")) << "scene uses a type that is not registered";
        frames(1);
        game = LudoGameLogic::instance();
        ASSERT_NE(game, nullptr);
    }

    void stopRun() {
        ludo::setSoundHook(nullptr);
        eng::Application::get().resetRun();
        eng::Preferences::close();
        eng::Physics::uninstall();
        eng::Application::get().setBackend(nullptr);
    }

    // A quit as the platform sends it, then a new application run on the same store.
    void restartApplication() {
        eng::Application::get().quit();
        stopRun();
        startRun(false);
    }

    void frames(int n) { eng::Application::get().runFrames(n); }
    double now() const { return eng::Time::realtimeSinceStartup; }
    // Runs frames until pred holds (checked before each); false after `seconds`.
    bool runUntil(const std::function<bool()>& pred, double seconds) {
        double end = now() + seconds;
        while (!pred()) {
            if (now() > end) return false;
            frames(1);
        }
        return true;
    }
    bool logged(const std::string& part) const {
        for (const auto& e : eng::Log::peek())
            if (e.text.find(part) != std::string::npos) return true;
        return false;
    }

    eng::GameObject* object(const std::string& name) const { return eng::Scene::current().findAny(name); }
    eng::Camera* cameraOf(const std::string& name) const {
        auto* o = object(name);
        return o ? o->getComponentInChildren<eng::Camera>() : nullptr;
    }
    // Where an object's centre appears through a camera.
    eng::Vec2 screenPointOf(const std::string& name, const std::string& cameraName = "MainCamera") const {
        eng::Vec3 p = cameraOf(cameraName)->worldToScreenPoint(object(name)->transform().position());
        return {p.x, p.y};
    }
    // A tap: pointer down in one frame, up in the next.
    void tap(eng::Vec2 p) {
        eng::Input::feedPointerMove(p);
        eng::Input::feedPointerDown(p);
        frames(1);
        eng::Input::feedPointerUp(p);
        frames(1);
    }
    void touch(const std::string& name, const std::string& cameraName = "MainCamera") {
        tap(screenPointOf(name, cameraName));
    }
    void closePopup() {
        InitState::showPopupWindow = false;
        InitState::popupYesRoutine.clear();
    }
    void pressYes() {
        std::string routine = InitState::popupYesRoutine;
        closePopup();
        eng::Scene::current().find("_init")->getComponent<TestShell>()->receive(routine, {});
    }

    // From the main menu to the first throw of a match against the computer.
    void startAgainstComputer(int players, int colour, int level) {
        InitState::gameIsPlaying = true;
        InitState::showMainMenu = false;
        frames(1);
        ASSERT_EQ(LudoGameLogic::gameStatus, 2);
        game->playComputer();
        InitState::players = players;
        InitState::selectPlayers = false;
        frames(1);
        game->chooseLevel(level);
        frames(1);
        ASSERT_EQ(LudoGameLogic::gameStatus, 3);
        touch(ludo::colourWord(colour).data(), "ColorCamera");
        ASSERT_TRUE(runUntil([] { return LudoGameLogic::gameStatus == 101; }, 1.0));
        ASSERT_EQ(LudoGameLogic::myColorId, colour);
    }

    // Puts the match straight into a given position, in state 101.
    void setPositions(const std::vector<int>& pos) {
        for (int k = 0; k < 16; ++k) LudoGameLogic::brikkePos[k] = k < static_cast<int>(pos.size()) ? pos[k] : 0;
    }

    // Throws (by the roll button) with a rigged face and waits for state 95
    // or for the turn to move on.
    void throwRigged(int face) {
        ASSERT_TRUE(diceControl::rig({face}));
        game->rollDicePressed();
        ASSERT_EQ(LudoGameLogic::gameStatus, 99);
        ASSERT_TRUE(runUntil([] { return LudoGameLogic::gameStatus != 99; }, 15.0));
    }

    // Touches a chip as the player would (the ray from the board camera),
    // moving the die off it first if it lies on top.
    void touchChip(int chip) {
        std::string name = ludo::chipName(chip);
        for (int attempt = 0; attempt < 3; ++attempt) {
            eng::Vec2 p = screenPointOf(name);
            eng::Ray ray = cameraOf("MainCamera")->screenPointToRay(p);
            auto hit = eng::Physics::raycast(ray.origin, ray.direction);
            tap(p);
            if (hit && hit->object == object(name)) return;
        }
        FAIL() << "chip " << name << " cannot be touched";
    }

    eng::HeadlessBackend backend{{1080, 1920}, kFrame};
    std::uint64_t seed = 12345;
    std::filesystem::path dataDir;
    LudoGameLogic* game = nullptr;
    AdsCounter* ads = nullptr;
    std::vector<int> sounds;
};

}  // namespace matchtest

/*
 * Drives one match from an empty application to its final ranking. The calls go in order: open(),
 * one of the start methods, playToEnd(), then close(). Every frame goes through step(), which
 * refreshes the overlay flag, runs the frame and folds changed chip positions into `hash`, so
 * equal hashes stand for equal courses of play. The match itself lives in static fields of the
 * game logic and the shell state, so only one of these objects can be open at a time.
 */
#pragma once
// Whole matches headless through the real turn cycle (no test framework, so
// the benchmarks can use it too): the match test scene in a fresh
// application run, the computer's seats played by the turn cycle, the human
// seats played by the computer's own decision code through real touches (a
// ray from the board camera onto the chip, twice) and the roll button or a
// touch on the die.
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/core/application.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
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
#include "match/dice_control.h"
#include "match/ludo_game_logic.h"
#include "match/match_calls.h"
#include "match/match_components.h"
#include "match/rules/computer.h"
#include "match/rules/rules.h"
#include "shell/init_state.h"

namespace matchtest {

// The application is given the address of `backend`, so the object must stay in place from open()
// to close(); the tests assign a new one only after closing. close() may also be called with no
// open() before it, as a test's tear-down does.
struct HeadlessMatch {
    using G = ludo::LudoGameLogic;
    using S = ludo::InitState;

    eng::HeadlessBackend backend{{1080, 1920}, 1.0 / 30.0};
    G* game = nullptr;
    std::uint64_t hash = 14695981039346656037ULL;
    int moves = 0;
    long frameCount = 0;
    // The positions folded last. Starting at zero means that a board with every chip at 0 counts
    // as no change.
    int last[16] = {};

    // A fresh run with the scene loaded and the seed set; false when the scene is missing.
    bool open(std::uint64_t seed) {
        eng::Log::setEchoToStderr(false);
        auto& app = eng::Application::get();
        app.resetRun();
        app.setBackend(&backend);
        eng::Physics::install();
        registerRender();
        ludo::registerMatchComponents();
        // These fields are static and outlive a run, so without the resets a second match would
        // start from the end of the first.
        ludo::resetMatchState();
        S::reset();
        eng::Localization::setLanguage(eng::Localization::kKeysLanguage);
        eng::Preferences::open((std::filesystem::temp_directory_path() / "ludo_headless_match").string());
        // The directory name is the same for each run, so the store may hold values from an
        // earlier one until they are deleted here.
        eng::Preferences::deleteAll();
        // Seeding comes before the scene is loaded, so random draws made during loading and the
        // first frame already follow the seed.
        eng::Random::seed(seed);
        ludo::setSoundHook([](int) {});
        if (!eng::Scene::current().loadFile(std::string(LUDO_SOURCE_DIR) + "/tests/match/scene_match.json"))
            return false;
        // The instance is fetched only after one frame has run; a null instance makes open()
        // return false.
        step();
        game = G::instance();
        return game != nullptr;
    }

    // The backend is detached last, after the run has been reset, because it is a member and goes
    // away with this object.
    void close() {
        ludo::setSoundHook(nullptr);
        eng::Application::get().resetRun();
        eng::Preferences::close();
        eng::Physics::uninstall();
        eng::Application::get().setBackend(nullptr);
    }

    static void registerRender() {
        using M = eng::ComponentFactory::Maker;
        const std::pair<const char*, M> types[] = {
            {"Camera", [] { return std::make_unique<eng::Camera>(); }},
            {"MeshRenderer", [] { return std::make_unique<eng::MeshRenderer>(); }},
            {"ParticleEmitter", [] { return std::make_unique<eng::ParticleEmitter>(); }},
            {"TextMesh", [] { return std::make_unique<eng::TextMesh>(); }},
            {"Light", [] { return std::make_unique<eng::Light>(); }}};
        // Registrations can remain from an earlier open() in the same process, so a name already
        // known is left alone.
        for (const auto& [name, maker] : types)
            if (!eng::ComponentFactory::has(name)) eng::ComponentFactory::add(name, maker);
    }

    void step() {
        // The shell's overlay flag, as the shell recomputes it.
        S::masterGUITrigger = S::showPopupWindow || S::selectPlayers;
        eng::Application::get().runFrame();
        ++frameCount;
        foldPositions();
    }

    // Folds all sixteen positions whenever at least one differs from the last frame. A chip going
    // from 0 to 1 adds sixteen bytes and one move, and the next unchanged frame adds nothing.
    // Changes within one frame count as a single move.
    void foldPositions() {
        bool changed = false;
        for (int k = 0; k < 16; ++k) changed = changed || last[k] != G::brikkePos[k];
        if (!changed) return;
        for (int k = 0; k < 16; ++k) {
            last[k] = G::brikkePos[k];
            hash = (hash ^ static_cast<std::uint8_t>(G::brikkePos[k])) * 1099511628211ULL;
        }
        ++moves;
    }

    eng::Vec2 screenPointOf(eng::GameObject* o) {
        auto* cam = eng::Scene::current().findAny("MainCamera")->getComponent<eng::Camera>();
        eng::Vec3 p = cam->worldToScreenPoint(o->transform().position());
        return {p.x, p.y};
    }

    // Press and release are fed in separate frames, so the game sees both. The move comes first to
    // put the pointer on the target before it is pressed.
    void tap(eng::Vec2 p) {
        eng::Input::feedPointerMove(p);
        eng::Input::feedPointerDown(p);
        step();
        eng::Input::feedPointerUp(p);
        step();
    }

    // Mode 1: the mode, level and colour screens as the player passes them.
    bool startAgainstComputer(int players, int colour, int level) {
        S::gameIsPlaying = true;
        S::showMainMenu = false;
        step();
        game->playComputer();
        S::players = players;
        S::selectPlayers = false;
        step();
        game->chooseLevel(level);
        step();
        auto* colourObj = eng::Scene::current().findAny(std::string(ludo::colourWord(colour)));
        // The colour objects are projected through their own camera; screenPointOf() uses the
        // board camera and would give a different point.
        auto* cam = eng::Scene::current().findAny("ColorCamera")->getComponent<eng::Camera>();
        eng::Vec3 p = cam->worldToScreenPoint(colourObj->transform().position());
        tap({p.x, p.y});
        for (int i = 0; i < 10 && G::gameStatus != 101; ++i) step();
        return G::gameStatus == 101;
    }

    // Mode 2 with every seat a local player.
    bool startLocal(int players) {
        S::gameIsPlaying = true;
        S::showMainMenu = false;
        step();
        game->playLocal();
        S::players = players;
        // Names are stored from index 1, while the colours tapped below count from 0.
        for (int i = 1; i <= players; ++i) S::playerName[i] = "P" + std::to_string(i);
        S::selectPlayers = false;
        step();
        auto* cam = eng::Scene::current().findAny("ColorCamera")->getComponent<eng::Camera>();
        for (int c = 0; c < players; ++c) {
            auto* colourObj = eng::Scene::current().findAny(std::string(ludo::colourWord(c)));
            eng::Vec3 p = cam->worldToScreenPoint(colourObj->transform().position());
            tap({p.x, p.y});
        }
        for (int i = 0; i < 10 && G::gameStatus != 101; ++i) step();
        return G::gameStatus == 101;
    }

    bool humansTurn() const { return G::playMode == 2 || G::playerTurn == G::myColorId; }

    // Plays until the match is over; false when it does not end in time.
    bool playToEnd(double maxSeconds = 20000) {
        double end = eng::Time::realtimeSinceStartup + maxSeconds;
        while (!game->gameOver) {
            if (eng::Time::realtimeSinceStartup > end) return false;
            // An open popup raises the overlay flag in step(), so it is closed before the next
            // frame.
            if (S::showPopupWindow) S::showPopupWindow = false;  // "Ok"
            if (G::gameStatus == 101 && humansTurn()) {
                if (G::playMode == 2) tap(screenPointOf(eng::Scene::current().findAny("d6-0")));
                else game->rollDicePressed();
                step();
            } else if (G::gameStatus == 95 && humansTurn()) {
                ludo::CanMove cm{G::canMove[0], G::canMove[1], G::canMove[2], G::canMove[3]};
                ludo::Positions pos{};
                for (int k = 0; k < 16; ++k) pos[k] = G::brikkePos[k];
                // The human seats are played at the hard level whatever level the match has, on a
                // copy of the positions.
                auto choice =
                    ludo::chooseComputerMove(pos, cm, G::playerTurn, ludo::diceControl::diceNum[0], ludo::kHard);
                if (!choice.hasMove()) return false;
                auto* chip = eng::Scene::current().findAny(ludo::chipName(choice.brikkeSelected));
                // Each tap runs two frames, and the screen point is worked out again for each one
                // because the view may have changed. The loop ends early once the move is under
                // way or the next throw is due.
                for (int touches = 0; touches < 6 && G::gameStatus != 98 && G::gameStatus != 101; ++touches)
                    tap(screenPointOf(chip));
                if (G::gameStatus == 95 || G::gameStatus == 96) return false;  // the chip cannot be touched
            } else {
                // The computer's turn, a rolling die and a moving chip need only time to pass.
                step();
            }
        }
        // The final positions are folded once more, followed by each colour's status, so matches
        // that end with different statuses get different hashes too.
        for (int c : G::brikkePos) hash = (hash ^ static_cast<std::uint8_t>(c)) * 1099511628211ULL;
        for (int c = 0; c < 4; ++c) hash = (hash ^ static_cast<std::uint8_t>(S::GCPlayerStatus[c])) * 1099511628211ULL;
        return true;
    }
};

}  // namespace matchtest

// Frame rate of the main scene while a match runs, drawn in an offscreen
// window (SDL's offscreen driver, software OpenGL unless the machine has
// more), at a phone's 1080x1920 and at 540x960. The match is played back on
// the scene the way the match engine drives it: chips jump between squares
// through the class-wide positions, the turn marker of the colour in turn
// emits, and every few seconds the die is thrown with the close-up camera on.
//
// Each iteration is one whole frame (update, physics, particles, shadow map,
// every camera, swap); the "fps" counter is frames per second of wall time,
// "cpuMs" the CPU per frame of every thread (the rasteriser's included; the
// scheduler's nanoseconds), pinned to the cores of `--cores` (0,1 by
// default) with the rasteriser told to use as many threads. No
// GUI here: game_bench measures the real game's frames in a window.
#include <benchmark/benchmark.h>

#include "bench/goals.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "app/register_scene.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/desktop/desktop_backend.h"
#include "engine/physics/rigidbody_component.h"
#include "engine/render/camera.h"
#include "engine/render/particle_emitter.h"
#include "engine/render/renderer.h"
#include "engine/res/resources.h"
#include "match/brikke_logic.h"
#include "match/dice_control.h"
#include "match/ludo_game_logic.h"
#include "match/rules/board.h"

namespace {

eng::GameObject* find(const std::string& name) { return eng::Scene::current().findAny(name); }

// Plays a match back on the scene: one step per frame.
struct Playback {
    int frame = 0;
    int turn = 0;
    bool throwing = false;

    void flash(int colour) {
        for (int c = 0; c < 4; ++c)
            if (auto* o = find("FlashCircle" + std::to_string(c)))
                if (auto* e = o->getComponent<eng::ParticleEmitter>()) e->emit = c == colour;
    }
    void step() {
        ++frame;
        if (frame % 45 == 0) {
            // The colour in turn moves one of its chips on.
            int chip = ludo::chipIndex(turn, (frame / 45) % 4);
            int& p = ludo::LudoGameLogic::brikkePos[chip];
            p = p >= ludo::kGoal ? 0 : std::min(ludo::kGoal, p + 1 + (frame / 45) % 6);
            turn = (turn + 1) % 4;
            flash(turn);
        }
        if (!throwing && frame % 240 == 0) {
            ludo::diceControl::startRollDice = 1;
            if (auto* cam = find("diceCamera")) cam->setActive(true);
            throwing = true;
        } else if (throwing && ludo::diceControl::startRollDice == 0 && !ludo::diceControl::diceBusy) {
            if (auto* cam = find("diceCamera")) cam->setActive(false);
            throwing = false;
        }
    }
};

void BM_MatchFrame(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    eng::Log::setEchoToStderr(false);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    eng::DesktopBackend desktop;
    eng::WindowOptions o;
    o.width = w;
    o.height = h;
    o.hidden = true;
    o.resizable = false;
    o.vsync = false;
    o.maxFps = 0;
    o.msaaSamples = static_cast<int>(state.range(2));
    std::string error;
    if (!desktop.open(o, &error)) {
        state.SkipWithError(("no window: " + error).c_str());
        return;
    }
    auto& app = eng::Application::get();
    app.setBackend(&desktop);
    eng::Renderer renderer;
    app.addSystem(&renderer);
    eng::Physics::install();
    ludo::registerSceneComponents();
    eng::ComponentFactory::add<ludo::BrikkeLogic>("BrikkeLogic");
    eng::ComponentFactory::add<ludo::diceControl>("diceControl");
    app.resetRun();
    eng::Resources::clearCache();
    for (auto& p : ludo::LudoGameLogic::brikkePos) p = 0;
    ludo::diceControl::startRollDice = 0;
    ludo::diceControl::diceBusy = false;
    if (!eng::Scene::current().loadFile(std::string(LUDO_SOURCE_DIR) + "/assets/scenes/main.json")) {
        state.SkipWithError("the main scene did not load");
        return;
    }
    if (auto* cam = find("MainCamera")) {
        eng::Vec3 p = cam->transform().localPosition();
        p.y = 8.6f * static_cast<float>(h) / static_cast<float>(w);  // as the shell sets it
        cam->transform().setLocalPosition(p);
    }
    find("ChooseColorCam")->setActive(false);
    find("diceCamera")->setActive(false);
    Playback playback;
    playback.flash(0);
    for (int i = 0; i < 60; ++i) {  // warm-up: uploads, shadow map, first throw settles
        playback.step();
        app.runFrame();
    }
    const double before = bench::processCpuSeconds(getpid());
    for (auto _ : state) {
        playback.step();
        app.runFrame();
    }
    const double cpu = bench::processCpuSeconds(getpid()) - before;
    state.counters["cpuMs"] =
        cpu * 1000 / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["drawCalls"] = renderer.lastFrameStats().drawCalls;
    state.SetLabel(renderer.glDescription());
    app.resetRun();
    app.removeSystem(&renderer);
    renderer.shutdown();
    app.setBackend(nullptr);
    desktop.close();
}
// Arguments: width, height, MSAA samples (the game's window asks for 4).
BENCHMARK(BM_MatchFrame)
    ->Args({1080, 1920, 4})
    ->Args({540, 960, 4})
    ->Args({1080, 1920, 0})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(5.0)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // The software rasteriser takes its thread count when the window opens.
    bench::Cores cores = bench::takeCoresFlag(argc, argv, {0, 1});
    setenv("LP_NUM_THREADS", std::to_string(cores.size()).c_str(), 0);
    std::string list = bench::describe(cores);
    std::vector<char*> args(argv, argv + argc);
    std::string flag = "--cores=" + list;
    args.push_back(flag.data());
    int n = static_cast<int>(args.size());
    return bench::runBenchmarks(
        n, args.data(), "scene_bench", cores,
        {{"BM_MatchFrame/1080/1920/", "cpuMs", "1080x1920, a match moving, CPU a frame (no GUI)", 8, false, "ms"}});
}

// The shell's costs: a cold start of the program to its first drawn main
// menu headless (wall time; the CPU column is this process's, not the
// game's: game_bench has the game's CPU and the windowed start), the same
// start-up inside a running process, and a frame with the settings screen
// open.
#include <benchmark/benchmark.h>

#include "bench/goals.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/game_setup.h"
#include "app/register_scene.h"
#include "engine/audio/audio_system.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/recording.h"
#include "engine/locale/localization.h"
#include "engine/prefs/preferences.h"
#include "engine/res/resources.h"
#include "match/match_components.h"
#include "shell/init_state.h"
#include "shell/register_shell.h"

namespace {
namespace fs = std::filesystem;

// Goes two levels up from the running executable: /x/build/bench/shell_bench gives /x/build. If
// the link cannot be read, the current directory is used.
std::string buildDir() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : self.parent_path().parent_path().string();
}

// Runs a shell command and returns what it wrote to standard output. The exit status is dropped
// and a failed popen gives an empty string, so callers judge success by the text.
std::string run(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

// The program that has the shell: the real one once it registers the shell,
// else the stand-in of the shell's tests.
std::string program() {
    static std::string chosen = [] {
        std::string real = buildDir() + "/ludo";
        if (const char* env = std::getenv("LUDO_BIN")) real = env;
        std::string reply =
            run("printf 'state\\n' | " + real + " --headless --data-dir /tmp/ludo-bench-probe 2>/dev/null");
        fs::remove_all("/tmp/ludo-bench-probe");
        if (reply.find("\"showInstructions\"") != std::string::npos) return real;
        std::string standin = buildDir() + "/tests/shell/ludo_shell_standin";
        return fs::exists(standin) ? standin : std::string();
    }();
    return chosen;
}

// A player who has been through the consent screen before (a fresh install
// shows that screen first, not the main menu).
void returningPlayer(const std::string& dir) {
    eng::Preferences::open(dir);
    eng::Preferences::setFloat("appVer", 2.1f);
    eng::Preferences::setInt("UserConsent", 1);
    eng::Preferences::save();
    eng::Preferences::close();
}

// One start: the process runs frames until the menu's PLAY button is drawn,
// replies and quits at the end of its input.
void coldStart(benchmark::State& state, const std::string& mode, const std::string& env) {
    std::string prog = program();
    if (prog.empty()) {
        state.SkipWithError("no program with the shell is built");
        return;
    }
    std::string dir = "/tmp/ludo-bench-" + std::to_string(getpid());
    std::string cmd = "printf 'until buttons.0.text == \"PLAY\" 10\\n' | " + env + " " + prog + " " + mode +
                      " --lang keys --data-dir " + dir + " 2>/dev/null";
    for (auto _ : state) {
        fs::remove_all(dir);
        returningPlayer(dir);
        std::string reply = run(cmd);
        if (reply.find("\"met\":true") == std::string::npos) {
            state.SkipWithError(("the main menu was not drawn: " + reply.substr(0, 200)).c_str());
            break;
        }
    }
    fs::remove_all(dir);
}

void BM_ColdStartToMainMenuHeadless(benchmark::State& state) { coldStart(state, "--headless", ""); }
// The count is fixed because each iteration launches a whole process.
BENCHMARK(BM_ColdStartToMainMenuHeadless)->Unit(benchmark::kMillisecond)->Iterations(5);

// The cold start in a window, on a real X server and with the game's own CPU
// time, is measured by game_bench.

// ---- in-process: a fresh application run on the main scene

struct InProcess {
    eng::HeadlessBackend backend{{1080, 1920}, 1.0 / 60.0};
    std::string dir = "/tmp/ludo-bench-inproc-" + std::to_string(getpid());
    InProcess() {
        static bool ready = false;
        if (!ready) {
            ready = true;
            eng::Log::setEchoToStderr(false);
            eng::gui::init();
            eng::audio::init(true);
            ludo::registerMatchComponents();
            ludo::registerSceneComponents();
        }
        ludo::registerShellComponents();
    }
    bool startRun() {
        auto& app = eng::Application::get();
        app.setBackend(&backend);
        app.resetRun();
        fs::remove_all(dir);
        returningPlayer(dir);
        eng::Preferences::open(dir);
        eng::Localization::load(eng::Resources::root());
        eng::Localization::setLanguage("keys");
        return ludo::setUpGame();
    }
    ~InProcess() {
        eng::Application::get().resetRun();
        eng::Preferences::close();
        fs::remove_all(dir);
    }
};

// Looks at the buttons of the last frame, so a frame must have run for the menu to be found.
bool menuDrawn() {
    for (const auto& b : eng::gui::lastFrameButtons())
        if (b.text == "PLAY") return true;
    return false;
}

void BM_StartUpToMainMenuInProcess(benchmark::State& state) {
    InProcess run;
    for (auto _ : state) {
        if (!run.startRun()) {
            state.SkipWithError("the main scene did not load");
            break;
        }
        int frames = 0;
        // The limit of 10 frames turns a menu that does not appear into a reported error instead
        // of an endless loop.
        while (!menuDrawn() && frames < 10) {
            eng::Application::get().runFrame();
            ++frames;
        }
        if (!menuDrawn()) {
            state.SkipWithError("the main menu was not drawn");
            break;
        }
    }
}
BENCHMARK(BM_StartUpToMainMenuInProcess)->Unit(benchmark::kMillisecond);

void BM_FrameWithSettingsOpen(benchmark::State& state) {
    InProcess run;
    if (!run.startRun()) {
        state.SkipWithError("the main scene did not load");
        return;
    }
    eng::Application::get().runFrames(40);
    ludo::InitState::showSettings = true;
    // Both waits of 40 frames lie outside the timed loop, so neither the start-up nor the slide is
    // measured.
    eng::Application::get().runFrames(40);  // slid in
    for (auto _ : state) eng::Application::get().runFrame();
    // Reported so that a run in which the screen failed to open can be told by its button count.
    state.counters["buttons"] = static_cast<double>(eng::gui::lastFrameButtons().size());
}
BENCHMARK(BM_FrameWithSettingsOpen)->Unit(benchmark::kMicrosecond);

// The counterpart to BM_FrameWithSettingsOpen: the difference between the two is the price of the
// settings screen.
void BM_FrameWithMainMenu(benchmark::State& state) {
    InProcess run;
    if (!run.startRun()) {
        state.SkipWithError("the main scene did not load");
        return;
    }
    eng::Application::get().runFrames(40);
    for (auto _ : state) eng::Application::get().runFrame();
}
BENCHMARK(BM_FrameWithMainMenu)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv, "shell_bench", {0, 1},
                                {{"BM_ColdStartToMainMenuHeadless", "time",
                                  "cold start to the main menu, headless (wall)", 100, false, "ms", 1e3}});
}

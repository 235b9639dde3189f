// The real program as a player meets it, every figure beside its goal:
// cold start to the first drawn main menu (headless, and in a window on a
// real X server, with a warm and with an empty shader cache), memory,
// the CPU of a frame in a window at 1080x1920 (idle menu, a match with the
// turn marker moving, a throw), the headless frame in the menu and in a
// match, and a whole four-colour match against the computer through the
// driver. Every run of the game is pinned to the cores of `--cores` (0,1 by
// default); each section says which cores the game really ran on. CPU counts
// every thread of the game in the scheduler's nanoseconds. Runs are repeated
// and the median is reported.
// `--start` runs only the cold starts, `--headless` only the headless frames,
// `--window` only the frames in a window, `--match` only the match, `--quick`
// fewer cold starts.
//
// Measured figures and what stands in the way of each goal: bench/RESULTS.md.
#include <cstdio>
#include <string>
#include <vector>

#include "bench/game_process.h"

using bench::GameProcess;
using nlohmann::json;

namespace {

const char* kMenu = "until buttons.0.text == \"PLAY\" 10";

// The cores every run of the game is pinned to, and what the kernel granted.
bench::Cores gCores = {0, 1};

// Says once per section where the game ran, and loudly when that is not
// where it was asked to run.
void noteCores(const char* section, const GameProcess& g) {
    bench::Cores got = g.cores();
    std::printf("  [%s: the game ran on cores %s%s]\n", section, bench::describe(got).c_str(),
                got == gCores ? "" : (" -- NOT the cores asked for, " + bench::describe(gCores)).c_str());
}

struct Start {
    double wallMs = 0, cpuMs = 0;
    bool ok = false;
    bench::Cores cores;
};

// One start to the main menu. `dataDir` empty: a data folder of its own,
// removed afterwards; else that folder, as a returning player's.
Start coldStart(const std::vector<std::string>& args, const std::string& display,
                std::vector<std::pair<std::string, std::string>> env = {}, const std::string& dataDir = "") {
    Start s;
    std::string dir = dataDir.empty() ? bench::freshDataDir("start") : dataDir;
    GameProcess g(args, display, dir, gCores, std::move(env));
    json r = g.send(kMenu);
    double end = bench::wallSeconds();
    s.ok = r.is_object() && r.value("met", false);
    s.cores = g.cores();
    s.wallMs = (end - g.startedAt()) * 1000;
    s.cpuMs = g.cpuSeconds() * 1000;
    g.finish();
    if (dataDir.empty()) std::filesystem::remove_all(dir);
    return s;
}

void reportStarts(const std::string& what, const std::vector<Start>& runs, double goalMs) {
    std::vector<double> wall, cpu;
    std::string where;
    for (const auto& r : runs)
        if (r.ok) {
            wall.push_back(r.wallMs);
            cpu.push_back(r.cpuMs);
            std::string c = bench::describe(r.cores);
            if (where.find(c) == std::string::npos) where += (where.empty() ? "" : " / ") + c;
        }
    if (wall.empty()) {
        std::printf("  %s: the main menu was not drawn\n", what.c_str());
        return;
    }
    bench::report(what + " (wall, median of " + std::to_string(wall.size()) + ")", bench::median(wall), "ms", goalMs);
    std::printf("  %-58s %10.3f ms\n", (what + ": CPU of the game, every thread").c_str(), bench::median(cpu));
    std::printf("  [the game ran on cores %s%s]\n", where.c_str(),
                where == bench::describe(gCores) ? "" : (" -- asked for " + bench::describe(gCores)).c_str());
}

// Per-frame CPU and wall time over n frames of the running program.
struct FrameCost {
    double cpuMs = 0, wallMs = 0;
};
FrameCost frames(GameProcess& g, int n) {
    double c0 = g.cpuSeconds(), w0 = bench::wallSeconds();
    g.send("frames " + std::to_string(n));
    return {(g.cpuSeconds() - c0) * 1000 / n, (bench::wallSeconds() - w0) * 1000 / n};
}

// Main menu -> a local match of four people in state 101.
bool startLocalMatch(GameProcess& g) {
    if (!g.send(kMenu).value("met", false)) return false;
    g.ok("press PLAY");
    g.ok("until gameStatus == 2 5");
    g.ok("press PLAYLOCAL");
    g.ok("press Players4");
    g.ok("press OK");
    for (const char* c : {"Red", "Green", "Yellow", "Blue"}) {
        g.ok("frames 2");
        g.ok(std::string("touch ") + c);
    }
    return g.send("until gameStatus == 101 5").value("met", false);
}

void windowFrames(const std::string& display) {
    std::string dir = bench::freshDataDir("window");
    GameProcess g({"--driver", "--screen", "1080x1920", "--lang", "keys", "--seed", "5"}, display, dir, gCores);
    if (!g.send(kMenu).value("met", false)) {
        std::printf("  window: the main menu was not drawn\n");
        return;
    }
    noteCores("window frames", g);
    g.ok("frames 60");  // the menu settles (slides, music start)
    FrameCost idle = frames(g, 120);
    bench::report("window 1080x1920: main menu at rest, CPU per frame", idle.cpuMs, "ms", 1.0);
    if (!startLocalMatch(g)) {
        std::printf("  window: the match did not start\n");
        return;
    }
    g.ok("frames 90");
    FrameCost match = frames(g, 120);
    bench::report("window 1080x1920: match, turn marker moving, CPU per frame", match.cpuMs, "ms", 8.0);
    std::printf("  %-58s %10.3f ms (paced to 60 fps)\n", "  wall time per frame", match.wallMs);
    g.ok("die 6");
    g.ok("touch d6-0");
    FrameCost roll = frames(g, 60);
    bench::report("window 1080x1920: the die thrown and rolling, CPU per frame", roll.cpuMs, "ms", 8.0);
    bench::report("window 1080x1920: memory (resident) in the match", g.rssMb(), "MB", 150);
    std::printf("  %-58s %10.3f MB\n", "  peak resident", g.peakRssMb());
    g.finish();
    std::filesystem::remove_all(dir);
}

void headless() {
    std::string dir = bench::freshDataDir("headless");
    GameProcess g({"--headless", "--lang", "keys", "--seed", "5"}, "", dir, gCores);
    if (!g.send(kMenu).value("met", false)) {
        std::printf("  headless: the main menu was not drawn\n");
        return;
    }
    noteCores("headless frames", g);
    g.ok("frames 100");
    FrameCost menu = frames(g, 20000);
    bench::report("headless: main menu frame, CPU", menu.cpuMs * 1000, "us", 10);
    bench::report("headless: memory (resident) in the main menu", g.rssMb(), "MB", 40);
    if (!startLocalMatch(g)) {
        std::printf("  headless: the match did not start\n");
        return;
    }
    g.ok("frames 100");
    FrameCost match = frames(g, 20000);
    bench::report("headless: match frame (turn marker moving), CPU", match.cpuMs * 1000, "us", 8);
    bench::report("headless: memory (resident) in the match", g.rssMb(), "MB", 40);
    g.finish();
    std::filesystem::remove_all(dir);
}

// A four-colour match against the computer through the real turn cycle (the
// human seat played through the driver), quick roll: the game's whole CPU.
void computerMatch() {
    std::vector<double> cpu;
    for (int run = 0; run < 3; ++run) {
        std::string dir = bench::freshDataDir("match");
        GameProcess g({"--headless", "--lang", "keys", "--seed", std::to_string(7 + run)}, "", dir, gCores);
        g.send(kMenu);
        if (run == 0) noteCores("four-colour match", g);
        g.ok("set onOffSwitch2 true");
        g.ok("press PLAY");
        g.ok("until gameStatus == 2 5");
        g.ok("press PLAYCOMPUTER");
        g.ok("press Players4");
        g.ok("press MEDIUM");
        g.ok("frames 1");
        g.ok("touch Red");
        g.ok("until gameStatus != 3 2");
        double c0 = g.cpuSeconds();
        bool over = false;
        for (int i = 0; i < 20000 && !over; ++i) {
            json s = g.send("state")["state"];
            if (!s.is_object()) break;
            if (s["popup"]["open"] == true) {
                g.ok("wait 0.5");
                g.ok("press Ok");
                g.ok("until popup.open == false 3");
                continue;
            }
            if (s["gameOver"] == true || s["playersCompleted"] == 3) {
                over = true;
                break;
            }
            bool human = s["playerTurn"] == s["myColorId"];
            if (human && s["gameStatus"] == 101) {
                g.ok("press ROLLDICE");
            } else if (human && s["gameStatus"] == 95) {
                static const char* colours[] = {"Red", "Blue", "Yellow", "Green"};
                for (int k : s["canMove"]) {
                    if (k == 100) continue;
                    std::string chip = std::string(colours[k / 4]) + std::to_string(k % 4 + 1);
                    g.ok("touch " + chip);
                    g.ok("touch " + chip);
                    break;
                }
            }
            // Waits for the next step of the turn cycle (cheap: one field is read per frame).
            g.ok("until gameStatus != " + std::to_string(s["gameStatus"].get<int>()) + " 2");
        }
        if (over) cpu.push_back(g.cpuSeconds() - c0);
        g.finish();
        std::filesystem::remove_all(dir);
    }
    if (cpu.empty()) {
        std::printf("  four-colour match: did not end\n");
        return;
    }
    bench::report("four-colour match vs the computer (driver, quick roll), CPU", bench::median(cpu), "s", 0.5);
}

}  // namespace

int main(int argc, char** argv) {
    gCores = bench::takeCoresFlag(argc, argv, gCores);
    std::string only = argc > 1 ? argv[1] : "";
    if (argc > 2 || (!only.empty() && only != "--quick" && only != "--start" && only != "--match" &&
                     only != "--headless" && only != "--window")) {
        std::printf(
            "usage: game_bench [--cores LIST] [--quick | --start | --match | --headless | --window]\n"
            "  --cores LIST  the cores the game is pinned to (such as 0,1 or 4-5; default 0,1)\n"
            "  --quick       fewer cold starts     --start     only the cold starts\n"
            "  --match       only the match        --headless  only the headless frames\n"
            "  --window      only the frames in a window\n");
        return only == "--help" || only == "-h" ? 0 : 2;
    }
    std::printf(
        "ludo as a player meets it (%s), asked to run on cores %s (the X server and this driver "
        "are not pinned)\n",
        bench::ludoPath().c_str(), bench::describe(gCores).c_str());
    if (only == "--match") {
        computerMatch();
        return 0;
    }
    if (only == "--headless") {
        headless();
        return 0;
    }
    if (only == "--window") {
        bench::Xvfb x;
        if (!x.start()) std::printf("  no Xvfb: the window figures are left out\n");
        else windowFrames(x.display());
        return 0;
    }
    bool quick = only == "--quick";
    bool startsOnly = only == "--start";
    int n = quick ? 2 : 5;
    std::vector<Start> runs;
    for (int i = 0; i < n; ++i) runs.push_back(coldStart({"--headless", "--lang", "keys"}, ""));
    reportStarts("cold start to the main menu, headless", runs, 100);

    bench::Xvfb x;
    if (!x.start()) {
        std::printf("  no Xvfb: the window figures are left out\n");
    } else {
        // Warm: a returning player's launch (the data folder and Mesa's shader
        // cache as an earlier launch left them, its first picture kept).
        std::string cache = "/tmp/ludo-bench-shaders-" + std::to_string(getpid());
        std::vector<std::pair<std::string, std::string>> warm{{"MESA_SHADER_CACHE_DIR", cache}};
        std::string returning = bench::freshDataDir("returning");
        coldStart({"--driver", "--screen", "1080x1920", "--lang", "keys"}, x.display(), warm, returning);  // fills both
        runs.clear();
        for (int i = 0; i < n; ++i)
            runs.push_back(
                coldStart({"--driver", "--screen", "1080x1920", "--lang", "keys"}, x.display(), warm, returning));
        std::filesystem::remove_all(returning);
        reportStarts("cold start to the main menu, window, warm shader cache", runs, 250);
        runs.clear();
        for (int i = 0; i < n; ++i) {
            std::string empty = cache + "-first" + std::to_string(i);
            runs.push_back(coldStart({"--driver", "--screen", "1080x1920", "--lang", "keys"}, x.display(),
                                     {{"MESA_SHADER_CACHE_DIR", empty}}));
            std::filesystem::remove_all(empty);
        }
        reportStarts("cold start to the main menu, window, first launch", runs, 400);
        std::filesystem::remove_all(cache);
        if (startsOnly) return 0;
        windowFrames(x.display());
    }
    if (startsOnly) return 0;
    headless();
    computerMatch();
    return 0;
}

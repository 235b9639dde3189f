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
// The machine is shared: the time figures move by a third from run to run.
// Headless frames are also counted in instructions (valgrind --tool=callgrind
// over 4,000 frames minus 0), which do not move: main menu 37,000 a frame,
// match 29,000 (81,000 and 40,000 before headless runs stopped making draw
// commands and font picks, style lookups and kept text layouts stopped
// searching and copying; 119,000 and 75,000 before the frame loop skipped
// empty hooks, destroyed-object walks, unchanged body poses and repeated text
// layout); a headless start to the menu 171 M instructions (266 M before the
// font atlas started with ASCII only and files were read in one piece).
//
// What stands in the way (Mesa llvmpipe on two cores at 1080x1920):
//   - Window cold start, warm (a returning player's launch: medians 273-381
//     ms here, single launches 241-310 in quiet minutes; 630-720 before the
//     first picture was kept): the first picture of what holds still
//     (colour and depth) is kept in the data folder and put back, so the
//     first frame no longer shades the board and the floor (213-246 ms),
//     draws the shadow map (20 ms, now only drawn for the first lit mesh)
//     or builds the 3D text font for empty labels (20-26 ms), and the sound
//     card is probed on a thread (about 106 ms that held up the frame after
//     the first picture).
//     Phase by phase now (glFinish after each, median of 7): process start
//     to main 26-30 ms (the dynamic loader binding 105 libraries: `ludo
//     --help` alone takes 28 ms), SDL video and the window 77-83 ms (GLX
//     loads swrast_dri and libLLVM), the GL context 8, settings, texts and
//     the scene 18, the first frame's update 22 (GUI passes, the font atlas
//     for the sizes on screen: 4 builds, 5 ms), then its drawing: the kept
//     picture's key and mapping about 15 ms and its upload 4, its copy to the
//     screen 55-62 ms (the first blit compiles llvmpipe's blit shaders; later
//     whole copies take 8-15 ms; a BGRA layer did not make it a plain copy),
//     the GUI 14-19, present 14. What is left is mostly the libraries and
//     the driver's first use of each shader.
//   - Window cold start, first launch (an empty data folder and an empty
//     Mesa shader cache; medians of five on cores 6,7 of the loaded machine,
//     the earlier build by turns in the same minutes: 467-495 ms before,
//     389-401 now, 0.5-1 ms over the goal in some runs; the game's CPU 550-575
//     ms before, 461-497 now; a warm start 141-153 ms either way). Measured
//     phase by phase in the first frame (the software rasteriser compiles a program for each new
//     pairing of shader and state inside the draw call that first needs it,
//     on the game's thread, and rasterises on its own threads once a
//     picture is flushed): the shadow map's program 22 ms, the lit program
//     untextured 75 ms and textured 57 ms, the board's picture rasterised
//     93 ms on two threads, the copy to the screen 22 ms of compile and 11
//     of copy, the GUI's programs 39 + 24 + 24 ms, present 12-22 ms. The copy
//     waits for the picture, and the GUI's programs used to compile only
//     after it; the picture was also read back into its file (24 MB, about
//     110 ms with the wait) before the present. Now the picture goes to the
//     rasteriser as soon as it is drawn, the GUI is drawn once with its
//     triangles collapsed to compile its program meanwhile, the font atlas
//     and every GUI picture share one GUI program (the atlas clamped, the
//     pictures on power-of-two textures), the lit shader samples the shadow
//     once instead of once per light (its two programs 8-15 ms quicker to
//     compile, the same pixels), and the picture is kept on the next frame.
//     Screenshots of the menu (first and second launch) are byte for byte
//     the earlier build's; in a match three pixels of the pause button
//     differ by 1 of 255 (the padded GUI picture's coordinates round
//     differently); the turn marker's particles follow the wall clock and
//     differ between any two runs. Tried and not kept: drawing the textured
//     meshes first and flushing them (the untextured program's compile then competes with the
//     rasteriser for the two cores: 455-459 ms against 423-425), warming the
//     copy's program with a small copy (it waits for the picture as well),
//     a white stand-in texture for untextured meshes (one lit program fewer,
//     but they then sample it: the picture's shading 55-85 ms slower), the
//     light loop with the light count as its bound, which the compiler does
//     not unroll (lit programs about 7 ms quicker to compile, starts 386-413
//     ms against 389-399: no clear gain).
//     The memory in a match is 167.4-167.7 MB now against 165.1-165.8 (peak
//     179-181 against 170-172), the earlier build by turns.
//     What is left is the driver's: about 160 ms of program compiles on the
//     game's thread before the board can be rasterised, and the board's
//     shading on the two cores; perf counts under 1% of the CPU in the game's
//     own code. Mesa's shader cache, warm, cuts the shadow and untextured
//     compiles to 5 and 9 ms (the textured one stays 57): compiling in a
//     second GL context while the window opens would reach it, and is not
//     done.
//   - The die rolling (8.2-11.8 ms a frame on a busy machine, about 1 ms less
//     than before partial frames sent the GUI only where it reaches into
//     the redrawn rectangles; 10-12.7 before partial frames kept one
//     rectangle per moving thing instead of their union): every
//     frame but one is partial and redraws about 125,000 pixels (the die's
//     82x83 and the turn marker's particles, 345x345, which hold the
//     bouncing chips), down from 290,000. Frame by frame: 4-5 ms while only
//     the die spins (3 ms with the turn marker alone), 11-15 ms once the four
//     chips bounce; drawing the same frames without the chips (a trial, not
//     the game's look) made the roll 6.0-6.7 ms. perf: the rasteriser
//     threads' JIT code (fragment shading and setup of the chips' 2,672 small
//     lit triangles) is most of it; one whole frame (the GUI changes) and two
//     static layer updates add about 1 ms a frame on average. 8 ms needs the
//     chips cheaper to shade at this size or fewer triangles while they move.
//   - Window memory (164-165 MB in the match; 179 before the GUI's font
//     sizes shared one copy of each font file, Bullet's pools were sized for
//     the board and the 3D text font and mipmapped textures stopped keeping
//     copies; headless 30 MB in the match, 38.5 before): 88 MB are library pages
//     (libLLVM-15 57 MB, swrast_dri 9 MB: the JIT compiler's code), 36 MB
//     framebuffers (X shared-memory back buffer 8, window depth 8, the static
//     layer's colour and depth 16, shadow map 4), the heap (driver textures
//     and programs, the GUI atlas texture in RGBA, GUI, physics; heaptrack's
//     peak 70 MB, 84 before). glibc tunables (a fixed mmap threshold, one
//     arena) changed nothing. 150 MB would need the driver's pages given
//     back or no static layer (which keeps frames cheap).
//   - Headless main menu frame (5.5-11 us, 37,000 instructions; the same
//     load gave 18-19.5 us before: met in most runs, not all on a loaded
//     machine; the match frame 4-8 us, 29,000): the immediate-mode GUI runs
//     every control through the Layout and the Repaint pass (about 17,000 a
//     frame, the news box 6,000 of it), the physics steps (about 9,000, most
//     of it the world poses of bodies whose transform chain changed, worked
//     out again each step), the GUI order checked against every component's
//     depth in each pass (about 1,800).
//   - The four-colour match (0.38-0.53 s; 0.47-0.60 s under the same load
//     before: met in most runs, not all): every step of the loop below asks
//     for the whole driver state, about 1,700 times a match; building it is
//     about 211,000 instructions (306,000 before its top-level keys were
//     indexed), writing it as text and freeing it about 175,000 more: about
//     a quarter of the match's instructions under callgrind. The rest is frames: the GUI
//     passes (about a fifth), the physics steps (a sixth, most of it the
//     world poses of bodies whose transform chain moved), particles.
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
        std::printf("usage: game_bench [--cores LIST] [--quick | --start | --match | --headless | --window]\n"
                    "  --cores LIST  the cores the game is pinned to (such as 0,1 or 4-5; default 0,1)\n"
                    "  --quick       fewer cold starts     --start     only the cold starts\n"
                    "  --match       only the match        --headless  only the headless frames\n"
                    "  --window      only the frames in a window\n");
        return only == "--help" || only == "-h" ? 0 : 2;
    }
    std::printf("ludo as a player meets it (%s), asked to run on cores %s (the X server and this driver "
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

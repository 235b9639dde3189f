// Complete rules-only matches per second on one core (items = matches), the
// cost of one throw, and the per-throw rule calls on positions real matches
// reach, then the independent Python peer (rules_peer.py) on the same core.
// Pinned to the core of `--cores` (0 by default): `rules_bench --cores 3`.
//
// Goal: 200,000 four-colour medium matches per second (5 us a match, about
// 8 ns a throw at about 625 throws a match).
//
// Where it stands (one core of the shared build machine, an AMD EPYC under
// KVM with other builds running, load average about 12, g++ 12, rules at
// -O3 with LTO; best of three runs of `taskset -c 14 rules_bench`):
//   medium, move-trace hash:          99,000 matches/s, 16 ns a throw
//   medium, position hash:            49,000 matches/s
//   easy / hard / random policy:      71,000 / 129,000 / 74,000 matches/s
//   two colours, medium:              381,000 matches/s
//   BM_PackedThrowDecision 11 ns (the simulation's moves and choice);
//   BM_ThrowDecisionKeptIndex 29 ns and BM_ThrowDecision 80 ns (the game's
//   BoardIndex path, unchanged: 28 / 80 ns for the earlier rules in the same
//   minute, so the 14 / 67 ns quoted for them before were a quieter machine)
// In the same minute, the earlier rules (BoardIndex loop) gave 40,200 medium
// matches/s and these 90,800 to 94,100: 2.3 times. (First rules: 12,500.)
//
// How: unobserved matches (no ThrowObserver) play on the packed board of
// fast_board.h, fast_match.cpp. Per colour one word with a bit per own
// position 1..44 and its yard chips in bits 56..59; the track is one 40-bit
// word, rotated into the colour's own positions once a throw. A throw's
// moves are then whole-colour shifts and masks ((free >> value) & own), the
// computer's "most advanced movable chip" one bit scan (a colour's chips
// never share a position off the yard and the goal), the applied move a few
// xors. One loop per policy, hash and uniform level; the kernel steps are
// forced inline (the link-time pass runs at the executables' -O2, which
// otherwise leaves them as calls); 16-bit tables, since byte stores alias
// everything and made the loop reload its masks after each move.
//
// Measured again (2027-01-03, g++ 12, one pinned core of the shared machine,
// `rules_bench --cores 5`, the kernel then the Python peer in the same
// minute): medium 166,000-171,000 matches/s, 9.4-9.6 ns a throw; random
// policy 16.8 ns a throw (19.0 before its chip draw lost below()'s two
// divisions by a run-time bound: belowFour, the same draws), the peer
// (bench/rules_peer.py, the written rules in plain Python) 2.8-2.9 us a
// throw: 153-165x, against the goal of 1000x. Counted with callgrind
// (--branch-sim=yes) over 2,000 matches of each, which do not move with the
// machine's load: medium 174.5 instructions, 11.5 conditional branches and
// 0.61 mispredicted a throw (random.h 19 of the instructions: PCG32 and
// the unbiased 1..6); random policy 225.6 instructions, 13.0 branches and
// 1.37 mispredicted (random.h 36: the throw and the chip draw; the
// board 123; the loop 47). At the measured 9.4 ns a 174-instruction throw
// already runs at about 5 instructions a cycle, and each mispredicted
// branch (0.6 a throw at medium, 1.4 with the random policy: which chips
// can move, a capture, leaving the start, the three tries, the chip drawn
// among the movable ones -- all decided by the die) costs about 15 cycles,
// a quarter to a third of the throw. What is left is the random source
// (about 11% of the instructions at medium, 16% with the random policy)
// and the rules' own chain from one throw to the next (each throw reads
// the board the previous move wrote, so throws do not overlap). 1000x the
// Python peer would need about 2.8 ns a throw, below the cost of the draws
// and mispredictions alone.
//
// What stands in the way of the goal (200,000, 8 ns a throw), measured with
// callgrind on 2,000 medium matches (1.25 M throws): 174 instructions a
// throw, down from 310 on the BoardIndex loop:
//   - the throw's moves (reachOf) about 45: the rotation (two shifts by a
//     variable count), the guarded squares, blocked / foes, the yard test;
//   - the computer's choice about 21;
//   - the applied move about 35 (about 44 a move: own mask, track, start
//     flag, chip tables, the victim sent home);
//   - the turn pass, the counters of the result and the move-trace hash
//     about 42; the random source about 19 (PCG32 and the unbiased 1..6:
//     the rejection test r >= 4 and r % 6 as a multiply, already minimal for
//     the same stream); the rest about 10.
// At the machine's 3 to 3.5 instructions a cycle that is 50 to 60 cycles;
// the goal needs about 26. The hot state does not fit the 15 registers
// (the loop spills its counters and part of the board), and cachegrind's
// branch model counts about 0.6 mispredicted branches a throw ("anything
// movable", "a capture", "leave the start", "the three tries" all hang on
// the die). Tried and not kept, each slower in the same minute: selecting
// the computer's step and the victim's update by masks instead of branches
// (mispredicts -15 %, but +40 instructions a throw: 81,000 against 96,000);
// two matches interleaved on the core (80,000 against 90,000: the core is
// already busy, not waiting); a select-only turn pass (no gain beyond the
// noise). Not tried: the track kept pre-rotated per colour (four updates a
// move instead of one rotation a throw); dropping `pos` from the loops that
// hash moves (victim positions from the square instead, some 5 instructions
// a move). Reaching 8 ns would need a formulation with about half the
// instructions, not found. The position hash (16 dependent multiplications
// per move) keeps its loop at about half the rate.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/goals.h"
#include "match/rules/board_index.h"
#include "match/rules/computer.h"
#include "match/rules/fast_board.h"
#include "match/rules/random.h"
#include "match/rules/rules.h"
#include "match/rules/simulate.h"

namespace {

constexpr double kGoalMatchesPerSecond = 200000;
constexpr double kGoalNsPerThrow = 8;
constexpr double kGoalPeerRatio = 1000;  // random policy, a throw, against the Python peer
constexpr int kRandomPolicy = 0;  // benchmark argument: the random policy instead of a level

void BM_SimulatedMatch(benchmark::State& state) {
    ludo::SimulationConfig config;
    config.players = static_cast<int>(state.range(0));
    int level = static_cast<int>(state.range(1));
    config.randomPolicy = level == kRandomPolicy;
    config.AIDifficulty = {level, level, level, level};
    config.hash = state.range(2) ? ludo::SimulationConfig::Hash::Positions
                                 : ludo::SimulationConfig::Hash::Moves;
    std::uint64_t seed = 1;
    std::int64_t throws = 0;
    for (auto _ : state) {
        config.seed = seed++;
        ludo::SimulationResult r = ludo::simulateMatch(config);
        throws += r.throws;
        benchmark::DoNotOptimize(r.hash);
    }
    state.SetItemsProcessed(state.iterations());
    double perMatch = static_cast<double>(throws) / static_cast<double>(state.iterations());
    state.counters["throws/match"] = benchmark::Counter(perMatch);
    // Time per throw (printed with its unit, such as "30.9ns").
    state.counters["per_throw"] = benchmark::Counter(
        static_cast<double>(throws), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    if (config.players == 4 && level == ludo::kMedium && !state.range(2))
        state.SetLabel("goal: >= 200k matches/s, <= 8 ns/throw");
    else if (config.players == 4)
        state.SetLabel("goal: <= 8 ns/throw (the 200k goal is for medium)");
}
BENCHMARK(BM_SimulatedMatch)
    ->ArgNames({"players", "level", "posHash"})
    ->Args({4, ludo::kMedium, 0})
    ->Args({4, ludo::kEasy, 0})
    ->Args({4, ludo::kHard, 0})
    ->Args({4, kRandomPolicy, 0})
    ->Args({4, ludo::kMedium, 1})
    ->Args({2, ludo::kMedium, 0});

// Positions and throws met in real medium matches (never two chips on one
// track square, never an impossible count).
struct Sample {
    ludo::Positions pos;
    int turn;
    int value;
};

const std::vector<Sample>& reachableSamples() {
    static const std::vector<Sample> samples = [] {
        std::vector<Sample> out;
        ludo::SimulationConfig c;
        for (std::uint64_t seed = 1; out.size() < 4096; ++seed) {
            c.seed = seed;
            ludo::simulateMatch(c, [&](const ludo::MatchState& s, int value) {
                if (out.size() < 4096) out.push_back({s.brikkePos, s.playerTurn, value});
            });
        }
        return out;
    }();
    return samples;
}

// One throw's rule work as the game's turn cycle asks it (occupancy built
// from `brikkePos`): movable chips, then the computer's choice.
void BM_ThrowDecision(benchmark::State& state) {
    const std::vector<Sample>& samples = reachableSamples();
    std::size_t i = 0;
    for (auto _ : state) {
        const Sample& s = samples[i++ & 4095];
        ludo::CanMove canMove = ludo::movableChips(s.pos, s.turn, s.value);
        ludo::ComputerChoice c = ludo::chooseComputerMove(s.pos, canMove, s.turn, s.value, ludo::kHard);
        benchmark::DoNotOptimize(c);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("reachable positions; no goal of its own (the game asks once a throw)");
}
BENCHMARK(BM_ThrowDecision);

// The same with an occupancy kept in step, as the simulation has it: the
// throw's moves worked out once, then the choice.
void BM_ThrowDecisionKeptIndex(benchmark::State& state) {
    const std::vector<Sample>& samples = reachableSamples();
    std::vector<ludo::BoardIndex> indexes;
    for (const Sample& s : samples) indexes.emplace_back(s.pos);
    std::size_t i = 0;
    for (auto _ : state) {
        std::size_t n = i++ & 4095;
        const Sample& s = samples[n];
        ludo::ThrowMoves moves = ludo::throwMoves(s.pos, indexes[n], s.turn, s.value);
        ludo::ComputerChoice c = ludo::chooseComputerMove(moves, s.turn, s.value, ludo::kMedium);
        benchmark::DoNotOptimize(c);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("goal: a share of the 8 ns/throw");
}
BENCHMARK(BM_ThrowDecisionKeptIndex);

// The same throws on the simulation's packed board (fast_board.h): its
// moves and the computer's choice, the board packed beforehand.
void BM_PackedThrowDecision(benchmark::State& state) {
    const std::vector<Sample>& samples = reachableSamples();
    std::vector<ludo::fast::Board> boards;
    for (const Sample& s : samples) boards.push_back(ludo::fast::Board::from(s.pos));
    constexpr ludo::fast::Level medium = ludo::fast::Level::of(ludo::kMedium);
    std::size_t i = 0;
    for (auto _ : state) {
        std::size_t n = i++ & 4095;
        const Sample& s = samples[n];
        ludo::fast::Reach reach = ludo::fast::reachOf(boards[n], s.turn, s.value);
        ludo::fast::Decision d = ludo::fast::decide(boards[n], reach, s.turn, s.value, medium);
        benchmark::DoNotOptimize(d);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("goal: a share of the 8 ns/throw");
}
BENCHMARK(BM_PackedThrowDecision);

// The independent Python peer (bench/rules_peer.py) on the same core right
// after the kernel's runs: nanoseconds a throw with a random policy.
double peerNsPerThrow(const bench::Cores& cores) {
    std::string cmd = "taskset -c " + bench::describe(cores) + " python3 " LUDO_SOURCE_DIR
                      "/bench/rules_peer.py --seconds 3 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return 0;
    char line[256] = {0};
    double ns = 0;
    if (std::fgets(line, sizeof line, p)) {
        const char* at = std::strstr(line, "ns_per_throw ");
        if (at) ns = std::atof(at + 13);
        std::printf("  python peer: %s", line);
    }
    pclose(p);
    return ns;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string medium = "BM_SimulatedMatch/players:4/level:2/posHash:0";
    const std::string random = "BM_SimulatedMatch/players:4/level:0/posHash:0";
    std::vector<bench::Goal> goals{
        {medium, "items_per_second", "four-colour medium matches per second", kGoalMatchesPerSecond, true, "matches/s"},
        {"BM_SimulatedMatch/players:4/", "per_throw", "time a throw", kGoalNsPerThrow, false, "ns", 1e9},
    };
    return bench::runBenchmarks(
        argc, argv, "rules_bench", {0}, goals, [&](const bench::Figures& f, const bench::Cores& cores) {
            // --benchmark_filter may have left the random-policy run out.
            const double ours = f.get(random, "per_throw") * 1e9;
            if (ours <= 0) return;
            const double peer = peerNsPerThrow(cores);
            if (peer <= 0) {
                std::printf("  python peer: did not run (python3 and bench/rules_peer.py are needed)\n");
                return;
            }
            char what[160];
            std::snprintf(what, sizeof what, "random policy, a throw: the Python peer's %.0f ns over the kernel's %.2f ns",
                          peer, ours);
            bench::printGoal(what, peer / ours, "x", true, kGoalPeerRatio);
        });
}

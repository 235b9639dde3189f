// Complete rules-only matches per second on one core (items = matches), the
// cost of one throw, and the per-throw rule calls on positions real matches
// reach, then the independent Python peer (rules_peer.py) on the same core.
// Pinned to the core of `--cores` (0 by default): `rules_bench --cores 3`.
//
// Measured figures and what stands in the way of the goal: bench/RESULTS.md.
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
constexpr int kRandomPolicy = 0;         // benchmark argument: the random policy instead of a level

void BM_SimulatedMatch(benchmark::State& state) {
    ludo::SimulationConfig config;
    config.players = static_cast<int>(state.range(0));
    int level = static_cast<int>(state.range(1));
    config.randomPolicy = level == kRandomPolicy;
    config.AIDifficulty = {level, level, level, level};
    config.hash = state.range(2) ? ludo::SimulationConfig::Hash::Positions : ludo::SimulationConfig::Hash::Moves;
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
    state.counters["per_throw"] =
        benchmark::Counter(static_cast<double>(throws), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    if (config.players == 4 && level == ludo::kMedium && !state.range(2))
        state.SetLabel("goal: >= 200k matches/s, <= 8 ns/throw");
    else if (config.players == 4) state.SetLabel("goal: <= 8 ns/throw (the 200k goal is for medium)");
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
    std::string cmd = "taskset -c " + bench::describe(cores) +
                      " python3 " LUDO_SOURCE_DIR "/bench/rules_peer.py --seconds 3 2>/dev/null";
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
            std::snprintf(what, sizeof what,
                          "random policy, a throw: the Python peer's %.0f ns over the kernel's %.2f ns", peer, ours);
            bench::printGoal(what, peer / ours, "x", true, kGoalPeerRatio);
        });
}

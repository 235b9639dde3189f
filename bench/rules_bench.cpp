// Complete rules-only matches per second on one core (items = matches), and
// the cost of the per-throw rule calls the turn cycle makes.
#include <benchmark/benchmark.h>

#include "match/rules/computer.h"
#include "match/rules/random.h"
#include "match/rules/rules.h"
#include "match/rules/simulate.h"

namespace {

// Seeds run 1, 2, 3 and so on, so each run of the benchmark starts on the same sequence of
// matches.
void BM_SimulatedMatch(benchmark::State& state) {
    ludo::SimulationConfig config;
    config.players = static_cast<int>(state.range(0));
    int level = static_cast<int>(state.range(1));
    // All four seats get the level, also when just two players take part.
    config.AIDifficulty = {level, level, level, level};
    std::uint64_t seed = 1;
    std::int64_t throws = 0;
    for (auto _ : state) {
        config.seed = seed++;
        ludo::SimulationResult r = ludo::simulateMatch(config);
        throws += r.throws;
        benchmark::DoNotOptimize(r.hash);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["throws/match"] =
        benchmark::Counter(static_cast<double>(throws) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_SimulatedMatch)
    ->ArgNames({"players", "level"})
    ->Args({2, ludo::kMedium})
    ->Args({4, ludo::kEasy})
    ->Args({4, ludo::kMedium})
    ->Args({4, ludo::kHard});

// One throw's rule work: movable chips, then the computer's choice.
void BM_ThrowDecision(benchmark::State& state) {
    ludo::Random rng(3);
    std::vector<ludo::Positions> boards(256);
    // About half the chips stay at 0 and the rest get a drawn position below 46; the fixed seed
    // repeats the same boards.
    for (auto& pos : boards)
        for (int& p : pos) p = rng.below(2) ? rng.below(46) : 0;
    std::size_t i = 0;
    for (auto _ : state) {
        // The mask wraps the index over the 256 boards. `i` is already raised when turn and value
        // are taken: the first pass uses board 0, turn 1 and value 2, while board 255 gets turn 0
        // and value 5.
        const ludo::Positions& pos = boards[i++ & 255];
        int turn = static_cast<int>(i & 3);
        int value = static_cast<int>(i % 6) + 1;
        ludo::CanMove canMove = ludo::movableChips(pos, turn, value);
        ludo::ComputerChoice c = ludo::chooseComputerMove(pos, canMove, turn, value, ludo::kHard);
        benchmark::DoNotOptimize(c);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ThrowDecision);

}  // namespace

BENCHMARK_MAIN();

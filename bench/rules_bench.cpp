// Complete rules-only matches per second on one core (items = matches), the
// cost of one throw, and the per-throw rule calls on positions real matches
// reach. Run pinned to one core: `taskset -c 3 build/bench/rules_bench`.
//
// Goal: 200,000 four-colour medium matches per second (5 us a match, about
// 8 ns a throw at about 625 throws a match).
//
// Where it stands (one core of the shared build machine, an AMD EPYC under
// KVM with other builds running, g++ 12, rules at -O3 with LTO; best of five
// runs of `taskset -c 9 rules_bench`):
//   medium, move-trace hash:          53,000 matches/s, 30 ns a throw
//   medium, position hash:            42,000 matches/s, 38 ns a throw
//   easy / hard / random policy:      35,000 / 71,000 / 93,000 matches/s
//   BM_ThrowDecisionKeptIndex 14 ns; BM_ThrowDecision (occupancy built twice
//   from `brikkePos`, as the game asks) 67 ns
// (the first version of the rules: 12,500 medium matches/s, 127 ns a throw;
// a quiet machine gives about 62,000 medium matches/s).
//
// What stands in the way of the goal, measured with callgrind on 2,000
// medium matches (1.25 M throws, about 320 instructions a throw; the machine
// runs them at about 3.3 instructions a cycle):
//   - the throw's four moves (throwMoves): about 150 instructions: per chip a
//     table entry, the occupancy of its landing and four masks; the bit
//     assembly alone is about 10 instructions per chip;
//   - the computer's priorities about 40, applying the move with its checks
//     about 35, passing the turn (winner check, tries, next colour) about 40;
//   - the random source about 21 (PCG32 and the unbiased draw of 1..6,
//     which must stay as it is to keep the random stream);
//   - the hash over all 16 positions after every move (the stored trace of
//     the tests) costs about 16 dependent multiplications per move and halves
//     the rate: the move-trace hash (one word per move) replaces it here.
// 8 ns a throw is about 26 cycles: the chain throw -> moves -> choice ->
// applied move -> next throw is serial within a match, and most of its
// branches depend on the die. Tried and measured: four matches in flight on
// the core, advanced throw by throw in turn (the same loop as a step
// function), gave 38,000 medium matches/s against 43,000 one after the other
// in the same minute of the loaded machine, so it was not kept. What is left
// is a dedicated kernel that keeps each colour's four chips packed in one
// word (one SWAR pass per throw instead of four chip passes, about 60
// instructions fewer) and a branch-free turn pass. Estimated from the
// instruction counts above (not built): at best about 130 instructions a
// throw, about 2.5 times today, still short of 200,000.
#include <benchmark/benchmark.h>

#include <vector>

#include "match/rules/board_index.h"
#include "match/rules/computer.h"
#include "match/rules/random.h"
#include "match/rules/rules.h"
#include "match/rules/simulate.h"

namespace {

constexpr double kGoalMatchesPerSecond = 200000;
constexpr double kGoalNsPerThrow = 8;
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

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("goal: %.0f four-colour medium matches/s on one core, %.0f ns/throw\n",
                kGoalMatchesPerSecond, kGoalNsPerThrow);
    return 0;
}

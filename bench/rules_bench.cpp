// Complete rules-only matches per second on one core (items = matches), the
// cost of one throw, and the per-throw rule calls on positions real matches
// reach. Run pinned to one core: `taskset -c 3 build/bench/rules_bench`.
//
// Goal: 200,000 four-colour medium matches per second (5 us a match, about
// 8 ns a throw at about 625 throws a match).
//
// Where it stands (one core of the shared build machine, an AMD EPYC under
// KVM with other builds running, g++ 12, rules at -O3 with LTO; best of
// three runs of `taskset -c 14 rules_bench`, load average about 12):
//   medium, move-trace hash:          89,000 matches/s, 18 ns a throw
//   medium, position hash:            47,000 matches/s
//   easy / hard / random policy:      62,000 / 108,000 / 73,000 matches/s
//   two colours, medium:              349,000 matches/s
//   BM_ThrowDecisionKeptIndex 26 ns, BM_ThrowDecision 81 ns (these two still
//   go through the BoardIndex path the game uses; the simulation does not)
// Unobserved matches (no ThrowObserver) play on the packed board of
// fast_board.h: per colour one word with a bit per own position (and its
// yard chips above them), the track as one 40-bit word rotated into the
// colour's own positions, so a throw's moves are a few whole-colour shifts
// and masks, and "most advanced movable chip" is one bit scan. In the same
// minute, 20,000 medium matches (seeds 1..20,000) ran at 44,900 matches/s on
// the BoardIndex loop and 90,400 on the packed board: 2.0 times. (Earlier
// figures, first rules 12,500; BoardIndex loop 53,000 loaded, 62,000 quiet.)
//
// What stands in the way of the goal (200,000, 8 ns a throw), measured with
// callgrind on 2,000 medium matches (1.25 M throws): 194 instructions a
// throw, down from 310 on the BoardIndex loop:
//   - the throw's moves (reachOf) about 47: two 40-bit rotations (variable
//     shifts) for the track and the guarded squares, blocked / foes masks,
//     the yard test;
//   - the computer's choice about 35, the applied move about 45 (own mask,
//     track, start flag, chip tables, the victim sent home);
//   - the turn pass and the loop about 40 (winner check, tries, next colour,
//     counters, the move-trace hash);
//   - the random source about 21 (PCG32 and the unbiased draw of 1..6: the
//     rejection test r >= 4 and r % 6 as a multiply; already minimal for
//     the same stream).
// At about 3 instructions a cycle that is about 60 cycles, 18 ns: the goal
// needs about 80 instructions and almost no mispredicted branch, and the
// branches on "anything movable", "a capture" and "the three tries" hang on
// the die (cachegrind's branch model: about 0.5 mispredicts a throw, some 7
// cycles). Tried and not kept (no gain beyond the noise of the loaded
// machine): a select-only turn pass and capture step. Not tried: a move
// applied unconditionally on a spare colour slot when nothing may move (saves
// the most mispredicted branch, about 13 % of throws); keeping the track
// pre-rotated per colour (trades the rotation per throw for four updates per
// move); four matches interleaved on the core (tried on the older loop: it
// lost, 38,000 against 43,000). The position hash (16 dependent
// multiplications per move) stays at about half the rate.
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

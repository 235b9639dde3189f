// Speed of the match engine headless, in process on the match tests' scene
// (no shell, audio or online components): whole matches per second through
// the real turn cycle (against the computer, quick roll, seeded; the human
// seat played by the same decision code through touches), and the cost of
// one frame of a running match. The real program's match and frames, beside
// their goals: game_bench.
#include <benchmark/benchmark.h>

#include "bench/goals.h"

#include "tests/match/headless_match.h"

namespace {

void BM_FullMatchAgainstComputer(benchmark::State& state) {
    std::uint64_t seed = 1;
    long frames = 0;
    for (auto _ : state) {
        matchtest::HeadlessMatch m;
        if (!m.open(seed++)) {
            state.SkipWithError("scene missing");
            return;
        }
        ludo::InitState::onOffSwitch2 = true;
        m.startAgainstComputer(static_cast<int>(state.range(0)), 0, ludo::kMedium);
        if (!m.playToEnd()) state.SkipWithError("match did not end");
        frames += m.frameCount;
        m.close();
    }
    state.counters["matches/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["frames/match"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FullMatchAgainstComputer)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

// One frame of a four-colour match in progress (chips spread over the board,
// the computer in turn, quick roll).
void BM_MatchFrame(benchmark::State& state) {
    matchtest::HeadlessMatch m;
    if (!m.open(3)) {
        state.SkipWithError("scene missing");
        return;
    }
    ludo::InitState::onOffSwitch2 = true;
    m.startAgainstComputer(4, 0, ludo::kHard);
    ludo::LudoGameLogic::myColorId = 0;
    for (auto _ : state) {
        if (m.game->gameOver || ludo::LudoGameLogic::playerTurn == 0) {
            state.PauseTiming();
            // Keep the match running with the computer in turn.
            m.game->gameOver = false;
            ludo::LudoGameLogic::playerTurn = 1;
            ludo::LudoGameLogic::gameStatus = 101;
            for (int& s : ludo::InitState::GCPlayerStatus) s = 1;
            state.ResumeTiming();
        }
        m.step();
    }
    m.close();
}
BENCHMARK(BM_MatchFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks(
        argc, argv, "match_bench", {0},
        {{"BM_MatchFrame", "cpu", "headless match frame (in process), CPU", 8, false, "us", 1e6},
         {"BM_FullMatchAgainstComputer/4", "cpu",
          "four-colour match vs the computer (in process; the real program's is game_bench's)", 0.5, false, "s"}});
}

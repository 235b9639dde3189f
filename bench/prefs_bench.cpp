// Cost of a preference write followed by its save (one durable transaction),
// as the game does for every settings change, on a store already holding
// `range(0)` other keys (a fresh install has a few, a saved match ~40).
#include <benchmark/benchmark.h>

#include "bench/goals.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/log.h"
#include "engine/prefs/preferences.h"

namespace {

namespace fs = std::filesystem;
using eng::Preferences;

// A store in a fresh temporary folder, removed afterwards.
class TempStore {
public:
    explicit TempStore(int otherKeys) {
        std::string pattern = (fs::temp_directory_path() / "ludo-prefs-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        dir_ = pattern;
        eng::Log::setEchoToStderr(false);
        Preferences::reset();
        if (!Preferences::open(dir_)) std::abort();
        for (int i = 0; i < otherKeys; ++i)
            Preferences::setString("other" + std::to_string(i), "value " + std::to_string(i));
        if (!Preferences::save()) std::abort();
    }
    ~TempStore() {
        Preferences::reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

private:
    std::string dir_;
};

void BM_SetIntAndSave(benchmark::State& state) {
    TempStore store(static_cast<int>(state.range(0)));
    int i = 0;
    for (auto _ : state) {
        Preferences::setInt("launchCount", ++i);
        if (!Preferences::save()) state.SkipWithError("save failed");
    }
}

void BM_SetFloatAndSave(benchmark::State& state) {
    TempStore store(static_cast<int>(state.range(0)));
    float level = 0;
    for (auto _ : state) {
        level += 0.001f;
        Preferences::setFloat("MusicLevel", level);
        if (!Preferences::save()) state.SkipWithError("save failed");
    }
}

void BM_SetStringAndSave(benchmark::State& state) {
    TempStore store(static_cast<int>(state.range(0)));
    int i = 0;
    for (auto _ : state) {
        Preferences::setString("playerName1", "Player " + std::to_string(++i));
        if (!Preferences::save()) state.SkipWithError("save failed");
    }
}

// Writing the whole saved match (21 integers) in one save.
void BM_SaveMatch(benchmark::State& state) {
    TempStore store(static_cast<int>(state.range(0)));
    int turn = 0;
    for (auto _ : state) {
        ++turn;
        for (int chip = 0; chip < 16; ++chip)
            Preferences::setInt("LudoBrikke" + std::to_string(chip), (turn + chip) % 46);
        Preferences::setInt("LudoPlayerTurn", turn % 4);
        Preferences::setInt("PlayMode", 1);
        Preferences::setInt("LudoPlayers", 4);
        Preferences::setInt("PlayersCompleted", 0);
        Preferences::setInt("LudoSaveGame", 1);
        if (!Preferences::save()) state.SkipWithError("save failed");
    }
}

BENCHMARK(BM_SetIntAndSave)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SetFloatAndSave)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SetStringAndSave)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveMatch)->Arg(10)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // No issue has set a goal for these: they are printed for comparison.
    return bench::runBenchmarks(argc, argv, "prefs_bench", {0}, {});
}

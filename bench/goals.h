#pragma once
// The main of the benchmarks written with Google Benchmark: pins the program
// to the cores of `--cores` (or a default), says which cores it got, runs the
// benchmarks, and then prints every figure that has a goal beside it, met
// or not, and the figures no goal was set for as such.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench/cores.h"

namespace bench {

// A goal on one figure of the runs whose name starts with `run`.
struct Goal {
    std::string run;       // a benchmark's name, or the start of it ("BM_MatchFrame/1080/1920")
    std::string figure;    // "time" (real time an iteration), "cpu" (CPU time an iteration) or a counter's name
    std::string what;      // how the figure is printed
    double limit = 0;      // in `unit`
    bool atLeast = false;  // the figure must reach the limit (a rate) instead of staying under it
    std::string unit;      // printed unit
    double scale = 1;      // figure * scale = value in `unit` (time figures come in seconds)
};

// Every run's figures by run name: "time" and "cpu" (seconds an
// iteration) and each counter, for what a program prints after its runs.
struct Figures {
    std::map<std::string, std::map<std::string, double>> runs;
    // The figure of the first run whose name starts with `run`; 0 when none.
    double get(const std::string& run, const std::string& figure) const {
        for (const auto& [name, figures] : runs)
            if (name.rfind(run, 0) == 0)
                if (auto it = figures.find(figure); it != figures.end()) return it->second;
        return 0;
    }
};

// One figure beside its goal, as every benchmark prints them.
inline void printGoal(const std::string& what, double value, const std::string& unit, bool atLeast, double limit) {
    bool met = atLeast ? value >= limit : value <= limit;
    std::printf("  %-78s %12.3f %-9s goal %s %g %s  %s\n", what.c_str(), value, unit.c_str(),
                atLeast ? ">=" : "<=", limit, unit.c_str(), met ? "met" : "NOT MET");
    std::fflush(stdout);
}

namespace detail {

inline double seconds(benchmark::TimeUnit u) {
    switch (u) {
        case benchmark::kNanosecond: return 1e-9;
        case benchmark::kMicrosecond: return 1e-6;
        case benchmark::kMillisecond: return 1e-3;
        case benchmark::kSecond: return 1;
    }
    return 1;
}

// The console table as usual, and a note of every run's figures for the
// goal table printed at the end.
class GoalReporter : public benchmark::ConsoleReporter {
public:
    explicit GoalReporter(std::vector<Goal> goals) : goals_(std::move(goals)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
            std::string name = r.benchmark_name();
            auto& mine = figures_.runs[name];
            mine["time"] = r.GetAdjustedRealTime() * seconds(r.time_unit);
            mine["cpu"] = r.GetAdjustedCPUTime() * seconds(r.time_unit);
            for (const auto& [counter, c] : r.counters) mine[counter] = c.value;
            bool anyGoal = false;
            for (const Goal& g : goals_) {
                if (name.rfind(g.run, 0) != 0) continue;
                double value = 0;
                if (g.figure == "time") value = r.GetAdjustedRealTime() * seconds(r.time_unit);
                else if (g.figure == "cpu") value = r.GetAdjustedCPUTime() * seconds(r.time_unit);
                else if (auto c = r.counters.find(g.figure); c != r.counters.end()) value = c->second.value;
                else continue;
                rows_.push_back({name + ": " + g.what, value * g.scale, &g});
                anyGoal = true;
            }
            if (!anyGoal) unjudged_.push_back(name);
        }
    }

    void printGoals() const {
        std::printf("\nfigures beside their goals:\n");
        for (const Row& row : rows_) printGoal(row.what, row.value, row.goal->unit, row.goal->atLeast, row.goal->limit);
        for (const std::string& name : unjudged_) std::printf("  %-78s no goal set for it\n", name.c_str());
        std::fflush(stdout);
    }
    const Figures& figures() const { return figures_; }

private:
    struct Row {
        std::string what;
        double value;
        const Goal* goal;
    };
    std::vector<Goal> goals_;
    std::vector<Row> rows_;
    std::vector<std::string> unjudged_;
    Figures figures_;
};

}  // namespace detail

// The whole main of such a benchmark program; `after` prints what is
// worked out from the runs' figures (on the same cores).
inline int runBenchmarks(int argc, char** argv, const char* program, const Cores& defaultCores, std::vector<Goal> goals,
                         const std::function<void(const Figures&, const Cores&)>& after = nullptr) {
    Cores asked = takeCoresFlag(argc, argv, defaultCores);
    Cores got = pinTo(asked);
    printCores(program, asked, got);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    detail::GoalReporter reporter(std::move(goals));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printGoals();
    if (after) after(reporter.figures(), got);
    std::printf("(ran on cores %s)\n", describe(got).c_str());
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench

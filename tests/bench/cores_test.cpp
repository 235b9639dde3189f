#include <gtest/gtest.h>

#include <sched.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "bench/cores.h"

namespace {

// The core lists the benchmarks take on their command line.
TEST(BenchCores, ListsAndRangesParseAndMalformedOnesGiveNone) {
    struct Case {
        const char* list;
        bench::Cores cores;
    };
    const std::vector<Case> cases{
        {"0,1", {0, 1}},
        {"3", {3}},
        {"2-5", {2, 3, 4, 5}},
        {"0,4-6", {0, 4, 5, 6}},
        {"1,,2", {1, 2}},
        {"", {}},
        {"a", {}},
        {"3-1", {}},
        {"2-", {}},
        {"1x", {}},
        {"-1", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(bench::parseCores(c.list), c.cores) << "'" << c.list << "'";
    EXPECT_EQ(bench::describe({0, 4, 5}), "0,4,5");
    EXPECT_EQ(bench::describe({}), "none");
}

// --cores is taken out of the arguments (both spellings) so that the rest
// can go on to another parser; absent, the default stands.
TEST(BenchCores, TheFlagLeavesTheOtherArguments) {
    std::string prog = "bench", a = "--x", flag = "--cores", list = "2-3", b = "--cores=7", c = "--y";
    char* argv[] = {prog.data(), a.data(), flag.data(), list.data(), c.data(), nullptr};
    int argc = 5;
    EXPECT_EQ(bench::takeCoresFlag(argc, argv, {0}), (bench::Cores{2, 3}));
    ASSERT_EQ(argc, 3);
    EXPECT_EQ(std::string(argv[1]), "--x");
    EXPECT_EQ(std::string(argv[2]), "--y");

    char* argv2[] = {prog.data(), b.data(), nullptr};
    int argc2 = 2;
    EXPECT_EQ(bench::takeCoresFlag(argc2, argv2, {0}), (bench::Cores{7}));
    EXPECT_EQ(argc2, 1);

    char* argv3[] = {prog.data(), a.data(), nullptr};
    int argc3 = 2;
    EXPECT_EQ(bench::takeCoresFlag(argc3, argv3, {0, 1}), (bench::Cores{0, 1}));
    EXPECT_EQ(argc3, 2);
}

// Pinning reports the cores the kernel granted: one of this process's own
// cores is granted; a core that does not exist leaves the affinity as it was.
TEST(BenchCores, PinningSaysWhatWasGranted) {
    const bench::Cores before = bench::coresOf();
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(bench::pinTo({before.back()}), (bench::Cores{before.back()}));
    EXPECT_EQ(bench::pinTo({CPU_SETSIZE - 1}), (bench::Cores{before.back()})) << "a core that does not exist";
    EXPECT_EQ(bench::pinTo(before), before);
}

// CPU time from the scheduler counts this process's work, threads that
// have ended included, at better than clock-tick resolution.
TEST(BenchCores, ProcessCpuCountsEndedThreads) {
    const double start = bench::processCpuSeconds(getpid());
    std::thread worker([] {
        volatile double x = 0;
        for (int i = 0; i < 20'000'000; ++i) x = x + 1.0;
    });
    worker.join();
    const double after = bench::processCpuSeconds(getpid());
    EXPECT_GT(after - start, 0.001) << "the ended thread's time is missing";
    EXPECT_FALSE(bench::threadCpuSeconds(getpid()).empty());
}

}  // namespace

#pragma once
// Where a benchmark runs and what it costs there: the cores it is pinned to
// (as asked on the command line, and as the kernel actually granted them:
// a cpuset or a core that does not exist shrinks the set), and the CPU time
// of every thread of a process at nanosecond resolution from the
// scheduler's own account (/proc/PID/task/TID/schedstat), not the 10 ms
// clock ticks of /proc/PID/stat.
#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace bench {

using Cores = std::vector<int>;

// "0,1", "2-5" or "0,4-6"; an empty or malformed list gives no cores.
inline Cores parseCores(const std::string& list) {
    Cores out;
    std::stringstream in(list);
    std::string item;
    while (std::getline(in, item, ',')) {
        if (item.empty()) continue;
        char* end = nullptr;
        long first = std::strtol(item.c_str(), &end, 10);
        long last = first;
        if (end == item.c_str() || first < 0) return {};
        if (*end == '-') {
            const char* from = end + 1;
            last = std::strtol(from, &end, 10);
            if (end == from || last < first) return {};
        }
        if (*end != '\0') return {};
        for (long c = first; c <= last && c < CPU_SETSIZE; ++c) out.push_back(static_cast<int>(c));
    }
    return out;
}

inline std::string describe(const Cores& cores) {
    std::string s;
    for (int c : cores) s += (s.empty() ? "" : ",") + std::to_string(c);
    return s.empty() ? "none" : s;
}

// The cores the kernel lets `pid` (0: this thread) run on now.
inline Cores coresOf(pid_t pid = 0) {
    cpu_set_t set;
    CPU_ZERO(&set);
    Cores out;
    if (sched_getaffinity(pid, sizeof set, &set) != 0) return out;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &set)) out.push_back(c);
    return out;
}

// Pins the calling thread (and what it forks afterwards) to `cores` and
// returns the cores it really got: the whole set refused leaves the old
// affinity, which is then what is returned and reported.
inline Cores pinTo(const Cores& cores) {
    if (!cores.empty()) {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int c : cores) CPU_SET(c, &set);
        sched_setaffinity(0, sizeof set, &set);
    }
    return coresOf(0);
}

// The line every benchmark starts with: the cores asked for and got.
inline void printCores(const char* program, const Cores& asked, const Cores& got) {
    std::printf("%s: asked for cores %s, running on cores %s%s\n", program, describe(asked).c_str(),
                describe(got).c_str(), asked == got ? "" : " (NOT the cores asked for)");
    std::fflush(stdout);
}

// Takes `--cores LIST` out of argv (so that the rest can go to another
// parser); `fallback` when it is absent.
inline Cores takeCoresFlag(int& argc, char** argv, const Cores& fallback) {
    Cores cores = fallback;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        std::string value;
        int used = 0;
        if (a == "--cores" && i + 1 < argc) {
            value = argv[i + 1];
            used = 2;
        } else if (a.rfind("--cores=", 0) == 0) {
            value = a.substr(8);
            used = 1;
        }
        if (used == 0) continue;
        cores = parseCores(value);
        if (cores.empty()) {
            std::fprintf(stderr, "--cores: expected a list such as 0,1 or 2-3, got '%s'\n", value.c_str());
            std::exit(2);
        }
        for (int k = i; k + used <= argc; ++k) argv[k] = argv[k + used];
        argc -= used;
        --i;
    }
    return cores;
}

// Nanoseconds on a CPU of every live thread of `pid`, by thread id.
inline std::map<int, double> threadCpuSeconds(pid_t pid) {
    std::map<int, double> out;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream in(task.path() / "schedstat");
        unsigned long long ns = 0;
        if (in >> ns) out[std::atoi(task.path().filename().c_str())] = static_cast<double>(ns) * 1e-9;
    }
    return out;
}

// The whole process's CPU time: the live threads' schedstat, plus what
// threads that have already ended ran (which leave /proc/PID/task, so a sum
// over it alone would shrink when a worker thread ends). The process CPU
// clock carries the ended threads' share; both come from the same
// nanosecond account of the scheduler.
inline double processCpuSeconds(pid_t pid) {
    double live = 0;
    for (const auto& [tid, s] : threadCpuSeconds(pid)) live += s;
    clockid_t clock;
    timespec t{};
    if (clock_getcpuclockid(pid, &clock) == 0 && clock_gettime(clock, &t) == 0) {
        double whole = static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
        if (whole > live) return whole;
    }
    return live;
}

}  // namespace bench

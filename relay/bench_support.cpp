/*
 * Helpers for the benchmark's figures: CPU time and resident memory come from Linux's /proc, next
 * to core lists, thread ids and percentiles. Nothing is kept between calls, so a caller wanting
 * usage over a period subtracts two cpuSeconds samples.
 */
#include "relay/bench_support.h"

#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace relaybench {

std::vector<int> allowedCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> out;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return out;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &set)) out.push_back(c);
    return out;
}

// Walks the file key by key, skipping the rest of each other line. Gives -1 when the process or
// its VmRSS line is absent.
long rssKiB(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (in >> key) {
        if (key == "VmRSS:") {
            long kb = 0;
            in >> kb;
            return kb;
        }
        in.ignore(4096, '\n');
    }
    return -1;
}

double cpuSeconds(pid_t pid) {
    // Every thread's time on a CPU in nanoseconds (the scheduler's own
    // account): clock ticks of 10 ms are too coarse for a quiet server.
    double sum = 0;
    // Tells a total of zero from no readable schedstat at all, which leads to the tick-based
    // fallback.
    bool any = false;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream in(task.path() / "schedstat");
        unsigned long long ns = 0;
        if (in >> ns) {
            sum += static_cast<double>(ns) * 1e-9;
            any = true;
        }
    }
    if (any) return sum;
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    // The command name may itself hold spaces or parentheses, so fields are counted from the last
    // ')', after which field 3 begins.
    std::size_t close = line.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream rest(line.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    // At 100 ticks per second, 150 user and 50 system ticks make 2 seconds.
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double threadCpuSeconds(pid_t tid) {
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/schedstat");
    unsigned long long ns = 0;
    return in >> ns ? static_cast<double>(ns) * 1e-9 : 0;
}

pid_t threadId() { return static_cast<pid_t>(syscall(SYS_gettid)); }

// Empty items are skipped, so "0,2,,5" gives 0, 2 and 5.
std::vector<int> parseInts(const std::string& list) {
    std::vector<int> out;
    std::stringstream in(list);
    std::string item;
    while (std::getline(in, item, ','))
        if (!item.empty()) out.push_back(std::atoi(item.c_str()));
    return out;
}

// Sorts the caller's vector in place. Ten values at 0.5 pick index 5; the clamp keeps p = 1 on the
// last element.
double percentile(std::vector<double>& v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())));
    return v[i];
}

}  // namespace relaybench

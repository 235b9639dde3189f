#pragma once
// Shared pieces of relay-bench: child processes pinned to cores, their CPU
// time and memory, the figures of one run, and the pacing of one client.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "base/child_process.h"

namespace relaybench {

using Clock = std::chrono::steady_clock;

struct Figures {
    bool ok = false;
    std::string why;  // when not ok
    std::size_t rooms = 0;
    double relayedPerSecond = 0;        // messages that reached their receiver, per second
    double hopP50us = 0, hopP99us = 0;  // added latency of one pass through the server (half a round trip)
    double bytesPerRoom = 0;            // server resident memory per room
    double cpuPerCore = 0;              // server CPU time over elapsed time and the server's cores, 0..1
    double messagesPerCpuSecond = 0;
    double clientCpuPerCore = 0;  // the clients' CPU over elapsed time and the client cores, 0..1
    std::uint64_t sent = 0, received = 0;
    std::uint64_t repeated = 0;  // pings sent again for want of their pong
};

// The servers and brokers under measurement run as children (base/child_process.h).
using Child = base::ChildProcess;
long rssKiB(pid_t pid);
double cpuSeconds(pid_t pid);        // user + system, all threads
double threadCpuSeconds(pid_t tid);  // one thread of this process (the scheduler's nanoseconds)
pid_t threadId();
std::vector<int> allowedCores();  // the cores this process may run on
std::vector<int> parseInts(const std::string& list);

// The percentiles of a sample (sorts it).
double percentile(std::vector<double>& v, double p);

}  // namespace relaybench

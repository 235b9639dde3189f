#pragma once
// Pieces of services-bench: the server as a child process pinned to its
// cores, its CPU time (every thread, in nanoseconds) and resident memory,
// and a keep-alive HTTP client on a blocking socket.
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace servicesbench {

using Clock = std::chrono::steady_clock;

std::vector<int> parseCores(const std::string& list);  // "0,1" or "2-9"
std::string coresText(const std::vector<int>& cores);

struct Server {
    pid_t pid = -1;
    int port = 0;
};
// Starts `argv` pinned to `cores` and reads the port from its first line.
Server startServer(const std::vector<std::string>& argv, const std::vector<int>& cores);
void stopServer(Server& s);
double cpuSeconds(pid_t pid);  // user + system of every thread
// Times the scheduler took a core from a thread of `pid` that could have run
// on (other work on its cores): a noisy machine shows here.
long preemptions(pid_t pid);
long rssKiB(pid_t pid);
long peakRssKiB(pid_t pid);  // VmHWM

// One connection from a chosen loopback address; each call sends one
// request and reads its whole answer.
class Connection {
public:
    Connection(int port, const std::string& from);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    bool ok() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // The status of the answer, 0 when the connection failed or no answer
    // came within 2 s (the connection is then given up).
    int exchange(const std::string& request);

private:
    int fd_ = -1;
    std::string buffer_;
};

double percentile(std::vector<double>& v, double p);

}  // namespace servicesbench

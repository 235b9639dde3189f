/*
 * Runs a server as a child process and observes it from outside: startServer yields a pid and a
 * port, the /proc readers work on the pid, and Connection talks HTTP to the port. CPU time and
 * preemptions are running totals, so a caller reads them before and after a stretch of work and
 * subtracts. Both cover just the threads alive at the moment of reading.
 */
#include "services/bench/bench_process.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/child_process.h"
#include "base/loopback_client.h"

namespace servicesbench {

std::vector<int> parseCores(const std::string& list) {
    std::vector<int> out;
    std::stringstream in(list);
    std::string item;
    while (std::getline(in, item, ',')) {
        std::size_t dash = item.find('-');
        if (dash == std::string::npos) {
            if (!item.empty()) out.push_back(std::atoi(item.c_str()));
        } else {
            // atoi stops at the dash, so "2-9" gives 2 for the start and 9 for the end, both
            // included.
            for (int c = std::atoi(item.c_str()); c <= std::atoi(item.c_str() + dash + 1); ++c) out.push_back(c);
        }
    }
    return out;
}

std::string coresText(const std::vector<int>& cores) {
    std::string out;
    for (int c : cores) out += (out.empty() ? "" : ",") + std::to_string(c);
    return out.empty() ? "any" : out;
}

Server startServer(const std::vector<std::string>& argv, const std::vector<int>& cores) {
    base::ChildProcess child =
        base::startChild(argv, cores, base::ChildOutput::Piped, base::ProgramLookup::AsGiven, "services-bench");
    if (child.pid < 0) return {};
    std::string line = base::readFirstLine(child.out, std::chrono::seconds(10));
    // The rest of what it prints is not read: the pipe closes here.
    close(child.out);
    std::size_t colon = line.rfind(':');
    Server s{child.pid, colon == std::string::npos ? 0 : std::atoi(line.c_str() + colon + 1)};
    return s;
}

void stopServer(Server& s) {
    base::ChildProcess child{s.pid, -1};  // its output was closed once the port was read
    base::stopChild(child);
    s.pid = -1;
}

double cpuSeconds(pid_t pid) {
    // The scheduler's own account of every thread, in nanoseconds.
    double sum = 0;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream in(task.path() / "schedstat");
        unsigned long long ns = 0;
        // The first number in schedstat is the time spent running. A thread that ended after the
        // listing fails the read and adds nothing.
        if (in >> ns) sum += static_cast<double>(ns) * 1e-9;
    }
    return sum;
}

long preemptions(pid_t pid) {
    long sum = 0;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream in(task.path() / "status");
        std::string key;
        while (in >> key) {
            if (key == "nonvoluntary_ctxt_switches:") {
                long n = 0;
                in >> n;
                sum += n;
                break;
            }
            // Skips the rest of the line, so the next read starts at the following label.
            in.ignore(4096, '\n');
        }
    }
    return sum;
}

namespace {
long statusField(pid_t pid, const char* name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (in >> key) {
        if (key == name) {
            long kb = 0;
            in >> kb;
            return kb;
        }
        in.ignore(4096, '\n');
    }
    // Reached when the process is gone or its status has no such field.
    return -1;
}
}  // namespace

long rssKiB(pid_t pid) { return statusField(pid, "VmRSS:"); }
long peakRssKiB(pid_t pid) { return statusField(pid, "VmHWM:"); }

Connection::Connection(int port, const std::string& from) {
    fd_ = base::connectFromLoopback(port, from);
    if (fd_ < 0) return;
    int one = 1;
    // Sends small requests at once; otherwise the kernel's batching could show up as latency of
    // the server.
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // A server that never answers ends the connection's part in a row
    // instead of the row.
    timeval wait{2, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
}

Connection::~Connection() {
    if (fd_ >= 0) close(fd_);
}

int Connection::exchange(const std::string& request) {
    if (fd_ < 0 || send(fd_, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()))
        return 0;
    for (;;) {
        std::size_t end = buffer_.find("\r\n\r\n");
        if (end != std::string::npos) {
            std::size_t at = buffer_.find("Content-Length: ");
            // The 16 skips "Content-Length: " itself. A match past the header's end belongs to the
            // body and is ignored, as is a missing header: npos is never below end.
            std::size_t length = at < end ? std::strtoul(buffer_.c_str() + at + 16, nullptr, 10) : 0;
            if (buffer_.size() >= end + 4 + length) {
                // The status follows the nine characters of "HTTP/1.1 ".
                int status = std::atoi(buffer_.c_str() + 9);
                // Takes out just this answer; bytes after it stay for the next call.
                buffer_.erase(0, end + 4 + length);
                return status;
            }
        }
        char buf[4096];
        ssize_t n = recv(fd_, buf, sizeof buf, 0);
        if (n <= 0) {
            close(fd_);
            fd_ = -1;
            return 0;
        }
        buffer_.append(buf, static_cast<std::size_t>(n));
    }
}

// Sorts the caller's vector in place. Four values with p 0.5 give index 2, the third smallest; p 1
// would give index 4 and is held to 3.
double percentile(std::vector<double>& v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

}  // namespace servicesbench

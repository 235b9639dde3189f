/*
 * Starts a program with fork and exec, optionally with its output on a pipe, and later stops and
 * reaps it. The ChildProcess from startChild() goes to stopChild(), which closes the pipe and
 * resets the fields; in between, readFirstLine() can wait on the pipe for a start-up line.
 */
#include "base/child_process.h"

#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace base {

void pinToCores(const std::vector<int>& cores) {
    if (cores.empty()) return;
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int c : cores) CPU_SET(c, &set);
    sched_setaffinity(0, sizeof set, &set);
}

ChildProcess startChild(const std::vector<std::string>& argv, const std::vector<int>& cores, ChildOutput output,
                        ProgramLookup lookup, const char* who) {
    const bool piped = output == ChildOutput::Piped;
    int fds[2] = {-1, -1};
    if (piped && pipe(fds) != 0) return {};
    pid_t pid = fork();
    if (pid < 0) {
        if (piped) {
            close(fds[0]);
            close(fds[1]);
        }
        return {};
    }
    if (pid == 0) {
        // Pinning in the child leaves the parent's cores alone, and the affinity survives exec.
        pinToCores(cores);
        if (piped) {
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
        }
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        if (lookup == ProgramLookup::OnPath) execvp(args[0], args.data());
        else execv(args[0], args.data());
        std::perror((std::string(who) + ": exec " + argv[0]).c_str());
        // _exit skips the exit handlers and stdio buffers copied from the parent, which exit would
        // run and flush a second time.
        _exit(127);
    }
    // While the parent held the write end, its reads would never see end of file.
    if (piped) close(fds[1]);
    return ChildProcess{pid, fds[0]};
}

std::string readFirstLine(int fd, std::chrono::milliseconds within) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point until = Clock::now() + within;
    std::string line;
    while (line.find('\n') == std::string::npos) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0) break;
        pollfd p{fd, POLLIN, 0};
        // A timeout or interrupted poll goes back to the deadline check above.
        if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        char c[256];
        ssize_t n = read(fd, c, sizeof c);
        if (n <= 0) break;
        line.append(c, static_cast<std::size_t>(n));
    }
    return line;
}

std::string stopChild(ChildProcess& child) {
    if (child.pid <= 0) return {};
    kill(child.pid, SIGTERM);
    std::string out;
    // Draining before waitpid matters: a child blocked on a full pipe could not exit.
    if (child.out >= 0) {
        char buf[512];
        ssize_t n;
        while ((n = read(child.out, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
        close(child.out);
        child.out = -1;
    }
    waitpid(child.pid, nullptr, 0);
    child.pid = -1;
    return out;
}

}  // namespace base

#pragma once
// The real `ludo` as the benchmarks run it: a returning player's data folder, pinned to
// the cores it is given (the software rasteriser told to use as many threads
// as it got cores), driven line by line through its automation driver, with
// its CPU time (every thread, the scheduler's nanoseconds) and memory read
// from /proc. A window goes to a real X server (Xvfb) that the benchmark
// starts once.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/cores.h"
#include "engine/prefs/preferences.h"

namespace bench {

inline double wallSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

inline std::string buildDir() {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : self.parent_path().parent_path().string();
}

inline std::string ludoPath() {
    if (const char* p = std::getenv("LUDO_BIN")) return p;
    return buildDir() + "/ludo";
}

// The one place where the benchmarks make a data folder. It is a returning
// player's: consent given on an earlier launch and ads switched off, so that
// a start reaches the main menu (a first launch opens the consent screen)
// and no house ad card stops a match midway.
inline std::string freshDataDir(const std::string& tag) {
    std::string dir = "/tmp/ludo-bench-" + tag + "-" + std::to_string(getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    if (eng::Preferences::open(dir)) {
        eng::Preferences::setFloat("appVer", 2.1f);
        eng::Preferences::setInt("UserConsent", 1);
        eng::Preferences::setInt("mEnable_AdC", 2);
        eng::Preferences::save();
    }
    eng::Preferences::close();
    return dir;
}

// A virtual X server of its own for the benchmark's windows.
class Xvfb {
public:
    bool start() {
        if (access("/usr/bin/Xvfb", X_OK) != 0) return false;
        for (int n = 90 + getpid() % 50; n < 200; ++n) {
            std::string sock = "/tmp/.X11-unix/X" + std::to_string(n);
            if (access(sock.c_str(), F_OK) == 0) continue;
            display_ = ":" + std::to_string(n);
            pid_ = fork();
            if (pid_ == 0) {
                int devnull = open("/dev/null", O_WRONLY);
                dup2(devnull, STDOUT_FILENO);
                dup2(devnull, STDERR_FILENO);
                execl("/usr/bin/Xvfb", "Xvfb", display_.c_str(), "-screen", "0", "1200x2000x24", "-nolisten", "tcp",
                      static_cast<char*>(nullptr));
                _exit(127);
            }
            for (int i = 0; i < 300; ++i) {
                if (access(sock.c_str(), F_OK) == 0) return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            stop();
        }
        return false;
    }
    void stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }
    ~Xvfb() { stop(); }
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

class GameProcess {
public:
    // `display` empty: the arguments decide (--headless); else the window goes there.
    GameProcess(std::vector<std::string> args, const std::string& display, const std::string& dataDir,
                const Cores& cores, std::vector<std::pair<std::string, std::string>> env = {}) {
        args.push_back("--data-dir");
        args.push_back(dataDir);
        int toChild[2], fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;
        started_ = wallSeconds();
        pid_ = fork();
        if (pid_ == 0) {
            Cores got = pinTo(cores);
            setenv("LP_NUM_THREADS", std::to_string(std::max<std::size_t>(1, got.size())).c_str(), 1);
            if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
            for (auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
            dup2(toChild[0], STDIN_FILENO);
            dup2(fromChild[1], STDOUT_FILENO);
            close(toChild[1]);
            close(fromChild[0]);
            int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, STDERR_FILENO);
            std::string prog = ludoPath();
            std::vector<char*> argv{const_cast<char*>(prog.c_str())};
            for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(prog.c_str(), argv.data());
            _exit(127);
        }
        close(toChild[0]);
        close(fromChild[1]);
        in_ = fdopen(toChild[1], "w");
        out_ = fdopen(fromChild[0], "r");
        signal(SIGPIPE, SIG_IGN);
    }
    ~GameProcess() { finish(); }
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    bool running() const { return pid_ > 0 && out_; }
    // The cores the program runs on, as the kernel reports them (ask after
    // its first reply: it pins itself when it starts).
    Cores cores() const { return pid_ > 0 ? coresOf(pid_) : Cores{}; }
    double startedAt() const { return started_; }

    // One command and its one-line reply (null when the program is gone).
    nlohmann::json send(const std::string& line) {
        if (!in_ || !out_) return nullptr;
        std::fprintf(in_, "%s\n", line.c_str());
        std::fflush(in_);
        char* buf = nullptr;
        size_t cap = 0;
        ssize_t n = getline(&buf, &cap, out_);
        std::string reply = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
        std::free(buf);
        auto j = nlohmann::json::parse(reply, nullptr, false);
        return j.is_discarded() ? nlohmann::json() : j;
    }
    bool ok(const std::string& line) {
        auto j = send(line);
        return j.is_object() && j.value("ok", false);
    }

    // CPU time of every thread so far, ended ones included (nanoseconds).
    double cpuSeconds() const { return pid_ > 0 ? processCpuSeconds(pid_) : lastCpu_; }
    // Resident memory now and at its peak, in MB (/proc/PID/status).
    double rssMb(const char* key = "VmRSS:") const {
        std::ifstream f("/proc/" + std::to_string(pid_) + "/status");
        std::string line;
        while (std::getline(f, line))
            if (line.rfind(key, 0) == 0) return std::stod(line.substr(std::string(key).size())) / 1024.0;
        return 0;
    }
    double peakRssMb() const { return rssMb("VmHWM:"); }

    // Ends the program (end of input); its whole CPU time from wait4.
    double finish() {
        if (pid_ <= 0) return lastCpu_;
        if (in_) std::fclose(in_);
        in_ = nullptr;
        int status = 0;
        rusage ru{};
        wait4(pid_, &status, 0, &ru);
        if (out_) std::fclose(out_);
        out_ = nullptr;
        pid_ = -1;
        lastCpu_ = static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
                   static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
        return lastCpu_;
    }

private:
    pid_t pid_ = -1;
    FILE* in_ = nullptr;
    FILE* out_ = nullptr;
    double started_ = 0;
    double lastCpu_ = 0;
};

// Median of a few samples (the machine is shared: figures are noisy).
inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One figure beside its goal, as `make bench` prints them.
inline void report(const std::string& what, double value, const std::string& unit, double goal) {
    std::printf("  %-58s %10.3f %-3s goal <= %g %s  %s\n", what.c_str(), value, unit.c_str(), goal, unit.c_str(),
                value <= goal ? "met" : "NOT MET");
    std::fflush(stdout);
}

}  // namespace bench

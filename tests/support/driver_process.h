#pragma once
// Runs `ludo` as a child process and talks to it through the automation
// driver: one command line in, one JSON line out. Used by the end-to-end
// tests of every subsystem.
#include <sys/types.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace ludotest {

class DriverProcess {
public:
    // `args` follow the program name, e.g. {"--headless", "--seed", "1"}.
    // A fresh temporary data folder is added unless args name one.
    explicit DriverProcess(std::vector<std::string> args, std::string program = "");
    ~DriverProcess();
    DriverProcess(const DriverProcess&) = delete;
    DriverProcess& operator=(const DriverProcess&) = delete;

    // Sends one command and returns its parsed reply (a null JSON on EOF).
    nlohmann::json send(const std::string& command);
    // send() and expect ok; fails the current test otherwise.
    nlohmann::json ok(const std::string& command);
    nlohmann::json state() { return ok("state")["state"]; }
    // Closes standard input and waits; returns the exit status (or -1).
    int finish();
    // Ends the program at once with SIGKILL, as a crash or a dead battery
    // would (nothing of it runs any more), and reaps it.
    void kill();
    const std::string& dataDir() const { return dataDir_; }
    // Lines the program wrote to standard output that were not replies.
    const std::vector<std::string>& strayOutput() const { return stray_; }

    static std::string ludoPath();

private:
    std::string readLine();
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1;
    std::string buffer_;
    std::string dataDir_;
    bool ownDataDir_ = false;
    std::vector<std::string> stray_;
};

// A fresh empty folder under /tmp.
std::string makeTempDir(const std::string& prefix = "ludo-test");

}  // namespace ludotest

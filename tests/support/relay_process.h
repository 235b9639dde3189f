#pragma once
// Runs `ludo-relay` as a child process on a free loopback port for one test.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ludotest {

class RelayProcess {
public:
    // Extra flags follow the port, e.g. {"--drop-rate", "0.1", "--seed", "3"}.
    explicit RelayProcess(std::vector<std::string> flags = {});
    ~RelayProcess();
    RelayProcess(const RelayProcess&) = delete;
    RelayProcess& operator=(const RelayProcess&) = delete;

    // Whether the server is listening (false when no port could be bound).
    bool running() const { return pid_ > 0; }
    std::uint16_t port() const { return port_; }
    // "127.0.0.1:PORT", the value of the game's --relay option.
    std::string address() const;
    // The server's counters ("clients=.. dropped=.."); "" when it does not answer.
    std::string stats();
    // One counter of the stats line, -1 when absent.
    long long counter(const std::string& name);

    // Kills the server at once (SIGKILL), as a crash or a pulled cable would:
    // it tells nobody.
    void kill();
    // Starts it again on the same port with the same flags; false when that
    // port cannot be bound again.
    bool restart();

    // What the server has logged so far (kept after the test with LUDO_TEST_LOGS set).
    std::string log() const;

    static std::string relayPath();

private:
    bool launch(std::uint16_t port, const std::vector<std::string>& flags);
    void stop();
    std::string readLine(int fd, std::string& buffer, int timeoutMs);

    pid_t pid_ = -1;
    int in_ = -1, out_ = -1;
    std::string outBuffer_;
    std::string logPath_;
    std::uint16_t port_ = 0;
    std::vector<std::string> flags_;
};

}  // namespace ludotest

#pragma once
// Runs `redis-server` as a child process on a free loopback port, in a
// temporary folder of its own, for the tests of several relay nodes sharing
// one lobby. Nothing is saved; the folder goes with the object.
#include <sys/types.h>

#include <cstdint>
#include <string>

namespace ludotest {

class RedisProcess {
public:
    RedisProcess();
    ~RedisProcess();
    RedisProcess(const RedisProcess&) = delete;
    RedisProcess& operator=(const RedisProcess&) = delete;

    // Whether it answered PING (false when redis-server is missing).
    bool ready() const { return ready_; }
    std::uint16_t port() const { return port_; }
    // "127.0.0.1:PORT", the value of the relay's --redis option.
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
    // Sends one command (words separated by blanks, none of them empty) and
    // returns the first line of the answer ("" when it does not answer).
    std::string command(const std::string& line) const;

private:
    pid_t pid_ = -1;
    std::uint16_t port_ = 0;
    std::string dir_;
    bool ready_ = false;
};

}  // namespace ludotest

#pragma once
// Runs `ludo-services` as a child process on a free 127.0.0.1 port with its
// own database in a temporary folder, and its admin commands on the same
// database. Also a listener that accepts connections and never answers.
#include <sys/types.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace servicetest {

struct CommandResult {
    int status = -1;
    std::string out;
};

class ServiceProcess {
public:
    // `flags` follow the generated --db and --port, e.g. {"--rate", "5"}.
    // `database` replaces the SQLite file of its own (a PostgreSQL address).
    explicit ServiceProcess(std::vector<std::string> flags = {}, std::string database = "");
    ~ServiceProcess();
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    bool running() const { return pid_ > 0 && port_ > 0; }
    int port() const { return port_; }
    // "http://127.0.0.1:PORT", the value of the game's --services option.
    std::string base() const;
    const std::string& dbPath() const { return db_; }
    // An admin command on this database, e.g. {"news", "add", "--text", "Hi"}.
    CommandResult admin(std::vector<std::string> args) const;
    // The request log so far.
    std::string log() const;
    // Requests (GET or POST) to this path in the log.
    int requestsTo(const std::string& path) const;
    // Stops the server (SIGTERM) and waits for it; the database stays.
    void stop();
    // Starts it again on the same database (a new port).
    bool start();

    static std::string programPath();

private:
    std::vector<std::string> flags_;
    std::string dir_, db_, logPath_;
    pid_t pid_ = -1;
    int port_ = 0;
};

// Runs a program and collects its standard output.
CommandResult runProgram(const std::string& program, const std::vector<std::string>& args);

// Accepts connections on a free 127.0.0.1 port, reads, and never answers.
class SilentServer {
public:
    SilentServer();
    ~SilentServer();
    int port() const { return port_; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::vector<int> clients_;
    std::thread thread_;
};

}  // namespace servicetest

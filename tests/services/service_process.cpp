/*
 * Starts programs with fork and execv and talks to them through pipes, files and signals. A
 * ServiceProcess launches the server, learns its port from the first line of output and keeps its
 * standard error as the request log; admin commands are separate short runs that share only the
 * database with it. Starting again goes through a stop, and the database and log carry over. The
 * silent listener runs a thread of its own, which must be joined before its sockets are closed.
 */
#include "tests/services/service_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/child_process.h"
#include "tests/support/driver_process.h"

namespace servicetest {

std::string ServiceProcess::programPath() {
    // The quoted name is an environment variable, which wins over the path compiled in through the
    // macro of the same name.
    if (const char* p = std::getenv("LUDO_SERVICES_BIN")) return p;
    return LUDO_SERVICES_BIN;
}

// The status is the program's exit code, 127 when it could not be executed, and -1 when a signal
// ended it or no pipe could be made.
CommandResult runProgram(const std::string& program, const std::vector<std::string>& args) {
    CommandResult r;
    int out[2];
    if (pipe(out) != 0) return r;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0 && !std::getenv("LUDO_TEST_LOGS")) dup2(devnull, STDERR_FILENO);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // _exit() leaves out the exit handlers and buffered output that the child copied from the
        // test program.
        _exit(127);
    }
    // The parent's copy of the write end must go, or read() would never see the end of the output.
    close(out[1]);
    char buf[4096];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0) r.out.append(buf, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    // Wait only after reading everything: a child blocked on a full pipe would never exit.
    waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

ServiceProcess::ServiceProcess(std::vector<std::string> flags, std::string database) : flags_(std::move(flags)) {
    dir_ = ludotest::makeTempDir("ludo-services");
    db_ = database.empty() ? dir_ + "/services.sqlite" : database;
    logPath_ = dir_ + "/requests.log";
    start();
}

ServiceProcess::~ServiceProcess() {
    stop();
    if (!std::getenv("LUDO_TEST_LOGS")) {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
}

std::string ServiceProcess::base() const { return "http://127.0.0.1:" + std::to_string(port_); }

bool ServiceProcess::start() {
    stop();
    int out[2];
    if (pipe(out) != 0) return false;
    std::string program = programPath();
    std::vector<std::string> args{"serve", "--db", db_, "--port", "0"};
    args.insert(args.end(), flags_.begin(), flags_.end());
    pid_ = fork();
    if (pid_ == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        // Appending keeps the lines of earlier starts, so requestsTo() counts across a restart.
        int logFd = open(logPath_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (logFd >= 0) dup2(logFd, STDERR_FILENO);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(out[1]);
    // The first line says where it listens: "listening on 127.0.0.1:PORT".
    std::string line = base::readFirstLine(out[0], std::chrono::seconds(20));
    close(out[0]);
    std::size_t colon = line.rfind(':');
    port_ = line.rfind("listening on ", 0) == 0 && colon != std::string::npos ? std::atoi(line.c_str() + colon + 1) : 0;
    return running();
}

void ServiceProcess::stop() {
    // Makes a second stop() harmless, and keeps kill() from getting 0 or -1, which address whole
    // groups of processes.
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    port_ = 0;
}

CommandResult ServiceProcess::admin(std::vector<std::string> args) const {
    args.push_back("--db");
    args.push_back(db_);
    return runProgram(programPath(), args);
}

std::string ServiceProcess::log() const {
    std::ifstream in(logPath_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int ServiceProcess::requestsTo(const std::string& path) const {
    std::istringstream in(log());
    std::string line;
    int n = 0;
    while (std::getline(in, line))
        if (line.find(" GET " + path + " ") != std::string::npos ||
            line.find(" POST " + path + " ") != std::string::npos)
            ++n;
    return n;
}

SilentServer::SilentServer() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in addr is still 0, so the system picks a free one and getsockname() reads it back.
    // On failure port_ stays 0 and no thread starts.
    if (bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listener_, 16) != 0) return;
    socklen_t len = sizeof addr;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] {
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            if (poll(&p, 1, 50) > 0) {
                int c = accept(listener_, nullptr, nullptr);
                if (c >= 0) clients_.push_back(c);  // read nothing, answer nothing
            }
        }
    });
}

SilentServer::~SilentServer() {
    // The thread alone fills clients_ and there is no lock, so it must have ended before the list
    // is walked. Its poll() wakes every 50 ms to see the flag.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    for (int c : clients_) close(c);
    if (listener_ >= 0) close(listener_);
}

}  // namespace servicetest

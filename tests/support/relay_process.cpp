/*
 * Runs the relay server with pipes for its commands and answers and a temporary file for its log.
 * launch() forks it and watches that file until the server reports that it listens; the
 * constructor and restart() both go through it. stats() and counter() query the live server over
 * the pipes. stop() ends whatever still runs and releases pipes and log, and can be called again
 * because it resets what it closed.
 */
#include "tests/support/relay_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "base/loopback_port.h"

namespace ludotest {

std::string RelayProcess::relayPath() {
    if (const char* p = std::getenv("LUDO_RELAY_BIN")) return p;
    return LUDO_RELAY_BIN;
}

// flags_ keeps the flags for restart(). port_ is set only after a successful launch, so it stays 0
// when all five attempts fail.
RelayProcess::RelayProcess(std::vector<std::string> flags) : flags_(flags) {
    signal(SIGPIPE, SIG_IGN);
    // Another test may take the port between the probe and the bind: try again.
    for (int attempt = 0; attempt < 5 && pid_ <= 0; ++attempt) {
        std::uint16_t port = base::unusedLoopbackPort(base::Transport::Udp);
        if (port != 0 && launch(port, flags)) port_ = port;
    }
}

RelayProcess::~RelayProcess() { stop(); }

void RelayProcess::kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    // With pid_ cleared, stop() skips the polite shutdown and only closes the pipes and removes
    // the log file.
    pid_ = -1;
    stop();
}

bool RelayProcess::restart() {
    // Refuses while the server still runs or when it never started. There is a single attempt, on
    // the old port, since that is the address clients already hold.
    if (pid_ > 0 || port_ == 0) return false;
    return launch(port_, flags_);
}

std::string RelayProcess::address() const { return "127.0.0.1:" + std::to_string(port_); }

bool RelayProcess::launch(std::uint16_t port, const std::vector<std::string>& flags) {
    // Its log goes to a file: a pipe nobody drains would stall the server.
    char logPath[] = "/tmp/ludo-relay-log-XXXXXX";
    int logFd = mkstemp(logPath);
    if (logFd < 0) return false;
    logPath_ = logPath;
    int toChild[2], fromOut[2];
    if (pipe(toChild) != 0 || pipe(fromOut) != 0) return false;
    std::vector<std::string> args = {relayPath(), "--bind", "127.0.0.1", "--port", std::to_string(port)};
    args.insert(args.end(), flags.begin(), flags.end());
    pid_t pid = fork();
    if (pid == 0) {
        dup2(toChild[0], STDIN_FILENO);
        dup2(fromOut[1], STDOUT_FILENO);
        dup2(logFd, STDERR_FILENO);
        // The standard streams are duplicates by now. Closing the originals also drops the child's
        // write end of its own input.
        for (int fd : {toChild[0], toChild[1], fromOut[0], fromOut[1], logFd}) close(fd);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(toChild[0]);
    close(fromOut[1]);
    pid_ = pid;
    in_ = toChild[1];
    out_ = fromOut[0];
    // The server says where it listens once the socket is bound; a failed bind ends it.
    for (int i = 0; i < 500; ++i) {
        if (log().find("listening on port") != std::string::npos) {
            close(logFd);
            return true;
        }
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            break;
        }
        usleep(10000);
    }
    close(logFd);
    // If the server exited, pid_ is -1 and this only cleans up; after a timeout it also shuts the
    // server down.
    stop();
    return false;
}

std::string RelayProcess::log() const {
    std::ifstream f(logPath_);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Bytes after the newline stay in buffer for the next call. timeoutMs limits each wait for data,
// not the whole line.
std::string RelayProcess::readLine(int fd, std::string& buffer, int timeoutMs) {
    for (;;) {
        size_t nl = buffer.find('\n');
        if (nl != std::string::npos) {
            std::string line = buffer.substr(0, nl);
            buffer.erase(0, nl + 1);
            return line;
        }
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0) return {};
        char chunk[4096];
        ssize_t n = read(fd, chunk, sizeof chunk);
        if (n <= 0) return {};
        buffer.append(chunk, static_cast<size_t>(n));
    }
}

std::string RelayProcess::stats() {
    if (pid_ <= 0) return {};
    if (write(in_, "stats\n", 6) != 6) return {};
    std::string line = readLine(out_, outBuffer_, 5000);
    // Cuts off the six characters of "stats "; a line that starts otherwise counts as no answer.
    return line.rfind("stats ", 0) == 0 ? line.substr(6) : std::string();
}

long long RelayProcess::counter(const std::string& name) {
    // The leading blank lets the first counter match like the others, and only whole names match.
    // In " clients=2 dropped=5", "dropped" is found at 10, and 10 + 7 + 2 = 19 is where its digits
    // begin.
    std::string line = " " + stats();
    size_t at = line.find(" " + name + "=");
    if (at == std::string::npos) return -1;
    return std::atoll(line.c_str() + at + name.size() + 2);
}

void RelayProcess::stop() {
    if (pid_ > 0) {
        // SIGTERM stands in when the command cannot be written. Either way the server has about 3
        // s, 300 checks of 10 ms, before SIGKILL.
        if (in_ >= 0 && write(in_, "quit\n", 5) != 5) ::kill(pid_, SIGTERM);
        int status = 0;
        bool gone = false;
        for (int i = 0; i < 300 && !gone; ++i) {
            gone = waitpid(pid_, &status, WNOHANG) == pid_;
            if (!gone) usleep(10000);
        }
        if (!gone) {
            ::kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
        pid_ = -1;
    }
    for (int* fd : {&in_, &out_})
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
    if (!logPath_.empty() && !std::getenv("LUDO_TEST_LOGS")) unlink(logPath_.c_str());
}

}  // namespace ludotest

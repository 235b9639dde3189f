/*
 * Starts a private redis-server and speaks its wire protocol directly over TCP. The constructor
 * forks the server and repeats command("PING") until it answers, which sets ready_. Each command()
 * opens and closes its own connection, so connection state such as a selected database does not
 * carry over to the next call.
 */
#include "tests/support/redis_process.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>
#include <vector>

#include "base/loopback_port.h"

namespace ludotest {

RedisProcess::RedisProcess() {
    char dirTemplate[] = "/tmp/ludo-redis-XXXXXX";
    // Without a folder nothing is started: pid_ stays -1 and ready_ false.
    if (mkdtemp(dirTemplate) == nullptr) return;
    dir_ = dirTemplate;
    port_ = base::unusedLoopbackPort();
    pid_ = fork();
    if (pid_ == 0) {
        std::string port = std::to_string(port_);
        std::string log = dir_ + "/redis.log";
        execlp("redis-server", "redis-server", "--port", port.c_str(), "--bind", "127.0.0.1", "--dir", dir_.c_str(),
               "--save", "", "--appendonly", "no", "--logfile", log.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // Up to 200 tries with 20 ms pauses, so at least 4 s pass before a missing server is reported
    // as not ready.
    for (int i = 0; i < 200 && !ready_; ++i) {
        ready_ = command("PING") == "+PONG";
        if (!ready_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

RedisProcess::~RedisProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        // The server must be gone before its working folder, which also holds its log, is removed.
        waitpid(pid_, nullptr, 0);
    }
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
}

std::string RedisProcess::command(const std::string& line) const {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return {};
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port_);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        // The protocol's array form, so that no word needs quoting.
        std::vector<std::string> words;
        std::istringstream in(line);
        for (std::string w; in >> w;) words.push_back(w);
        // "GET key" becomes "*2\r\n$3\r\nGET\r\n$3\r\nkey\r\n": the word count, then each word
        // after its length in bytes.
        std::string request = "*" + std::to_string(words.size()) + "\r\n";
        for (const std::string& w : words) request += "$" + std::to_string(w.size()) + "\r\n" + w + "\r\n";
        if (write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
            char buf[512];
            pollfd p{fd, POLLIN, 0};
            while (answer.find("\r\n") == std::string::npos && poll(&p, 1, 2000) > 0) {
                ssize_t n = read(fd, buf, sizeof buf);
                if (n <= 0) break;
                answer.append(buf, static_cast<size_t>(n));
            }
        }
    }
    close(fd);
    std::size_t end = answer.find("\r\n");
    // Only a complete first line counts, type mark included: PING gives "+PONG", while a
    // three-byte bulk string gives just its header "$3".
    return end == std::string::npos ? std::string() : answer.substr(0, end);
}

}  // namespace ludotest

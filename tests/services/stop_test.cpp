// A stop signal at any moment of ludo-services' start-up, or while clients
// are connected, stops it: starts in a loop, each stopped at another moment.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/services/raw_client.h"
#include "tests/services/service_process.h"
#include "tests/support/driver_process.h"

using Clock = std::chrono::steady_clock;

namespace {

struct Started {
    pid_t pid = -1;
    int out = -1;  // the server's standard output
};

Started spawn(const std::string& db) {
    int out[2];
    if (pipe(out) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, STDERR_FILENO);
        close(out[0]);
        std::string program = servicetest::ServiceProcess::programPath();
        execl(program.c_str(), program.c_str(), "serve", "--db", db.c_str(), "--port", "0", nullptr);
        _exit(127);
    }
    close(out[1]);
    return {pid, out[0]};
}

// The port of "listening on ADDR:PORT", 0 when the line does not come in time.
int readPort(int fd) {
    std::string line;
    auto until = Clock::now() + std::chrono::seconds(10);
    while (line.find('\n') == std::string::npos && Clock::now() < until) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        char c[128];
        ssize_t n = read(fd, c, sizeof c);
        if (n <= 0) break;
        line.append(c, static_cast<std::size_t>(n));
    }
    std::size_t colon = line.rfind(':');
    return colon == std::string::npos ? 0 : std::atoi(line.c_str() + colon + 1);
}

// Waits up to `ms` for the process to end; false (and SIGKILL) when it does not.
bool endsWithin(pid_t pid, int ms, int& status) {
    auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < until) {
        if (waitpid(pid, &status, WNOHANG) == pid) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return false;
}

// A clean stop exits 0. Only a signal that comes before main() has begun can
// still end the program the default way.
bool stoppedCleanly(int status) {
    return (WIFEXITED(status) && WEXITSTATUS(status) == 0) || (WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
}

TEST(ServiceStop, SigtermAtEveryMomentOfStartUpStopsTheServer) {
    std::string dir = ludotest::makeTempDir("services-stop");
    std::string db = dir + "/stop.sqlite";
    int exits = 0;
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE("start " + std::to_string(i));
        Started s = spawn(db);
        ASSERT_GT(s.pid, 0);
        if (i < 16) {
            // Before the address is announced: from exec on, through the
            // opening of the database and the binding.
            std::this_thread::sleep_for(std::chrono::microseconds(i * 400));
        } else {
            // Just after "listening on", when the loops are barely running.
            ASSERT_GT(readPort(s.out), 0);
            std::this_thread::sleep_for(std::chrono::microseconds((i - 16) * 50));
        }
        kill(s.pid, SIGTERM);
        int status = 0;
        bool ended = endsWithin(s.pid, 5000, status);
        close(s.out);
        EXPECT_TRUE(ended) << "still running 5 s after SIGTERM";
        if (ended) {
            EXPECT_TRUE(stoppedCleanly(status)) << "status " << status;
        }
        exits += ended && WIFEXITED(status);
    }
    EXPECT_GT(exits, 20);  // most stops come after main() has begun: those exit, not die
    std::filesystem::remove_all(dir);
}

TEST(ServiceStop, SigtermWithClientsConnectedStopsTheServer) {
    std::string dir = ludotest::makeTempDir("services-stop");
    Started s = spawn(dir + "/stop.sqlite");
    int port = readPort(s.out);
    ASSERT_GT(port, 0);
    servicetest::RawClient idle(port), halfSent(port), served(port);
    halfSent.send("GET /vip/news.php?gid=&v=&pf=2&l=1 HTTP/1.1\r\nHost: x");
    served.send(servicetest::getRequest("/vip/news.php?gid=&v=&pf=2&l=1"));
    ASSERT_EQ(servicetest::statusOf(served.readAnswer()), 200);
    kill(s.pid, SIGTERM);
    int status = 0;
    EXPECT_TRUE(endsWithin(s.pid, 5000, status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(idle.closedWithin(1000));
    EXPECT_TRUE(halfSent.closedWithin(1000));
    close(s.out);
    std::filesystem::remove_all(dir);
}

}  // namespace

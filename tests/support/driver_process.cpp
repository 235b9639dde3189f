/*
 * Starts the game with its standard input and output on two pipes, then trades command lines for
 * JSON replies. The constructor completes the arguments, prepares the data folder and forks;
 * send() writes a line and reads through readLine(), which keeps surplus bytes in buffer_ for the
 * next call. ok() adds a test expectation, and untilNetwork() is built on it. A positive pid_
 * means a child not yet reaped, so finish(), kill() and the destructor reset it after a successful
 * wait to avoid waiting twice.
 */
#include "tests/support/driver_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>

#include <sys/wait.h>
#include <unistd.h>
#include <chrono>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "base/loopback_port.h"
#include "engine/prefs/pref_file.h"
#include "engine/prefs/preferences.h"

namespace ludotest {

std::string makeTempDir(const std::string& prefix) {
    std::string tmpl = "/tmp/" + prefix + "-XXXXXX";
    // mkdtemp overwrites the X's in place, so it needs a writable, NUL-terminated buffer.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    char* d = mkdtemp(buf.data());
    return d ? std::string(d) : std::string("/tmp");
}

int closedLoopbackPort() {
    // The static initialiser probes once; later calls return the same port without probing again.
    static int port = [] {
        int p = base::unusedLoopbackPort();
        return p != 0 ? p : 9;  // discard, when no port can be had
    }();
    return port;
}

bool seedReturningPlayer(const std::string& dataDir) {
    namespace pd = eng::prefs_detail;
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    pd::PrefFile file;
    pd::PrefMap stored;
    std::string reason;
    std::string path = (std::filesystem::path(dataDir) / eng::Preferences::kFileName).string();
    if (file.open(path, stored, reason) != pd::PrefFile::OpenResult::Ok) return false;
    // A store that already has the mark counts as success and stays untouched, so a test can
    // restart the game on its own saved preferences.
    if (stored.count("appVer")) return true;
    // Starting from a copy keeps the other stored keys; write() receives both the old and the new
    // map.
    pd::PrefMap seeded = stored;
    seeded["appVer"] = 2.1f;
    seeded["UserConsent"] = 1;
    seeded["mEnable_AdC"] = 2;
    return file.write(stored, seeded, reason);
}

std::string DriverProcess::ludoPath() {
    if (const char* p = std::getenv("LUDO_BIN")) return p;
    return LUDO_BIN_PATH;
}

DriverProcess::DriverProcess(std::vector<std::string> args, std::string program, DataFolder folder) {
    bool hasDir = false;
    // Stopping one short of the end guarantees that args[i + 1] exists. If the option is repeated,
    // the last folder wins.
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--data-dir") {
            hasDir = true;
            dataDir_ = args[i + 1];
        }
    if (!hasDir) {
        dataDir_ = makeTempDir();
        ownDataDir_ = true;
        args.push_back("--data-dir");
        args.push_back(dataDir_);
    }
    // Tests never reach out to the network: without a --services of their
    // own, the game's web service is a loopback port where nothing listens.
    if (std::find(args.begin(), args.end(), "--services") == args.end()) {
        args.push_back("--services");
        args.push_back("http://127.0.0.1:" + std::to_string(closedLoopbackPort()));
    }
    // Seeding must come before the fork, since the game may read its preferences as soon as it
    // starts.
    if (folder == DataFolder::ReturningPlayerAdsOff) {
        EXPECT_TRUE(seedReturningPlayer(dataDir_)) << "cannot prepare the data folder " << dataDir_;
    }
    if (program.empty()) program = ludoPath();
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
        dup2(toChild[0], STDIN_FILENO);
        dup2(fromChild[1], STDOUT_FILENO);
        // The child must drop its copy of the write end, or it would hold its own standard input
        // open and never see end of file when the parent closes in_.
        close(toChild[1]);
        close(fromChild[0]);
        if (!std::getenv("LUDO_TEST_LOGS")) {
            int devnull = open("/dev/null", O_WRONLY);
            if (devnull >= 0) dup2(devnull, STDERR_FILENO);
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stream buffers copied
        // from the test process.
        _exit(127);
    }
    close(toChild[0]);
    // With this copy left open, reading out_ would not reach end of file after the program ends.
    close(fromChild[1]);
    in_ = toChild[1];
    out_ = fromChild[0];
    // Writing to a program that has ended then fails with an error, which send() turns into a null
    // JSON, instead of killing the test process.
    signal(SIGPIPE, SIG_IGN);
}

void DriverProcess::kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

bool DriverProcess::untilNetwork(const std::string& condition, double seconds) {
    auto start = std::chrono::steady_clock::now();
    // waited counts finished one-second slices. With seconds = 5 the loop gives up after the sixth
    // slice at the earliest, when waited is 5, and goes on for as long as the wall clock is still
    // short of 5 s.
    for (double waited = 0;; waited += 1) {
        nlohmann::json r = ok("until " + condition + " 1");
        if (r.value("met", false)) return true;
        double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (waited >= seconds && real >= seconds) return false;
    }
}

void DriverProcess::freeze() {
    if (pid_ > 0) ::kill(pid_, SIGSTOP);
}

void DriverProcess::thaw() {
    if (pid_ > 0) ::kill(pid_, SIGCONT);
}

DriverProcess::~DriverProcess() {
    if (pid_ > 0) {
        ::kill(pid_, SIGCONT);  // a frozen program could not finish
        // End of file on standard input asks the program to finish by itself. It gets 200 checks
        // 10 ms apart, about 2 s, before SIGKILL.
        if (in_ >= 0) close(in_);
        in_ = -1;
        int status = 0;
        for (int i = 0; i < 200; ++i) {
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                break;
            }
            usleep(10000);
        }
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
    }
    if (out_ >= 0) close(out_);
    if (ownDataDir_) {
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
    }
}

// Returns one line without its newline. A read may bring several lines or part of one, so the
// buffer is searched before waiting for more. Timeout, end of file and a read error all give an
// empty string.
std::string DriverProcess::readLine() {
    while (true) {
        size_t nl = buffer_.find('\n');
        if (nl != std::string::npos) {
            std::string line = buffer_.substr(0, nl);
            buffer_.erase(0, nl + 1);
            return line;
        }
        char chunk[65536];
        pollfd p{out_, POLLIN, 0};
        // The limit of 600000 ms, ten minutes, applies to each wait for data and not to the whole
        // line.
        if (poll(&p, 1, 600000) <= 0) return {};
        ssize_t n = read(out_, chunk, sizeof chunk);
        if (n <= 0) return {};
        buffer_.append(chunk, static_cast<size_t>(n));
    }
}

nlohmann::json DriverProcess::send(const std::string& command) {
    if (in_ < 0) return nullptr;
    std::string line = command + "\n";
    if (write(in_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return nullptr;
    while (true) {
        std::string reply = readLine();
        if (reply.empty()) return nullptr;
        // Parsing with exceptions off yields a discarded value for plain text. Such lines, and
        // JSON without an "ok" key, go to stray_ while the search for the reply continues.
        auto j = nlohmann::json::parse(reply, nullptr, false);
        if (!j.is_discarded() && j.is_object() && j.contains("ok")) return j;
        stray_.push_back(reply);
    }
}

nlohmann::json DriverProcess::ok(const std::string& command) {
    auto j = send(command);
    // is_object() must be tested first, because value() throws on the null JSON that send()
    // returns on failure.
    EXPECT_TRUE(j.is_object() && j.value("ok", false)) << command << " -> " << j.dump();
    return j;
}

int DriverProcess::finish() {
    if (pid_ <= 0) return -1;
    close(in_);
    in_ = -1;
    int status = 0;
    // This wait has no time limit, so the program must react to the end of its input. A death by
    // signal gives -1, a failed execv 127.
    if (waitpid(pid_, &status, 0) != pid_) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace ludotest

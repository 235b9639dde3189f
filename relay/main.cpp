// ludo-relay: the relay server for online matches.
//
// Standard input takes the commands "stats" (prints the stats line) and
// "quit"; SIGUSR1 prints the stats line too, SIGINT/SIGTERM stop the server.
// The stats line goes to standard output, also once at exit; logs go to
// standard error.
#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "relay/cli.h"
#include "relay/log.h"
#include "relay/server.h"

namespace {

volatile std::sig_atomic_t statsRequested = 0;
volatile std::sig_atomic_t stopRequested = 0;

void onStatsSignal(int) { statsRequested = 1; }
void onStopSignal(int) { stopRequested = 1; }

void printStats(const relay::Server& server) {
    std::printf("stats %s\n", server.statsLine().c_str());
    std::fflush(stdout);
}

// Reads whatever is waiting on standard input without blocking and acts on
// complete lines. Returns false once standard input is closed.
bool readCommands(std::string& pending, relay::Server& server) {
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    bool open = true;
    while (open && ::poll(&fd, 1, 0) > 0) {
        char buf[256];
        ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) {
            open = false;  // the lines read before the end still count
            if (!pending.empty()) pending.push_back('\n');
            break;
        }
        pending.append(buf, static_cast<std::size_t>(n));
        if (pending.size() > 4096) pending.clear();  // not a command stream
    }
    std::size_t nl;
    while ((nl = pending.find('\n')) != std::string::npos) {
        std::string line = pending.substr(0, nl);
        pending.erase(0, nl + 1);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (line == "stats") {
            printStats(server);
        } else if (line == "quit") {
            stopRequested = 1;
        } else if (!line.empty()) {
            relay::log(relay::LogLevel::Warning, "unknown command: " + line);
        }
    }
    return open;
}

}  // namespace

int main(int argc, char** argv) {
    relay::ServerConfig config;
    relay::LogLevel level = relay::LogLevel::Info;
    std::string error;
    if (!relay::parseServerFlags(argc, argv, config, level, error)) {
        if (error == "help") {
            std::fputs(relay::serverUsage(), stdout);
            return 0;
        }
        std::fprintf(stderr, "ludo-relay: %s\n%s", error.c_str(), relay::serverUsage());
        return 2;
    }
    relay::setLogLevel(level);

    std::signal(SIGUSR1, onStatsSignal);
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
    std::signal(SIGPIPE, SIG_IGN);

    relay::Server server(config);
    if (!server.start()) return 1;

    std::string pending;
    bool stdinOpen = true;
    while (!stopRequested) {
        // Sleeps on the sockets (and standard input) while there is nothing to do.
        server.step(-1, stdinOpen ? STDIN_FILENO : -1);
        if (statsRequested) {
            statsRequested = 0;
            printStats(server);
        }
        if (stdinOpen) stdinOpen = readCommands(pending, server);
    }
    printStats(server);
    server.stop();
    return 0;
}

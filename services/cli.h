#pragma once
// The command line of ludo-services:
//
//   ludo-services [serve] [--db PATH|postgresql://...] [--port N] [--bind ADDR] [--max-body BYTES] [--rate N]
//                 [--threads N] [--workers N] [--request-timeout S] [--idle-timeout S] [--max-per-address N]
//                 [--max-connections N] [--news-cache S] [--db-pool N]
//   ludo-services news add --text TEXT [--link LINK] [--game ID] [--platform N] [--from N] [--to N] [--db PATH]
//   ludo-services news list [--db PATH]
//   ludo-services news remove ID [--db PATH]
//   ludo-services ratings [--db PATH]
//
// Flags take a value, as "--flag value" or "--flag=value".
#include <map>
#include <string>
#include <vector>

namespace services {

struct CommandLine {
    std::vector<std::string> words;            // the command: "serve", "news add", ...
    std::map<std::string, std::string> flags;  // without the leading "--"
};

const char* usage();
// Splits argv into words and flags; false with `error` on a flag without a value.
bool splitCommandLine(int argc, char** argv, CommandLine& out, std::string& error);
// Blocks SIGINT and SIGTERM (and ignores SIGPIPE) in the calling thread and
// every thread it starts: main() calls it first, so that a stop signal that
// comes while the server starts waits for the server's sigwait instead of
// being lost or killing it half-started.
void blockStopSignals();
// Runs the command; returns the process exit status. The server stops at
// SIGINT or SIGTERM; an admin command unblocks them again.
int runCommand(const CommandLine& cl);

}  // namespace services

#pragma once
// The command line of ludo-services:
//
//   ludo-services [serve] [--db PATH] [--port N] [--bind ADDR] [--max-body BYTES] [--rate N]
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
    std::vector<std::string> words;           // the command: "serve", "news add", ...
    std::map<std::string, std::string> flags; // without the leading "--"
};

const char* usage();
// Splits argv into words and flags; false with `error` on a flag without a value.
bool splitCommandLine(int argc, char** argv, CommandLine& out, std::string& error);
// Runs the command; returns the process exit status.
int runCommand(const CommandLine& cl);

}  // namespace services

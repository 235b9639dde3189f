#pragma once
// A program run as a child process by the benchmarks: pinned to the cores
// it is measured on, its standard output read by the parent when asked for,
// and stopped with SIGTERM as a deployment's supervisor would.
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace base {

// Pins the calling thread (and what it starts from then on) to `cores`;
// empty leaves it where it may run now.
void pinToCores(const std::vector<int>& cores);

// Whether the parent reads the child's standard output or the child writes
// to the parent's.
enum class ChildOutput { Inherited, Piped };

// How argv[0] is found: as the path given, or, for a bare name, on PATH as a
// shell would.
enum class ProgramLookup { AsGiven, OnPath };

struct ChildProcess {
    pid_t pid = -1;  // -1: it did not start
    int out = -1;    // read end of its standard output when piped
};

// Starts `argv` pinned to `cores`. When the program cannot be run, the child
// prints "<who>: exec <program>: <reason>" and exits with 127.
ChildProcess startChild(const std::vector<std::string>& argv, const std::vector<int>& cores, ChildOutput output,
                        ProgramLookup lookup, const char* who);

// The first line `fd` gives (with its newline, and whatever came in the
// same read after it), or what came before `within` ran out or the writer
// closed it: servers print where they listen on their first line.
std::string readFirstLine(int fd, std::chrono::milliseconds within);

// SIGTERM, then what it printed on a pipe still open until it exits, then
// waits for it. Nothing happens to a child that did not start or was stopped.
std::string stopChild(ChildProcess& child);

}  // namespace base

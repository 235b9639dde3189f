#pragma once
// The log the game and both servers write: one whole line per entry on
// standard error, below a threshold of importance. Each program keeps the
// start of line its readers (and tests) know:
//   the game        "[warning] text"
//   ludo-relay      "ludo-relay warning: text"
//   ludo-services   "2027-01-03T11:00:00Z text" (UTC, no level: an access log)
// No platform dependency: it builds in the server-only tree.
#include <atomic>
#include <string>
#include <utility>

namespace base {

enum class LogLevel { Debug, Info, Warning, Error, Off };

const char* logLevelName(LogLevel level);  // "debug", "info", "warning", "error", "off"
// Accepts the names above.
bool parseLogLevel(const std::string& text, LogLevel& out);

enum class LineStart {
    LevelInBrackets,  // "[info] text"
    ProgramAndLevel,  // "<program> info: text"
    UtcTime,          // "<YYYY-MM-DDTHH:MM:SSZ> text"
};

// The line an entry becomes, without its newline.
std::string logLine(LineStart start, const std::string& program, LogLevel level, const std::string& text);

class Logger {
public:
    explicit Logger(LineStart start, std::string program = "", LogLevel threshold = LogLevel::Debug)
        : start_(start), program_(std::move(program)), threshold_(threshold) {}

    void setThreshold(LogLevel level) { threshold_ = level; }
    LogLevel threshold() const { return threshold_; }
    // Whether an entry of `level` is written: at or above the threshold, never "off".
    bool writes(LogLevel level) const { return level != LogLevel::Off && level >= threshold_.load(); }
    // Standard error can be silenced (benchmarks) without changing the threshold.
    void setEcho(bool echo) { echo_ = echo; }
    bool echo() const { return echo_; }

    // One line on standard error, whole even when threads log at once.
    void write(LogLevel level, const std::string& text) const;

private:
    LineStart start_;
    std::string program_;
    std::atomic<LogLevel> threshold_;
    std::atomic<bool> echo_{true};
};

}  // namespace base

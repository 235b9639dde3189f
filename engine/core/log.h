#pragma once
// Engine log: three levels, written to standard error and kept in a capture
// buffer that the automation driver drains into its `state` reply.
#include <string>
#include <utility>
#include <vector>

namespace eng {

enum class LogLevel { Info, Warning, Error };

const char* logLevelName(LogLevel level);  // "info", "warning", "error"

struct LogEntry {
    LogLevel level;
    std::string text;
};

namespace Log {
void info(const std::string& text);
void warning(const std::string& text);
void error(const std::string& text);
void write(LogLevel level, const std::string& text);

// Entries written since the last drain (oldest first); the buffer is bounded
// so a long run without a reader cannot grow without limit.
std::vector<LogEntry> drain();
// Entries currently buffered, without removing them (tests).
std::vector<LogEntry> peek();
void clear();
// Standard error output can be silenced (benchmarks); the capture still runs.
void setEchoToStderr(bool echo);
}  // namespace Log

}  // namespace eng

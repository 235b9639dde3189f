#pragma once
// Engine log: the shared log (base/log.h) with lines "[<level>] text" on
// standard error, its entries also kept in a capture buffer that the
// automation driver drains into its `state` reply. The game writes three
// levels: info, warning, error.
#include <string>
#include <utility>
#include <vector>

#include "base/log.h"

namespace eng {

using base::LogLevel;
using base::logLevelName;  // "info", "warning", "error"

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

/*
 * Passes each line to the shared logger for standard error and keeps a copy in a global queue.
 * Readers get copies: drain() then empties the queue, while peek() leaves it as it was. The oldest
 * entries go first when the queue is full.
 */
#include "engine/core/log.h"

#include <deque>

namespace eng {
namespace {
constexpr size_t kMaxBuffered = 4096;
std::deque<LogEntry> g_buffer;
base::Logger g_stderr(base::LineStart::LevelInBrackets);
}  // namespace

namespace Log {
void write(LogLevel level, const std::string& text) {
    g_stderr.write(level, text);
    g_buffer.push_back({level, text});
    // Each call adds one entry, so dropping one restores the limit.
    if (g_buffer.size() > kMaxBuffered) g_buffer.pop_front();
}
void info(const std::string& text) { write(LogLevel::Info, text); }
void warning(const std::string& text) { write(LogLevel::Warning, text); }
void error(const std::string& text) { write(LogLevel::Error, text); }

std::vector<LogEntry> drain() {
    std::vector<LogEntry> out(g_buffer.begin(), g_buffer.end());
    g_buffer.clear();
    return out;
}
std::vector<LogEntry> peek() { return {g_buffer.begin(), g_buffer.end()}; }
void clear() { g_buffer.clear(); }
void setEchoToStderr(bool echo) { g_stderr.setEcho(echo); }
}  // namespace Log
}  // namespace eng

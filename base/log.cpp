/*
 * Turns a level and a text into one line and puts it on standard error. Logger::write filters
 * first, has logLine build the whole line, and takes the lock just for the output.
 */
#include "base/log.h"

#include <cstdio>
#include <ctime>
#include <mutex>

namespace base {

const char* logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
        case LogLevel::Off: return "off";
    }
    return "?";
}

// The match is exact and case-sensitive; on failure `out` keeps its old value, so a default set by
// the caller survives.
bool parseLogLevel(const std::string& text, LogLevel& out) {
    for (LogLevel l : {LogLevel::Debug, LogLevel::Info, LogLevel::Warning, LogLevel::Error, LogLevel::Off}) {
        if (text == logLevelName(l)) {
            out = l;
            return true;
        }
    }
    return false;
}

std::string logLine(LineStart start, const std::string& program, LogLevel level, const std::string& text) {
    switch (start) {
        case LineStart::LevelInBrackets: return std::string("[") + logLevelName(level) + "] " + text;
        case LineStart::ProgramAndLevel: return program + " " + logLevelName(level) + ": " + text;
        case LineStart::UtcTime: {
            std::time_t now = std::time(nullptr);
            std::tm tm{};
            // gmtime_r fills this call's own buffer, so threads formatting at once share none; the
            // stamp takes 20 characters plus the terminator.
            gmtime_r(&now, &tm);
            char stamp[32];
            std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
            return std::string(stamp) + " " + text;
        }
    }
    return text;
}

void Logger::write(LogLevel level, const std::string& text) const {
    if (!writes(level) || !echo_) return;
    std::string line = logLine(start_, program_, level, text);
    line.push_back('\n');
    // One mutex for all Logger objects, since they share stderr.
    static std::mutex m;
    std::lock_guard<std::mutex> lock(m);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace base

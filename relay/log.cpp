/*
 * Prints entries at or above an atomic, process-wide threshold to standard error. The same level
 * names serve output and parsing: parseLogLevel compares text with what name returns, so a new
 * level belongs in both the switch and the parser's list.
 */
#include "relay/log.h"

#include <atomic>
#include <cstdio>

namespace relay {

namespace {
std::atomic<LogLevel> threshold{LogLevel::Info};
const char* name(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
        case LogLevel::Off: return "off";
    }
    return "?";
}
}  // namespace

void setLogLevel(LogLevel level) { threshold = level; }
LogLevel logLevel() { return threshold; }

bool parseLogLevel(const std::string& text, LogLevel& out) {
    for (LogLevel l : {LogLevel::Debug, LogLevel::Info, LogLevel::Warning, LogLevel::Error, LogLevel::Off}) {
        if (text == name(l)) {
            out = l;
            return true;
        }
    }
    return false;
}

void log(LogLevel level, const std::string& text) {
    // Off ranks highest, so as threshold it silences the other levels; the second test rejects
    // entries logged at Off itself.
    if (level < threshold.load() || level == LogLevel::Off) return;
    std::fprintf(stderr, "ludo-relay %s: %s\n", name(level), text.c_str());
}

}  // namespace relay

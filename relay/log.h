#pragma once
// The relay server's log: one line per entry on standard error, below a
// process-wide level threshold ("--log-level").
#include <string>

namespace relay {

enum class LogLevel { Debug, Info, Warning, Error, Off };

void setLogLevel(LogLevel level);
LogLevel logLevel();
// Accepts "debug", "info", "warning", "error", "off".
bool parseLogLevel(const std::string& text, LogLevel& out);
void log(LogLevel level, const std::string& text);

}  // namespace relay

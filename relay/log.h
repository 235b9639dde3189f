#pragma once
// The relay server's log: the shared log (base/log.h), its lines starting
// "ludo-relay <level>: ", below a process-wide threshold ("--log-level",
// info by default).
#include <string>

#include "base/log.h"

namespace relay {

using base::LogLevel;
using base::parseLogLevel;  // "debug", "info", "warning", "error", "off"

void setLogLevel(LogLevel level);
LogLevel logLevel();
void log(LogLevel level, const std::string& text);

}  // namespace relay

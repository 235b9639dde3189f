/*
 * Passes the relay's log lines and threshold changes to one process-wide logger, built on first
 * use by whichever call comes first.
 */
#include "relay/log.h"

namespace relay {

namespace {
base::Logger& logger() {
    static base::Logger l(base::LineStart::ProgramAndLevel, "ludo-relay", LogLevel::Info);
    return l;
}
}  // namespace

void setLogLevel(LogLevel level) { logger().setThreshold(level); }
LogLevel logLevel() { return logger().threshold(); }
void log(LogLevel level, const std::string& text) { logger().write(level, text); }

}  // namespace relay

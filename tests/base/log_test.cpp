/*
 * Checks how log entries are worded and which of them a logger lets through. The line format is
 * tested through a free function that returns the finished text, so no output has to be captured.
 * Level names are read back through the parser, and a logger is then asked what it would write
 * before and after its threshold changes.
 */
#include "base/log.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

using base::LineStart;
using base::LogLevel;

TEST(LogLine, EachProgramKeepsTheStartOfLineItsReadersKnow) {
    EXPECT_EQ(base::logLine(LineStart::LevelInBrackets, "", LogLevel::Warning, "no sound card"),
              "[warning] no sound card");
    EXPECT_EQ(base::logLine(LineStart::ProgramAndLevel, "ludo-relay", LogLevel::Info, "listening"),
              "ludo-relay info: listening");
    std::string stamped = base::logLine(LineStart::UtcTime, "", LogLevel::Info, "stopping");
    // regex_match has to cover the whole string, so nothing may stand before the time or after the
    // message.
    EXPECT_TRUE(std::regex_match(stamped, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ stopping)"))) << stamped;
}

TEST(LogLevels, NamesReadBackAndTheThresholdHoldsBackWhatIsBelowIt) {
    for (LogLevel l : {LogLevel::Debug, LogLevel::Info, LogLevel::Warning, LogLevel::Error, LogLevel::Off}) {
        // Starting from Debug would hide a parse that stores nothing in the Debug round, which is
        // why the return value is asserted as well.
        LogLevel back = LogLevel::Debug;
        ASSERT_TRUE(base::parseLogLevel(base::logLevelName(l), back)) << base::logLevelName(l);
        EXPECT_EQ(back, l);
    }
    LogLevel unchanged = LogLevel::Error;
    EXPECT_FALSE(base::parseLogLevel("warn", unchanged));
    EXPECT_EQ(unchanged, LogLevel::Error);

    base::Logger log(LineStart::ProgramAndLevel, "ludo-relay", LogLevel::Warning);
    EXPECT_FALSE(log.writes(LogLevel::Info));
    EXPECT_TRUE(log.writes(LogLevel::Warning));
    EXPECT_TRUE(log.writes(LogLevel::Error));
    log.setThreshold(LogLevel::Debug);
    EXPECT_TRUE(log.writes(LogLevel::Debug));
    EXPECT_FALSE(log.writes(LogLevel::Off)) << "\"off\" is a threshold, never an entry's level";
}

}  // namespace

#include "base/flags.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using base::ArgReader;

// Every flag with its value (or "<none>" where the value is missing), as a
// program reading each flag's value would see them.
std::vector<std::string> walk(std::vector<std::string> args, ArgReader::EqualsForm equals) {
    std::vector<std::string> seen;
    ArgReader r(std::move(args), equals);
    while (r.next()) {
        std::string v;
        std::string name = r.name();
        seen.push_back(name + "=" + (r.value(v) ? v : "<none>"));
    }
    return seen;
}

TEST(ArgReader, ReadsEachFlagAndItsValueInBothSpellings) {
    struct Case {
        std::vector<std::string> args;
        ArgReader::EqualsForm equals;
        std::vector<std::string> seen;
    };
    const auto yes = ArgReader::EqualsForm::Accepted, no = ArgReader::EqualsForm::NotAccepted;
    const Case cases[] = {
        {{}, yes, {}},
        {{"--port", "5"}, yes, {"--port=5"}},
        {{"--port=5", "--seed", "2"}, yes, {"--port=5", "--seed=2"}},
        {{"--bind=a=b"}, yes, {"--bind=a=b"}},  // split at the first '='
        {{"--port="}, yes, {"--port="}},        // an empty value, not a missing one
        {{"--port"}, yes, {"--port=<none>"}},
        {{"--port", "--seed"}, yes, {"--port=--seed"}},  // the next argument is the value, whatever it is
        // Without the equals form the whole argument is the flag and the next one its value.
        {{"--port=5", "6"}, no, {"--port=5=6"}},
        {{"--lang", "de", "--frame-ms"}, no, {"--lang=de", "--frame-ms=<none>"}},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const auto& a : c.args) shown += a + " ";
        EXPECT_EQ(walk(c.args, c.equals), c.seen) << shown;
    }
}

TEST(ArgReader, SwitchesTakeNoValueAndLeaveTheNextArgumentAlone) {
    ArgReader r({"--headless", "--seed", "3", "word"}, ArgReader::EqualsForm::NotAccepted);
    std::vector<std::string> args;
    while (r.next()) {
        args.push_back(r.arg());
        std::string v;
        if (r.arg() == "--seed" && r.value(v)) args.push_back("value " + v);
    }
    EXPECT_EQ(args, (std::vector<std::string>{"--headless", "--seed", "value 3", "word"}));
}

TEST(ArgReader, LeavesOutTheProgramName) {
    char program[] = "ludo-relay", flag[] = "--port=1";
    char* argv[] = {program, flag};
    ArgReader r(2, argv, ArgReader::EqualsForm::Accepted);
    ASSERT_TRUE(r.next());
    EXPECT_EQ(r.name(), "--port");
    EXPECT_FALSE(r.next());
}

TEST(ParseNumbers, TakeOnlyWholeNumbersInRange) {
    unsigned long long u = 0;
    EXPECT_TRUE(base::parseUnsigned("65535", 65535, u));
    EXPECT_EQ(u, 65535u);
    for (const char* bad : {"", "-1", "65536", "12x", "1.5", "99999999999999999999999"})
        EXPECT_FALSE(base::parseUnsigned(bad, 65535, u)) << bad;

    long long s = 0;
    EXPECT_TRUE(base::parseSigned("-7", s));
    EXPECT_EQ(s, -7);
    for (const char* bad : {"", "7 ", "x", "9223372036854775808"}) EXPECT_FALSE(base::parseSigned(bad, s)) << bad;

    double d = 0;
    EXPECT_TRUE(base::parseDouble("0.25", 0, 1, d));
    EXPECT_EQ(d, 0.25);
    for (const char* bad : {"", "1.5", "-0.1", "nan", "inf", "1e400", "0.5s"})
        EXPECT_FALSE(base::parseDouble(bad, 0, 1, d)) << bad;
}

}  // namespace

// The real game under a file-size limit (`ulimit -f`): a write past the
// limit must fail as on a full disk, never kill the game with SIGXFSZ. The
// store then keeps the changes in memory and says so once.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/driver_process.h"

using ludotest::DataFolder;
using ludotest::DriverProcess;

namespace {

struct LimitCase {
    const char* name;
    int blocks;         // of 512 bytes, as `ulimit -f` counts
    DataFolder folder;  // a returning player's store, or none yet
};

class FileSizeLimit : public ::testing::TestWithParam<LimitCase> {};

// Counts the store's lines in a driver log and collects their texts.
int preferenceLines(const nlohmann::json& log, std::string& texts) {
    int n = 0;
    for (const auto& e : log)
        if (e[1].get<std::string>().find("Preferences") != std::string::npos) {
            ++n;
            texts += e[1].get<std::string>() + "\n";
        }
    return n;
}

TEST_P(FileSizeLimit, TheGamePlaysOnAndSaysOnceThatItCannotSave) {
    const LimitCase& c = GetParam();
    DriverProcess game({"-c", "ulimit -f " + std::to_string(c.blocks) + " && exec \"$0\" \"$@\"",
                        DriverProcess::ludoPath(), "--headless", "--seed", "3"},
                       "/bin/sh", c.folder);
    nlohmann::json first = game.send("frames 60");
    ASSERT_TRUE(first.is_object()) << "the game ended during start-up";
    std::string log;
    int said = preferenceLines(game.state()["log"], log);
    game.ok("frames 60");
    nlohmann::json prefs = game.ok("prefs")["prefs"];
    EXPECT_TRUE(prefs.contains("launchCount")) << prefs.dump();
    said += preferenceLines(game.state()["log"], log);
    EXPECT_EQ(said, 1) << "the store's trouble is said exactly once";
    EXPECT_NE(log.find("no room"), std::string::npos) << log;
    // Quitting saves once more (a failure again, not said again).
    EXPECT_EQ(game.finish(), 0) << "the game did not end normally (a signal?)";
}

const LimitCase kLimits[] = {
    {"NothingCanBeWrittenToAReturningPlayersStore", 0, DataFolder::ReturningPlayerAdsOff},
    {"NothingCanBeWrittenOnAFirstStart", 0, DataFolder::AsIs},
    // Room for the store, not for its shared-memory index (32 KB).
    {"TheStoreCannotGrowItsIndex", 24, DataFolder::ReturningPlayerAdsOff},
};

INSTANTIATE_TEST_SUITE_P(App, FileSizeLimit, ::testing::ValuesIn(kLimits),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// The real game on a data folder whose store a crash of the disk has cut
// short: it starts from the last good copy, with the player's consent and
// launch count kept, and says so once.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/prefs/preferences.h"
#include "tests/support/driver_process.h"

using ludotest::DriverProcess;
namespace fs = std::filesystem;

TEST(DamagedStore, TheGameStartsFromTheLastGoodCopyAndSaysSoOnce) {
    std::string data = ludotest::makeTempDir("damaged-store");
    int launches = 0;
    {
        DriverProcess first({"--headless", "--data-dir", data});
        first.ok("frames 30");
        launches = first.ok("prefs")["prefs"]["launchCount"]["value"].get<int>();
        EXPECT_EQ(first.finish(), 0);
    }
    std::string store = (fs::path(data) / eng::Preferences::kFileName).string();
    ASSERT_TRUE(fs::exists(store + eng::Preferences::kGoodCopySuffix));
    fs::resize_file(store, fs::file_size(store) / 3);

    // As it is: the test must not write into the damaged store itself.
    DriverProcess second({"--headless", "--data-dir", data}, "", ludotest::DataFolder::AsIs);
    second.ok("frames 30");
    nlohmann::json state = second.state();
    int said = 0;
    for (const auto& e : state["log"])
        if (e[1].get<std::string>().find("Preferences") != std::string::npos) {
            ++said;
            EXPECT_NE(e[1].get<std::string>().find("its last good copy is used"), std::string::npos) << e.dump();
        }
    EXPECT_EQ(said, 1);
    nlohmann::json prefs = second.ok("prefs")["prefs"];
    EXPECT_EQ(prefs["launchCount"]["value"], launches + 1) << prefs.dump();
    EXPECT_TRUE(prefs.contains("UserConsent")) << "the consent screen would open again";
    EXPECT_EQ(state["consent"].value("open", false), false) << state["consent"].dump();
    EXPECT_EQ(second.finish(), 0);
    fs::remove_all(data);
}

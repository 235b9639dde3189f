// The saved match as a player meets it across restarts: quitting from the
// pause screen, quitting after the match is over, and a preferences store
// edited by hand.
#include <filesystem>

#include "engine/prefs/preferences.h"
#include "tests/qa/player.h"

namespace qa {
namespace {

struct DataDir {
    std::string path = ludotest::makeTempDir("qa-saved");
    ~DataDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

TEST(SavedMatchScenario, QuittingFromThePauseScreenOffersTheMatchAfterARestart) {
    DataDir dir;
    {
        Player g({"--data-dir", dir.path});
        g.startAgainstComputer(2, "MEDIUM", "Blue");
        g.p.ok("set brikkePos.0 9");
        g.p.ok("set brikkePos.4 12");
        ASSERT_TRUE(g.until("playerTurn == 1", 60));
        ASSERT_TRUE(g.until("gameStatus == 101", 20));
        g.press("AlertRed");  // the pause button
        json s = g.state();
        ASSERT_EQ(s["showSettings"], true);
        ASSERT_EQ(s["gameIsPlaying"], false);
        EXPECT_EQ(g.p.finish(), 0);  // the platform closes the paused game
    }
    Player g({"--data-dir", dir.path});
    EXPECT_EQ(g.prefs()["LudoSaveGame"]["value"], 1);
    g.press("PLAY");
    ASSERT_TRUE(g.until("popup.open == true", 2));
    EXPECT_EQ(g.state()["popup"]["text"], "LOADGAME");
    g.answerPopup("Yes");
    json s = g.state();
    EXPECT_EQ(s["playMode"], 1);
    EXPECT_EQ(s["myColorId"], 1);
    EXPECT_EQ(s["brikkePos"][4], 12);
    EXPECT_EQ(s["GCPlayerStatus"], json::array({1, 1, 0, 0}));
}

TEST(SavedMatchScenario, AMatchThatIsOverIsNotOfferedAfterARestart) {
    DataDir dir;
    {
        Player g({"--data-dir", dir.path});
        g.startAgainstComputer(2, "HARD", "Blue");
        // Red, the computer, is one throw from home.
        for (int k = 0; k < 3; ++k) g.p.ok("set brikkePos." + std::to_string(k) + " 45");
        g.p.ok("set brikkePos.3 40");
        g.p.ok("set brikkePos.4 10");
        g.p.ok("die 5 5 5 5 5 5 5 5");
        for (int i = 0; i < 40 && !g.state()["gameOver"].get<bool>(); ++i) {
            json s = g.state();
            if (s["popup"]["open"] == true) g.answerPopup("Ok");
            else if (s["gameStatus"] == 101 && s["playerTurn"] == 1) g.press("ROLLDICE");
            else if (s["gameStatus"] == 95 && s["playerTurn"] == 1) {
                g.p.ok("touch Blue1");
                g.p.ok("frames 1");
                g.p.ok("touch Blue1");
            }
            g.p.ok("frames 20");
        }
        json s = g.state();
        ASSERT_EQ(s["gameOver"], true);
        EXPECT_EQ(s["GCPlayerStatus"], json::array({2, 1, 0, 0}));
        EXPECT_EQ(g.p.finish(), 0);  // quit with the finished board still up
    }
    Player g({"--data-dir", dir.path});
    json prefs = g.prefs();
    EXPECT_TRUE(!prefs.contains("LudoSaveGame") || prefs["LudoSaveGame"]["value"] == 0) << prefs.dump();
    g.press("PLAY");
    ASSERT_TRUE(g.until("gameStatus == 2"));
    g.p.ok("frames 30");
    EXPECT_EQ(g.state()["popup"]["open"], false);
}

// A store edited by hand: values in range that no match writes together.
// The offer is refused with an error, and the next match starts as usual.
TEST(SavedMatchScenario, AStoreEditedByHandIsRefusedAndPlayGoesOn) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, int>> values;
    };
    const Case cases[] = {
        {"a match of mode 0", {{"PlayMode", 0}}},
        {"nobody playing", {{"GCPlayerStatus0", 0}, {"GCPlayerStatus1", 0}}},
        {"out of range", {{"LudoBrikke2", 46}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DataDir dir;
        ASSERT_TRUE(eng::Preferences::open(dir.path));
        const std::pair<const char*, int> match[] = {
            {"LudoSaveGame", 1},     {"PlayMode", 1},   {"LudoPlayers", 2},     {"LudoPlayerTurn", 0},
            {"PlayersCompleted", 0}, {"MyColorID", 0},  {"GCPlayerStatus0", 1}, {"GCPlayerStatus1", 1},
            {"LudoBrikke0", 5},      {"LudoBrikke4", 7}};
        for (auto [key, value] : match) eng::Preferences::setInt(key, value);
        for (auto [key, value] : c.values) eng::Preferences::setInt(key, value);
        ASSERT_TRUE(eng::Preferences::save());
        eng::Preferences::close();

        Player g({"--data-dir", dir.path});
        g.state();  // drain the start-up log
        g.press("PLAY");
        ASSERT_TRUE(g.until("gameStatus == 2"));
        g.p.ok("frames 30");
        json s = g.state();
        EXPECT_EQ(s["popup"]["open"], false);
        EXPECT_TRUE(logged(s, "Saved match is not valid")) << s["log"].dump();
        // A new match can be set up and played.
        g.press("PLAYLOCAL");
        g.press("Players2");
        g.press("OK");
        g.p.ok("touch Red");
        g.p.ok("frames 2");
        g.p.ok("touch Green");
        ASSERT_TRUE(g.until("gameStatus == 101", 2));
        EXPECT_EQ(g.state()["brikkePos"][0], 0);
        EXPECT_EQ(g.p.finish(), 0);
    }
}

}  // namespace
}  // namespace qa

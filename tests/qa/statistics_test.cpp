// The device's statistics through the driver: every throw of a run counted
// by face, matches by mode and level, kept across a restart, the die's
// chi-square figures as the screen shows them, and the reset behind its
// question.
#include <filesystem>

#include "tests/qa/match_play.h"

namespace qa {
namespace {

// The four-colour set-up of match_play.h: blue throws 6 (capturing red) and
// 5, yellow 5, green 5. By hand: 4 throws, E = 4/6; faces 5 and 6 came
// 3 and 1 times, so chi-square = (4 x (2/3)^2 + (7/3)^2 + (1/3)^2) / (2/3) = 11.0
// with p = 0.051.
constexpr double kChi = 11.0, kP = 0.0514;

TEST(Statistics, EveryThrowAndMatchIsCountedAndKeptAcrossARestart) {
    std::string dir = ludotest::makeTempDir("ludo-stats");
    {
        Player g({"--data-dir", dir});
        json s = g.state();
        EXPECT_EQ(s["statistics"]["throws"], 0);
        EXPECT_EQ(s["statistics"]["verdict"], "STATS_NO_THROWS");
        startLocal(g, 4);
        setUpCaptureAndFinish(g, 4);
        playUntilResults(g);
        s = g.state();
        EXPECT_EQ(s["statistics"]["faces"], json::array({0, 0, 0, 0, 3, 1}));
        EXPECT_EQ(s["statistics"]["playedLocal"], 1);
        EXPECT_EQ(s["statistics"]["played"], 1);
        EXPECT_EQ(s["statistics"]["won"], 0) << "local play has no player of its own to win";
        EXPECT_EQ(s["statistics"]["captures"], 1) << "every local player's captures count";
        EXPECT_NEAR(s["statistics"]["averageSeconds"].get<double>(), s["results"]["seconds"].get<double>(), 0.01);
        EXPECT_NEAR(s["statistics"]["chiSquare"].get<double>(), kChi, 1e-4);
        EXPECT_NEAR(s["statistics"]["pValue"].get<double>(), kP, 1e-3);
        EXPECT_EQ(g.p.finish(), 0);
    }
    {
        // A restart on the same data folder; then a match against the
        // computer at HARD, won by the human, adds to the figures.
        Player g({"--data-dir", dir});
        json s = g.state();
        EXPECT_EQ(s["statistics"]["faces"], json::array({0, 0, 0, 0, 3, 1})) << "lost in the restart";
        EXPECT_EQ(s["statistics"]["playedLocal"], 1);
        g.startAgainstComputer(2, "HARD", "Blue");
        for (int i = 0; i < 100; ++i) {
            s = g.state();
            if (s["playerTurn"] == 1 && s["gameStatus"] == 101) break;
            g.p.ok("frames 5");
        }
        ASSERT_EQ(s["playerTurn"], 1);
        json faces = s["statistics"]["faces"];  // with the computer's throws so far
        setUpCaptureAndFinish(g, 2);            // blue throws 6 and 5 and wins
        playUntilResults(g);
        s = g.state();
        faces[4] = faces[4].get<int>() + 1;
        faces[5] = faces[5].get<int>() + 1;
        EXPECT_EQ(s["statistics"]["faces"], faces);
        EXPECT_EQ(s["statistics"]["playedComputer"], json::array({0, 0, 1}));
        EXPECT_EQ(s["statistics"]["wonComputer"], json::array({0, 0, 1}));
        EXPECT_EQ(s["statistics"]["played"], 2);
        EXPECT_EQ(s["statistics"]["won"], 1);
        EXPECT_EQ(s["statistics"]["captures"], 2) << "the human's capture";
    }
    std::filesystem::remove_all(dir);
}

// The figures as the screen writes them, in the language's own numbers, and
// the reset: No keeps them, Yes clears them.
TEST(Statistics, TheScreenShowsTheVerdictInTheLanguageAndResetsAfterYes) {
    // The figures of one match, then read again in two languages.
    std::string dir = ludotest::makeTempDir("ludo-stats");
    {
        Player g({"--data-dir", dir});
        startLocal(g, 4);
        setUpCaptureAndFinish(g, 4);
        playUntilResults(g);
        EXPECT_EQ(g.p.finish(), 0);
    }
    struct Lang {
        const char* code;
        const char* verdict;
    };
    for (Lang l : {Lang{"EN", "Fair die: χ² = 11.0 over 4 throws, p = 0.05"},
                   Lang{"DE", "Fairer Würfel: χ² = 11,0 bei 4 Würfen, p = 0,05"}}) {
        SCOPED_TRACE(l.code);
        Player g({"--data-dir", dir}, l.code);
        EXPECT_EQ(g.state()["statistics"]["verdict"], std::string(l.verdict));
    }
    std::filesystem::remove_all(dir);

    Player g;
    startLocal(g, 4);
    setUpCaptureAndFinish(g, 4);
    playUntilResults(g);
    g.press("MAIN_MENU");
    g.p.ok("frames 30");
    g.press("STATISTICS");
    g.p.ok("frames 2");
    json s = g.state();
    ASSERT_EQ(s["statistics"]["open"], true);
    EXPECT_TRUE(hasLabel(s, "STATS_FAIR"));
    EXPECT_FALSE(hasButton(s, "PLAY")) << "the main menu is covered";
    g.press("STATS_RESET");
    g.answerPopup("No");
    EXPECT_EQ(g.state()["statistics"]["throws"], 4);
    g.press("STATS_RESET");
    g.answerPopup("Yes");
    s = g.state();
    EXPECT_EQ(s["statistics"]["throws"], 0);
    EXPECT_EQ(s["statistics"]["played"], 0);
    EXPECT_EQ(s["statistics"]["captures"], 0);
    const json prefs = g.prefs();
    for (const auto& [key, v] : prefs.items()) EXPECT_NE(key.rfind("Stats", 0), 0u) << key;
    EXPECT_EQ(s["statistics"]["open"], true);
    g.p.ok("key Escape");
    g.p.ok("frames 2");
    s = g.state();
    EXPECT_EQ(s["statistics"]["open"], false);
    EXPECT_TRUE(hasButton(s, "PLAY"));
    EXPECT_EQ(s["dialogs"]["RequesterQuitGame"]["open"], false);
}

}  // namespace
}  // namespace qa

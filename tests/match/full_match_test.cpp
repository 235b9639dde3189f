// Whole matches through the real turn cycle, headless: against the computer
// at each level, a local match of four, and a determinism check.
#include <gtest/gtest.h>

#include "tests/match/headless_match.h"

namespace matchtest {
namespace {

struct FullMatch : ::testing::Test {
    HeadlessMatch m;
    void TearDown() override { m.close(); }
    void expectRanked(int players) {
        int finished = 0, playing = 0;
        for (int c = 0; c < 4; ++c) {
            finished += ludo::InitState::GCPlayerStatus[c] == 2;
            playing += ludo::InitState::GCPlayerStatus[c] == 1;
        }
        EXPECT_EQ(finished, players - 1);
        EXPECT_EQ(playing, 1) << "one colour is left";
        EXPECT_EQ(ludo::LudoGameLogic::playersCompleted, players - 1);
    }
};

TEST_F(FullMatch, AgainstTheComputerAtEachLevel) {
    for (int level : {ludo::kEasy, ludo::kMedium, ludo::kHard}) {
        SCOPED_TRACE(level);
        ASSERT_TRUE(m.open(100 + level));
        ludo::InitState::onOffSwitch2 = level != ludo::kMedium;  // one match with thrown dice
        ASSERT_TRUE(m.startAgainstComputer(3, 1, level));
        ASSERT_TRUE(m.playToEnd()) << "the match did not end";
        expectRanked(3);
        EXPECT_GT(m.moves, 40);
        std::printf("[ match    ] level %d: %d moves, %.0f s\n", level, m.moves, eng::Time::realtimeSinceStartup);
        m.close();
        m = HeadlessMatch{};
    }
}

TEST_F(FullMatch, LocalMatchOfFourPlayedByTouches) {
    ASSERT_TRUE(m.open(7));
    ludo::InitState::onOffSwitch2 = true;
    ASSERT_TRUE(m.startLocal(4));
    ASSERT_TRUE(m.playToEnd());
    expectRanked(4);
    EXPECT_GT(m.moves, 150);
    std::printf("[ match    ] local match of four: %d moves, %.0f s\n", m.moves, eng::Time::realtimeSinceStartup);
}

// Seeded matches with quick roll give the same positions, move after move,
// on every run and build.
TEST_F(FullMatch, SeededMatchesAreDeterministic) {
    std::uint64_t combined = 0;
    for (std::uint64_t seed = 1; seed <= 4; ++seed) {
        HeadlessMatch a;
        ASSERT_TRUE(a.open(seed));
        ludo::InitState::onOffSwitch2 = true;
        ASSERT_TRUE(a.startAgainstComputer(2 + seed % 3, seed % 4, 1 + seed % 3));
        ASSERT_TRUE(a.playToEnd());
        combined = combined * 31 + a.hash;
        a.close();
    }
    std::printf("[ match    ] combined hash %llu\n", static_cast<unsigned long long>(combined));
    EXPECT_EQ(combined, 18330978693005649777ULL);
}

}  // namespace
}  // namespace matchtest

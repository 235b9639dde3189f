// Setting up a match: seats against the computer, the local colour choice by
// touch with names, the first colour.
#include "tests/match/match_fixture.h"

namespace matchtest {
namespace {

TEST_F(MatchTest, SeatsAgainstTheComputerFollowTheHumansColour) {
    struct Case {
        int players, colour;
        std::array<int, 4> status;
    };
    const Case cases[] = {{1, 2, {0, 0, 1, 0}}, {2, 0, {1, 1, 0, 0}}, {2, 1, {1, 1, 0, 0}}, {2, 2, {0, 1, 1, 0}},
                          {2, 3, {0, 0, 1, 1}}, {3, 2, {1, 1, 1, 0}}, {3, 3, {0, 1, 1, 1}}, {4, 1, {1, 1, 1, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE("players " + std::to_string(c.players) + " colour " + std::to_string(c.colour));
        startAgainstComputer(c.players, c.colour, ludo::kMedium);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(InitState::GCPlayerStatus[k], c.status[k]) << "colour " << k;
        // The first colour is drawn, so the test can only ask that it is one of those playing.
        EXPECT_EQ(InitState::GCPlayerStatus[LudoGameLogic::playerTurn], 1) << "a colour not playing begins";
        // Names sit one slot above the colour: yellow, colour 2, has playerName[3].
        EXPECT_EQ(InitState::playerName[c.colour + 1], "YOU");
        for (int k = 0; k < 4; ++k)
            if (k != c.colour && c.status[k]) {
                EXPECT_EQ(InitState::playerName[k + 1], ludo::defaultNameKey(k));
            }
        EXPECT_EQ(game->AIDifficulty, ludo::kMedium);
        EXPECT_FALSE(object("ChooseColorCam")->activeSelf());
        // Every row gets a new run, so seats and names of the previous match do not carry over.
        stopRun();
        startRun();
    }
}

TEST_F(MatchTest, HumansNameIsTheOnlineAliasWhenThereIsOne) {
    InitState::GCMyAlias = "Kari";
    startAgainstComputer(2, 1, ludo::kEasy);
    // Blue is colour 1, hence slot 2. The alias takes the place of "YOU".
    EXPECT_EQ(InitState::playerName[2], "Kari");
}

TEST_F(MatchTest, LocalPlayersChooseColoursInNameOrderAndTheSeatsTakeTheirNames) {
    InitState::gameIsPlaying = true;
    InitState::showMainMenu = false;
    frames(1);
    game->playLocal();
    EXPECT_EQ(LudoGameLogic::gameStatus, 4);
    InitState::players = 3;
    // Here slots 1 to 3 hold the names in the order of choosing; once the match starts the same
    // slots stand for colours. Ann moves from slot 1 to 4 and Bo from 2 to 1, so the names must be
    // rearranged without losing one that is still to be read.
    InitState::playerName[1] = "Ann";
    InitState::playerName[2] = "Bo";
    InitState::playerName[3] = "Cy";
    // The colour touch waits while the players menu is up.
    touch("Green", "ColorCamera");
    EXPECT_EQ(game->selectColorPlayerNum, 0);
    InitState::selectPlayers = false;
    frames(1);
    touch("Green", "ColorCamera");
    EXPECT_FALSE(object("Green")->activeSelf()) << "a chosen colour is hidden";
    touch("Red", "ColorCamera");
    // Two of three players have chosen, so the state stays at the colour choice; the third touch
    // starts the match.
    EXPECT_EQ(LudoGameLogic::gameStatus, 4);
    touch("Yellow", "ColorCamera");
    ASSERT_TRUE(runUntil([] { return LudoGameLogic::gameStatus == 101; }, 1.0));
    EXPECT_EQ(InitState::playerName[4], "Ann");  // green
    EXPECT_EQ(InitState::playerName[1], "Bo");   // red
    EXPECT_EQ(InitState::playerName[3], "Cy");   // yellow
    EXPECT_EQ(InitState::GCPlayerStatus[1], 0);
    EXPECT_NE(LudoGameLogic::playerTurn, 1) << "blue is not in the match";
    EXPECT_TRUE(object("Green")->activeSelf()) << "colour objects are shown again at the start";
    // Four touches but three sounds: the one made while the players menu was up did nothing, not
    // even a click.
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), ludo::kSoundChipTouched), 3);
}

TEST_F(MatchTest, RandomFirstColourPassesToTheNextPlayingColour) {
    // Two players on yellow and green: every draw must start with one of them,
    // a draw of red or blue with yellow.
    std::array<int, 4> starts{};
    // Fixed seeds make the draws repeatable. The seed is set before the new run starts, so that
    // the run picks it up.
    for (std::uint64_t s = 1; s <= 12; ++s) {
        seed = s;
        stopRun();
        startRun();
        // Two players with a green human seat yellow and green, which leaves red and blue as draws
        // that must move on.
        startAgainstComputer(2, 3, ludo::kEasy);
        ++starts[LudoGameLogic::playerTurn];
    }
    EXPECT_EQ(starts[0] + starts[1], 0);
    EXPECT_GT(starts[2], starts[3]) << "red, blue and yellow draws all start with yellow";
    EXPECT_GT(starts[3], 0);
}

TEST_F(MatchTest, BackFromTheLevelAndColourScreens) {
    InitState::gameIsPlaying = true;
    InitState::showMainMenu = false;
    frames(1);
    game->playComputer();
    InitState::selectPlayers = false;
    game->chooseLevel(3);
    EXPECT_TRUE(object("ChooseColorCam")->activeSelf());
    // Each call goes back one screen: from colours to levels (6), then to the mode choice (2),
    // then to the main menu.
    game->back();
    EXPECT_EQ(LudoGameLogic::gameStatus, 6);
    EXPECT_FALSE(object("ChooseColorCam")->activeSelf());
    game->back();
    EXPECT_EQ(LudoGameLogic::gameStatus, 2);
    game->back();
    EXPECT_FALSE(InitState::gameIsPlaying);
    EXPECT_TRUE(InitState::showMainMenu);
}

}  // namespace
}  // namespace matchtest

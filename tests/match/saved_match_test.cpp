// The saved match: leaving and saving, quitting, the single offer,
// declining, online matches never stored, a hand-edited store refused.
#include "match/saved_match.h"
#include "tests/match/match_fixture.h"

namespace matchtest {
namespace {
using eng::Preferences;

// Sets up one known match, goes back to the match screen and checks what came back.
// matchInProgress and expectRestored hold the same positions and have to be changed together.
class SavedMatch : public MatchTest {
protected:
    // Red human against blue with chips of both on the board, red in turn.
    void matchInProgress(int mode = 1) {
        startAgainstComputer(2, 0, ludo::kHard);
        setPositions({5, 45, 0, 0, 12, 41, 0, 0});
        // Set after the start, so that the test's turn and mode replace whatever the start chose;
        // the frame then lets the game run once with them.
        LudoGameLogic::playerTurn = 0;
        LudoGameLogic::playMode = mode;
        frames(1);
    }
    void enterMatchScreen() {
        InitState::gameIsPlaying = true;
        InitState::showMainMenu = false;
        frames(1);
        // ASSERT leaves just this helper, so a test goes on after a failure here.
        ASSERT_EQ(LudoGameLogic::gameStatus, 2);
    }
    void expectRestored() {
        // The eight entries not written are zero: yellow and green, who are not in the match, stay
        // in the yard.
        const int expected[16] = {5, 45, 0, 0, 12, 41, 0, 0};
        for (int k = 0; k < 16; ++k) EXPECT_EQ(LudoGameLogic::brikkePos[k], expected[k]) << "chip " << k;
        EXPECT_EQ(LudoGameLogic::gameStatus, 101);
        EXPECT_EQ(LudoGameLogic::playerTurn, 0);
        EXPECT_EQ(LudoGameLogic::playMode, 1);
        EXPECT_EQ(InitState::players, 2);
        EXPECT_EQ(InitState::GCPlayerStatus[0], 1);
        EXPECT_EQ(InitState::GCPlayerStatus[1], 1);
        EXPECT_EQ(InitState::GCPlayerStatus[2], 0);
    }
};

TEST_F(SavedMatch, LeavingAndAgreeingStoresTheMatchWhichIsOfferedOnceAfterARestart) {
    matchInProgress();
    InitState::showMainMenu = true;
    frames(1);
    EXPECT_EQ(LudoGameLogic::gameStatus, 1);
    EXPECT_FALSE(InitState::gameIsPlaying);
    ASSERT_TRUE(InitState::showPopupWindow);
    EXPECT_EQ(InitState::popupText, "SAVEGAME");
    EXPECT_EQ(InitState::popupYesRoutine, "LudoSaveGame");
    EXPECT_EQ(Preferences::getInt("LudoSaveGame"), 0);
    pressYes();
    EXPECT_EQ(Preferences::getInt("LudoSaveGame"), 1);
    EXPECT_EQ(Preferences::getInt("LudoBrikke4"), 12);
    EXPECT_EQ(Preferences::getInt("PlayMode"), 1);
    EXPECT_EQ(Preferences::getInt("LudoPlayers"), 2);

    restartApplication();
    enterMatchScreen();
    EXPECT_EQ(Preferences::getInt("LudoSaveGame"), 0) << "cleared as soon as it is offered";
    ASSERT_TRUE(InitState::showPopupWindow);
    EXPECT_EQ(InitState::popupText, "LOADGAME");
    pressYes();
    expectRestored();
    // The computer level is not stored: easy after a fresh start.
    EXPECT_EQ(game->AIDifficulty, ludo::kEasy);
    // And play goes on from there.
    diceControl::rig({2});
    game->rollDicePressed();
    // State 95 is where a chip can be touched: red's chip on 5 can move by 2, so the turn does not
    // pass.
    ASSERT_TRUE(runUntil([] { return LudoGameLogic::gameStatus == 95; }, 5.0));
}

TEST_F(SavedMatch, QuittingMidMatchStoresItWithoutAQuestion) {
    matchInProgress();
    // No menu is opened and no question answered here, so the restart itself has to store the
    // match.
    restartApplication();
    EXPECT_EQ(Preferences::getInt("LudoSaveGame"), 1);
    enterMatchScreen();
    pressYes();
    expectRestored();
}

TEST_F(SavedMatch, QuittingFromThePauseScreenStoresTheMatchToo) {
    matchInProgress();
    // The pause button: the settings screen over the match, play paused.
    InitState::showSettings = true;
    // gameIsPlaying is false here just as it is after leaving for the menu, so that flag by itself
    // cannot tell whether there is a match to store.
    InitState::gameIsPlaying = false;
    restartApplication();
    EXPECT_EQ(Preferences::getInt("LudoSaveGame"), 1);
    enterMatchScreen();
    pressYes();
    expectRestored();
}

TEST_F(SavedMatch, AMatchThatIsOverIsNotStoredOnQuitting) {
    matchInProgress();
    // Red's last chip comes home: one colour left, the match is over.
    setPositions({45, 45, 45, 44, 12, 41, 0, 0});
    throwRigged(1);
    ASSERT_EQ(LudoGameLogic::gameStatus, 95);
    touchChip(3);
    touchChip(3);
    ASSERT_TRUE(runUntil([this] { return game->gameOver; }, 5.0));
    // With this flag still true, the save on quitting has to look at more than whether play is
    // running.
    EXPECT_TRUE(InitState::gameIsPlaying) << "the board stays until the player leaves";
    restartApplication();
    EXPECT_NE(Preferences::getInt("LudoSaveGame"), 1);
    enterMatchScreen();
    EXPECT_FALSE(InitState::showPopupWindow);
}

TEST_F(SavedMatch, AStoreWhoseValuesDisagreeIsRefused) {
    // Each value in range, together no match that could go on (the stored
    // match is red against blue, red in turn).
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, int>> values;
    };
    // A finisher with PlayersCompleted still 0 does not add up; counted as 1 of 2 it does, but
    // then the match is already decided.
    const Case cases[] = {
        {"mode 0", {{"PlayMode", 0}}},
        {"more players than seats", {{"LudoPlayers", 3}}},
        {"nobody seated", {{"GCPlayerStatus0", 0}, {"GCPlayerStatus1", 0}, {"LudoPlayers", 0}}},
        {"a finisher not counted", {{"GCPlayerStatus1", 2}}},
        {"already over", {{"GCPlayerStatus1", 2}, {"PlayersCompleted", 1}}},
        {"turn of a colour not playing", {{"LudoPlayerTurn", 2}}},
        {"the human not seated", {{"MyColorID", 3}}},
        {"two colours on one square", {{"LudoBrikke6", 35}}},  // blue's 35 is red's 5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        matchInProgress();
        restartApplication();
        // The values are changed after the restart, since quitting writes the store, and before
        // the match screen reads it.
        for (auto [key, value] : c.values) Preferences::setInt(key, value);
        Preferences::save();
        eng::Log::clear();
        enterMatchScreen();
        EXPECT_FALSE(InitState::showPopupWindow);
        EXPECT_TRUE(logged("Saved match is not valid"));
        EXPECT_EQ(LudoGameLogic::gameStatus, 2) << "on with the mode choice";
        // The flag is set again so that loadGame has a match to judge; the stored values are still
        // the edited ones.
        Preferences::setInt("LudoSaveGame", 1);
        EXPECT_FALSE(LudoGameLogic::loadGame());
        // Play is switched off and the store removed before the new run, so the next case does not
        // start with this one's edited values.
        InitState::gameIsPlaying = false;
        std::filesystem::remove_all(dataDir);
        stopRun();
        startRun();
    }
}

TEST(SharedSquares, OnlyAChipOnItsOwnStartSquareSharesItsSquare) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> chips;  // chip, position
        bool refused;
    };
    // The start square's owner has to stand there for a shared square to be accepted: red and
    // green on global 11 are refused, while blue on its own 1, which is also global 11, may have
    // red beside it.
    const Case cases[] = {
        {"blue at 37 and yellow at 27 are both global 7", {{4, 37}, {8, 27}}, true},
        {"red at 11 and green at 21 on blue's start square, blue not there", {{0, 11}, {12, 21}}, true},
        {"blue on its own start square with red on it", {{4, 1}, {1, 11}}, false},
        {"red on its start square and green's 11 there", {{0, 1}, {12, 11}}, false},
        {"home columns and the goal are no shared squares", {{0, 41}, {4, 41}, {8, 45}, {12, 45}}, false},
        {"two chips of one colour in the goal", {{0, 45}, {1, 45}}, false},
    };
    for (const Case& c : cases) {
        // Chips not listed stay in the yard, which is no shared square. Blue's 37 + 10 = 47 wraps
        // past 40 to 7, and yellow's 27 + 20 = 47 gives the same.
        ludo::Positions pos{};
        for (auto [chip, p] : c.chips) pos[chip] = p;
        EXPECT_EQ(!ludo::sharedSquareFault(pos).empty(), c.refused) << c.what;
    }
}

TEST_F(SavedMatch, DecliningTheOfferMeansItIsNotOfferedAgain) {
    matchInProgress();
    restartApplication();
    enterMatchScreen();
    EXPECT_TRUE(InitState::showPopupWindow);
    closePopup();  // "No"
    game->back();  // back to the main menu
    frames(1);
    // 1 is the status that leaving a match gives; enterMatchScreen expects to go on from it to the
    // mode choice at 2.
    LudoGameLogic::gameStatus = 1;
    enterMatchScreen();
    EXPECT_FALSE(InitState::showPopupWindow);
    EXPECT_EQ(Preferences::getInt("LudoSaveGame"), 0);
}

TEST_F(SavedMatch, LeavingWithOnlyOneColourOnTheBoardAsksNothing) {
    startAgainstComputer(2, 0, ludo::kHard);
    // Blue has one chip home and three in the yard, so red's chip on 5 is the one chip still on
    // its way; a chip in the goal does not count as being on the board.
    setPositions({5, 45, 0, 0, 45, 0, 0, 0});
    InitState::showMainMenu = true;
    frames(1);
    EXPECT_FALSE(InitState::showPopupWindow);
    EXPECT_EQ(LudoGameLogic::gameStatus, 1);
}

TEST_F(SavedMatch, LeavingFromTheLevelChoiceAsksNothingAboutTheLastMatch) {
    matchInProgress(2);
    InitState::showMainMenu = true;
    frames(1);
    ASSERT_TRUE(InitState::showPopupWindow);
    closePopup();  // "No": the match is not kept
    // Next time the player leaves again before choosing a colour; the board
    // still holds the old match's chips.
    InitState::showMainMenu = false;
    InitState::gameIsPlaying = true;
    frames(1);
    ASSERT_EQ(LudoGameLogic::gameStatus, 2);
    game->playComputer();
    // Clearing this flag takes the game on to the level choice, status 6.
    InitState::selectPlayers = false;
    frames(1);
    ASSERT_EQ(LudoGameLogic::gameStatus, 6);
    InitState::showMainMenu = true;
    frames(1);
    EXPECT_EQ(LudoGameLogic::gameStatus, 1);
    EXPECT_FALSE(InitState::showPopupWindow);
    // The 2 comes from matchInProgress; leaving at the level choice must not write another header
    // over it.
    EXPECT_EQ(Preferences::getInt("PlayMode"), 2) << "the header of the match really played";
    EXPECT_EQ(Preferences::getInt("LudoSaveGame"), 0);
}

TEST_F(SavedMatch, OnlineMatchesAreNeverStored) {
    for (int mode : {3, 4}) {
        SCOPED_TRACE(mode);
        matchInProgress(mode);
        InitState::showMainMenu = true;
        frames(1);
        EXPECT_FALSE(InitState::showPopupWindow) << "no offer to save when leaving";
        InitState::showMainMenu = false;
        // The first match was left for the menu, so a second one is set up to try quitting as
        // well.
        matchInProgress(mode);
        restartApplication();
        // hasKey is stricter than reading a 0: neither leaving nor quitting may write so much as a
        // cleared flag.
        EXPECT_FALSE(Preferences::hasKey("LudoSaveGame"));
        EXPECT_FALSE(Preferences::hasKey("LudoBrikke0"));
        EXPECT_FALSE(Preferences::hasKey("PlayMode"));
    }
}

TEST_F(SavedMatch, AHandEditedStoreIsRefused) {
    struct Case {
        const char* key;
        int value;
    };
    // Each value is wrong by itself, whatever the others hold: 46 is past the goal at 45, and mode
    // 4 is an online mode, which is not stored.
    const Case cases[] = {{"LudoBrikke3", 46}, {"LudoBrikke0", -1},   {"GCPlayerStatus2", 3},
                          {"MyColorID", 4},    {"PlayMode", 4},       {"LudoPlayers", 0},
                          {"LudoPlayers", 5},  {"LudoPlayerTurn", 9}, {"PlayersCompleted", 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        matchInProgress();
        restartApplication();
        Preferences::setInt(c.key, c.value);
        Preferences::save();
        eng::Log::clear();
        enterMatchScreen();
        EXPECT_FALSE(InitState::showPopupWindow);
        EXPECT_TRUE(logged("Saved match is not valid"));
        EXPECT_EQ(Preferences::getInt("LudoSaveGame"), 0);
        EXPECT_EQ(LudoGameLogic::gameStatus, 2) << "on with the mode choice";
        // Called directly (the shell's LudoLoadGame), it refuses as well.
        Preferences::setInt("LudoSaveGame", 1);
        EXPECT_FALSE(LudoGameLogic::loadGame());
        EXPECT_EQ(Preferences::getInt("LudoSaveGame"), 0);
        // A refused load must not leave the stored 46 or -1 on the board.
        for (int k = 0; k < 16; ++k) EXPECT_TRUE(ludo::isPosition(LudoGameLogic::brikkePos[k]));
        InitState::gameIsPlaying = false;
        std::filesystem::remove_all(dataDir);
        stopRun();
        startRun();
    }
}

}  // namespace
}  // namespace matchtest

// The turn cycle: tries, sixes, turn passing, finishers, reminders, ads
// pacing, overlays holding a move, and the computer's timing.
#include "engine/locale/localization.h"
#include "engine/res/resources.h"
#include "tests/match/match_fixture.h"

namespace matchtest {
namespace {

// Plays single turns of a match with a rigged die and checks who is in turn, where the chips stand
// and which popups, sounds and ads result. The tests start a match, write positions, turn and
// status straight into the shared static state of LudoGameLogic and InitState, then step frames so
// that the game reacts. Positions lie four to a colour, red at 0 to 3 and blue at 4 to 7. Status
// 101 waits for a throw, and 95 and 96 wait for the human's first and second touch. Rig the die
// before running frames on the computer's turn.
class TurnCycle : public MatchTest {
protected:
    // Red (the human) against blue, red in turn, quick roll.
    void redAgainstBlue(const std::vector<int>& pos, int players = 2) {
        startAgainstComputer(players, 0, ludo::kMedium);
        setPositions(pos);
        // Overwrites whatever turn and status the started match had. Tests about the computer set
        // playerTurn to 1 after this helper returns.
        LudoGameLogic::playerTurn = 0;
        LudoGameLogic::gameStatus = 101;
        frames(1);
    }
    // The human's move: the chip touched twice.
    void humanMoves(int chip) {
        // The first touch selects (95 to 96), the second confirms. A failed ASSERT leaves only
        // this helper, so the calling test still runs on.
        ASSERT_EQ(LudoGameLogic::gameStatus, 95);
        touchChip(chip);
        ASSERT_EQ(LudoGameLogic::gameStatus, 96);
        touchChip(chip);
    }
};

TEST_F(TurnCycle, ThreeTriesWhileNoChipIsOutThenTheTurnPasses) {
    redAgainstBlue({});
    throwRigged(3);
    EXPECT_EQ(LudoGameLogic::playerTurn, 0);
    EXPECT_EQ(game->playerThrows, 1);
    throwRigged(2);
    EXPECT_EQ(LudoGameLogic::playerTurn, 0);
    throwRigged(5);
    EXPECT_EQ(LudoGameLogic::playerTurn, 1) << "three throws without a six pass the turn";
    EXPECT_EQ(game->playerThrows, 0);
}

TEST_F(TurnCycle, ASixOnATryBringsAChipOutAndThrowsAgain) {
    redAgainstBlue({});
    throwRigged(1);
    throwRigged(6);
    EXPECT_EQ(LudoGameLogic::gameStatus, 95);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(LudoGameLogic::canMove[k], k);
    humanMoves(2);
    // A six puts a chip from 0 onto square 1, not 6; the 4 thrown later takes it from 1 to 5.
    EXPECT_EQ(LudoGameLogic::brikkePos[2], 1);
    EXPECT_EQ(LudoGameLogic::gameStatus, 101);
    EXPECT_EQ(LudoGameLogic::playerTurn, 0) << "a six throws again";
    EXPECT_EQ(game->playerThrows, 0);
    throwRigged(4);  // one chip out: no more tries
    humanMoves(2);
    EXPECT_EQ(LudoGameLogic::brikkePos[2], 5);
    EXPECT_EQ(LudoGameLogic::playerTurn, 1);
}

TEST_F(TurnCycle, ASixWithNoMovableChipStillThrowsAgain) {
    // 45 is the finished position. The chip at 43 needs exactly 2, so both the 6 and the 5
    // overshoot; the 5 passes the turn at once, without further tries.
    redAgainstBlue({45, 45, 45, 43});
    throwRigged(6);
    EXPECT_EQ(LudoGameLogic::gameStatus, 101);
    EXPECT_EQ(LudoGameLogic::playerTurn, 0);
    throwRigged(5);
    EXPECT_EQ(LudoGameLogic::playerTurn, 1);
}

TEST_F(TurnCycle, TheTurnSkipsAbsentAndFinishedColours) {
    // Four seats; blue has finished, yellow is not in the match.
    startAgainstComputer(4, 0, ludo::kMedium);
    setPositions({5, 0, 0, 0, 45, 45, 45, 45});
    // Status 1 is playing, 2 finished and 0 absent, so the turn has to go from 0 past 1 and 2 to
    // 3.
    InitState::GCPlayerStatus[1] = 2;
    InitState::GCPlayerStatus[2] = 0;
    LudoGameLogic::playerTurn = 0;
    LudoGameLogic::gameStatus = 101;
    throwRigged(2);
    humanMoves(0);
    EXPECT_EQ(LudoGameLogic::playerTurn, 3);
}

TEST_F(TurnCycle, FirstAndSecondFinisherOfThreeAndTheEndOfTheMatch) {
    // Red and blue each have one chip a single step short of 45, so a rigged 1 finishes either
    // colour. The third colour keeps the match alive after red's finish.
    redAgainstBlue({45, 45, 45, 44, 45, 45, 45, 44}, 3);
    ASSERT_EQ(InitState::GCPlayerStatus[2], 1);
    throwRigged(1);
    humanMoves(3);
    EXPECT_EQ(InitState::GCPlayerStatus[0], 2);
    EXPECT_EQ(LudoGameLogic::playersCompleted, 1);
    EXPECT_TRUE(InitState::showPopupWindow);
    EXPECT_EQ(InitState::popupText, "CONGRATYOUWON");
    EXPECT_FALSE(game->gameOver) << "two colours are left";
    auto* stars = object("StarEmitter")->getComponent<eng::ParticleEmitter>();
    EXPECT_TRUE(stars->emit);
    // The popup must go first, since an open overlay holds the computer's move.
    closePopup();
    // Blue (the computer) is in turn and finishes second: the match is over.
    diceControl::rig({1});
    ASSERT_TRUE(runUntil([] { return LudoGameLogic::playersCompleted == 2; }, 10.0));
    EXPECT_FALSE(stars->emit);
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), ludo::kSoundWinnerStars), sounds.end());
    EXPECT_EQ(InitState::popupText, "BLUE_PLAYER, POSITION2");
    EXPECT_TRUE(game->gameOver);
    int before = ads->interstitials;
    // 2.9 s and then 0.2 s more bracket the 3 s delay: no ad at 2.9, one by 3.1.
    frames(int(2.9 / kFrame));
    EXPECT_EQ(ads->interstitials, before);
    frames(int(0.2 / kFrame));
    EXPECT_EQ(ads->interstitials, before + 1) << "an interstitial 3 s after the end";
    // Nothing more happens.
    frames(120);
    EXPECT_EQ(LudoGameLogic::gameStatus, 101);
}

TEST_F(TurnCycle, WithTwoPlayersTheComputerFinishingFirstEndsTheMatch) {
    // Red still has chips to bring home, so blue's step from 44 to 45 leaves one unfinished colour
    // and ends the match.
    redAgainstBlue({10, 0, 0, 0, 45, 45, 45, 44});
    LudoGameLogic::playerTurn = 1;
    diceControl::rig({1});
    ASSERT_TRUE(runUntil([this] { return game->gameOver; }, 10.0));
    EXPECT_EQ(InitState::popupText, "BLUE_PLAYER WINS");
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), ludo::kSoundOtherWon), sounds.end());
}

TEST_F(TurnCycle, ReminderAfterFourteenSecondsOnTheHumansTurnOnly) {
    redAgainstBlue({});
    game->startMoveTimer();
    // 13.8 s plus 0.4 s brackets the 14 s deadline.
    frames(int(13.8 / kFrame));
    EXPECT_FALSE(InitState::showPopupWindow);
    frames(int(0.4 / kFrame));
    EXPECT_TRUE(InitState::showPopupWindow);
    EXPECT_EQ(InitState::popupText, "YOURTURN");
    closePopup();
    // A throw in time suppresses it.
    game->startMoveTimer();
    frames(int(10 / kFrame));
    throwRigged(6);  // a chip may come out: the match waits for the choice
    // 10 s plus 6 s is past the 14 s deadline, so a reminder that ignored the throw would show by
    // now.
    frames(int(6 / kFrame));
    EXPECT_FALSE(InitState::showPopupWindow);
    // On the computer's turn no deadline is set.
    game->startWaitTimer = 0;
    LudoGameLogic::playerTurn = 1;
    game->startMoveTimer();
    EXPECT_EQ(game->startWaitTimer, 0);
}

TEST_F(TurnCycle, ReminderShowsNoPlaceholderInARealLanguage) {
    eng::Localization::load(eng::Resources::root());
    ASSERT_TRUE(eng::Localization::setLanguage("EN"));
    redAgainstBlue({});
    game->startMoveTimer();
    frames(int(14.2 / kFrame));
    ASSERT_TRUE(InitState::showPopupWindow);
    // The other reminder tests compare bare text keys; only with a loaded language can an unfilled
    // placeholder or a lost line break show up.
    EXPECT_EQ(InitState::popupText.find('{'), std::string::npos) << InitState::popupText;
    EXPECT_NE(InitState::popupText.find('\n'), std::string::npos) << InitState::popupText;
}

TEST_F(TurnCycle, LocalReminderNamesThePlayerAfterTwentyOneSeconds) {
    InitState::gameIsPlaying = true;
    InitState::showMainMenu = false;
    frames(1);
    game->playLocal();
    InitState::players = 2;
    InitState::playerName[1] = "Ann";
    InitState::playerName[2] = "Bo";
    InitState::selectPlayers = false;
    frames(1);
    touch("Red", "ColorCamera");
    touch("Blue", "ColorCamera");
    ASSERT_TRUE(runUntil([] { return LudoGameLogic::gameStatus == 101; }, 1.0));
    // playerName counts from 1 and playerTurn from 0, so turn 0 is "Ann". The name is read from
    // the turn, so the test holds whichever player begins.
    std::string name = InitState::playerName[LudoGameLogic::playerTurn + 1];
    frames(int(20.5 / kFrame));
    EXPECT_FALSE(InitState::showPopupWindow);
    frames(int(0.7 / kFrame));
    EXPECT_TRUE(InitState::showPopupWindow);
    EXPECT_EQ(InitState::popupText, name + "YOURTURN");
    // Local players throw by touching the die.
    closePopup();
    frames(30);
    touch("d6-0");
    EXPECT_EQ(sounds.back(), ludo::kSoundButton);
    EXPECT_EQ(LudoGameLogic::gameStatus, 99);
}

TEST_F(TurnCycle, EveryTwentyFirstTurnStartRequestsAnInterstitial) {
    redAgainstBlue({});
    // Preset to save playing 19 turns. A failed try counts as a turn start although red stays in
    // turn: 19 becomes 20, and the next start requests the ad and resets the counter to 0.
    game->playerTurnCounter = 19;
    int before = ads->interstitials;
    throwRigged(2);  // a try: the 20th turn start
    EXPECT_EQ(ads->interstitials, before);
    EXPECT_EQ(game->playerTurnCounter, 20);
    throwRigged(2);  // the 21st
    EXPECT_EQ(ads->interstitials, before + 1);
    EXPECT_EQ(game->playerTurnCounter, 0);
}

TEST_F(TurnCycle, BannerFollowsThePlayingMatch) {
    redAgainstBlue({});
    ASSERT_FALSE(ads->banners.empty());
    EXPECT_TRUE(ads->banners.back());
    InitState::showMainMenu = true;
    frames(2);
    EXPECT_FALSE(ads->banners.back());
    EXPECT_EQ(LudoGameLogic::gameStatus, 1);
}

TEST_F(TurnCycle, ComputerShowsItsChipBlinkingForOneSecondThenMoves) {
    redAgainstBlue({0, 0, 0, 0, 10});
    LudoGameLogic::playerTurn = 1;
    diceControl::rig({3});
    ASSERT_TRUE(runUntil([] { return LudoGameLogic::brikkeSelected == 4; }, 5.0));
    double chosen = now();
    auto* chip = object("Blue1");
    // Compares the drawn chip with a square's place, apart from brikkePos, which stays at 10 while
    // the chip is shown on 13.
    auto at = [&](int pos) {
        auto xz = ludo::chipLocalXZ(1, pos);
        eng::Vec3 p = chip->transform().localPosition();
        return std::fabs(p.x - xz->x) < 1e-3f && std::fabs(p.z - xz->z) < 1e-3f;
    };
    int switches = 0;
    bool lastAtTarget = at(13);
    while (LudoGameLogic::brikkePos[4] == 10) {
        // Also ends the loop if the move never comes.
        ASSERT_LT(now() - chosen, 1.2);
        frames(1);
        bool atTarget = at(13);
        EXPECT_TRUE(atTarget || at(10));
        if (atTarget != lastAtTarget) ++switches;
        lastAtTarget = atTarget;
    }
    EXPECT_NEAR(now() - chosen, 1.0, 2 * kFrame);
    EXPECT_GE(switches, 2) << "the chosen chip alternates every 0.5 s";
    EXPECT_EQ(LudoGameLogic::brikkePos[4], 13);
}

TEST_F(TurnCycle, AnOpenOverlayHoldsADecidedMove) {
    redAgainstBlue({0, 0, 0, 0, 10});
    LudoGameLogic::playerTurn = 1;
    diceControl::rig({3});
    ASSERT_TRUE(runUntil([] { return LudoGameLogic::brikkeSelected == 4; }, 5.0));
    InitState::showPopup("a message", 0, "");
    // Twice the 1 s blinking time, so only the popup can still be holding the move. Once it
    // closes, the move follows within two frames.
    frames(int(2 / kFrame));
    EXPECT_EQ(LudoGameLogic::gameStatus, 98);
    EXPECT_EQ(LudoGameLogic::brikkePos[4], 10);
    closePopup();
    frames(2);
    EXPECT_EQ(LudoGameLogic::brikkePos[4], 13);
}

TEST_F(TurnCycle, ComputerLevelsChooseByTheirPriorities) {
    // Blue has a chip on its start square and one at 28, nothing to capture:
    // easy and medium leave the start square, hard advances the chip at 28.
    struct Case {
        int level;
        int expectedChip;
    };
    for (Case c : {Case{ludo::kEasy, 4}, Case{ludo::kMedium, 4}, Case{ludo::kHard, 5}}) {
        SCOPED_TRACE(c.level);
        redAgainstBlue({0, 0, 0, 0, 1, 28});
        // The helper starts at medium, so the level is replaced before blue throws. With a 3, chip
        // 4 would go from 1 to 4 and chip 5 from 28 to 31.
        game->AIDifficulty = c.level;
        LudoGameLogic::playerTurn = 1;
        diceControl::rig({3});
        // 99 means that no chip is chosen yet.
        ASSERT_TRUE(runUntil([] { return LudoGameLogic::brikkeSelected != 99; }, 5.0));
        EXPECT_EQ(LudoGameLogic::brikkeSelected, c.expectedChip);
        stopRun();
        startRun();
    }
}

}  // namespace
}  // namespace matchtest

// Chip drawing and selection: squares and sizes, captures, path markers,
// refusals, and touches that change nothing.
#include "match/marker_color.h"
#include "tests/match/match_fixture.h"

namespace matchtest {
namespace {

class Chips : public MatchTest {
protected:
    // The base class sets up first, then a game is started and the turn and status are set by
    // hand, so that every test begins with red, player 0, at the same point.
    void SetUp() override {
        MatchTest::SetUp();
        startAgainstComputer(2, 0, ludo::kMedium);
        LudoGameLogic::playerTurn = 0;
        LudoGameLogic::gameStatus = 101;
    }
    eng::Vec3 local(const std::string& name) { return object(name)->transform().localPosition(); }
    eng::Vec3 scaleOf(const std::string& name) { return object(name)->transform().localScale(); }
};

TEST_F(Chips, StandOnTheirSquaresWithTheirSizes) {
    // Yellow2 is not placed by the table below, so at the end it must still have this x.
    eng::Vec3 yard = object("Yellow2")->getComponent<ludo::BrikkeLogic>()->startPos;
    // Blue at 30 and green at 11 share global squares 40 and 1 with red's
    // 40 and 1: those chips stand side by side along x, in colour order.
    const float d = ludo::BrikkeLogic::kSharedSquareSpacing / 2;
    struct Case {
        int chip;
        int pos;
        float size;
        float shift;
    };
    // Chips are numbered four to a colour. Blue counts 10 squares on from red, so its 30 is global
    // 40; green counts 30 on, so its 11 is 41, which wraps to 1. The shifts of -d and d put the
    // two chips of a pair one full spacing apart, while a chip alone on its square has shift 0.
    const Case cases[] = {{0, 1, 0.8f, -d}, {1, 40, 0.8f, -d}, {4, 30, 0.8f, d}, {5, 42, 0.6f, 0},
                          {8, 45, 0.5f, 0}, {12, 11, 0.8f, d}, {13, 44, 0.6f, 0}};
    for (const Case& c : cases) LudoGameLogic::brikkePos[c.chip] = c.pos;
    frames(2);
    for (const Case& c : cases) {
        std::string name = ludo::chipName(c.chip);
        SCOPED_TRACE(name);
        int colour = ludo::colourOf(c.chip);
        auto xz = ludo::chipLocalXZ(colour, c.pos);
        EXPECT_NEAR(local(name).x, xz->x + c.shift, 1e-4f);
        EXPECT_NEAR(local(name).z, xz->z, 1e-4f);
        EXPECT_NEAR(scaleOf(name).x, c.size, 1e-4f);
        EXPECT_NEAR(scaleOf(name).z, c.size, 1e-4f);
        // Where the board puts that square: the colour frame's shift undone.
        if (ludo::onTrack(c.pos)) {
            auto board = ludo::trackSquareXZ(ludo::globalSquare(colour, c.pos));
            eng::Vec3 w = object(name)->transform().position();
            EXPECT_NEAR(w.x, board->x + c.shift, 1e-3f);
            EXPECT_NEAR(w.z, board->z, 1e-3f);
        }
    }
    // When the visitor leaves, the chip left alone moves back onto its square.
    LudoGameLogic::brikkePos[12] = 0;
    frames(1);
    // Red1 stood at -d while green shared its square; alone, it must be back at the centre.
    EXPECT_NEAR(local("Red1").x, ludo::chipLocalXZ(0, 1)->x, 1e-4f);
    EXPECT_NEAR(local("Yellow2").x, yard.x, 1e-5f) << "a yard chip stays on its spot";
}

TEST_F(Chips, ACapturedChipReappearsOnItsYardSpot) {
    setPositions({5, 0, 0, 0, 38});  // blue at 38 stands on global 8
    frames(2);
    eng::Vec3 yard = object("Blue1")->getComponent<ludo::BrikkeLogic>()->startPos;
    // Red goes from 5 to 8 with a 3, and blue's 38 is 48 less the 40 squares of the track, also 8.
    // The first touch selects the chip and names the victim, chip 4; the second carries out the
    // move.
    throwRigged(3);
    touchChip(0);
    EXPECT_EQ(game->takeChip, 4);
    touchChip(0);
    EXPECT_EQ(LudoGameLogic::brikkePos[4], 0);
    frames(1);
    EXPECT_NEAR(local("Blue1").x, yard.x, 1e-5f);
    EXPECT_NEAR(local("Blue1").z, yard.z, 1e-5f);
    EXPECT_NEAR(scaleOf("Blue1").x, 0.8f, 1e-4f);
    // Once the capture is done, takeChip must no longer name the captured chip.
    EXPECT_EQ(game->takeChip, 99);
}

TEST_F(Chips, PathMarkersForASixFromTwoAndFromTheYard) {
    setPositions({2, 0});
    frames(2);
    throwRigged(6);
    touchChip(0);
    EXPECT_EQ(LudoGameLogic::gameStatus, 96);
    EXPECT_TRUE(LudoGameLogic::noswitchBlink);
    for (int i = 1; i <= 6; ++i) {
        // Steps 1 to 5 use the numbered markers and the destination uses plain "MoveStep"; from
        // square 2 a six marks 3 to 7 and then 8.
        std::string m = i < 6 ? "MoveStep" + std::to_string(i) : "MoveStep";
        SCOPED_TRACE(m);
        auto xz = ludo::boardXZ(0, 2 + i);
        EXPECT_NEAR(local(m).x, xz->x, 1e-4f);
        EXPECT_NEAR(local(m).z, xz->z, 1e-4f);
        EXPECT_NEAR(local(m).y, 0.02f, 1e-5f);
        EXPECT_EQ(object(m)->getComponent<eng::MeshRenderer>()->material().color, ludo::markerColor(0));
    }
    // The yard chip instead: only "MoveStep", on the start square.
    touchChip(1);
    // Touching a different chip changes the selection instead of confirming the first; only a
    // second touch on the same chip makes the move.
    EXPECT_EQ(LudoGameLogic::brikkeSelected, 1);
    auto start = ludo::boardXZ(0, 1);
    EXPECT_NEAR(local("MoveStep").x, start->x, 1e-4f);
    EXPECT_NEAR(local("MoveStep").z, start->z, 1e-4f);
    // Confirming hides the markers and moves the chip.
    touchChip(1);
    for (int i = 1; i <= 6; ++i) {
        std::string m = i < 6 ? "MoveStep" + std::to_string(i) : "MoveStep";
        // Markers are hidden by lowering them to y -1, not by deactivating them, so height is what
        // tells shown from hidden.
        EXPECT_NEAR(local(m).y, -1.0f, 1e-5f) << m;
    }
    EXPECT_FALSE(LudoGameLogic::noswitchBlink);
    EXPECT_EQ(LudoGameLogic::brikkePos[1], 1);
}

TEST_F(Chips, RefusedTouchesExplainThemselvesAndChangeNothing) {
    struct Case {
        int chip;
        const char* key;
    };
    struct Round {
        std::vector<int> pos;
        int face;
        std::vector<Case> touches;
    };
    // Blue's chip 4 stands on its own start square, global 11 (red's 11).
    const Round rounds[] = {
        {{45, 0, 44, 5}, 2, {{0, "ALREADYHOME"}, {1, "MUSTHAVE6"}, {2, "EXACTMOVES"}}},
        {{9, 7, 3, 0, 1}, 2, {{0, "SAFEPOS"}, {1, "CHIPALREADY"}}},
    };
    // In the first round a 2 is refused for 45, which is home, for 0, which needs a six, and for
    // 44, which would overshoot 45. In the second, 9 leads to 11, where blue stands on its start
    // square, and 7 leads to 9, which red already holds. The chips on 5 and 3 can still move.
    for (const Round& r : rounds) {
        setPositions(r.pos);
        // The round before leaves the status at 95, so turn and status are set again before the
        // next throw.
        LudoGameLogic::playerTurn = 0;
        LudoGameLogic::gameStatus = 101;
        frames(2);
        throwRigged(r.face);
        ASSERT_EQ(LudoGameLogic::gameStatus, 95);
        for (const Case& c : r.touches) {
            touchChip(c.chip);
            EXPECT_TRUE(InitState::showPopupWindow);
            EXPECT_EQ(InitState::popupText, c.key);
            EXPECT_EQ(InitState::tsEffect, 2);
            EXPECT_EQ(LudoGameLogic::gameStatus, 95);
            EXPECT_EQ(LudoGameLogic::brikkeSelected, 99);
            // The popup is closed after each refusal, so the next check cannot pass on a window
            // left open by the previous touch.
            closePopup();
            frames(1);
        }
    }
}

TEST_F(Chips, TouchesOnTheBoardOrAnotherColourChangeNothing) {
    setPositions({5, 0, 0, 0, 7});
    frames(2);
    throwRigged(2);
    ASSERT_EQ(LudoGameLogic::gameStatus, 95);
    touchChip(4);  // blue
    eng::Vec3 board = object("GameBoard")->transform().position();
    // Turns a point on the board, 4 units off its centre in both x and z, into the screen position
    // that tap() needs.
    eng::Vec3 p = cameraOf("MainCamera")->worldToScreenPoint(board + eng::Vec3{-4.0f, 0, 4.0f});
    tap({p.x, p.y});
    EXPECT_FALSE(InitState::showPopupWindow);
    EXPECT_EQ(LudoGameLogic::gameStatus, 95);
    EXPECT_EQ(LudoGameLogic::brikkeSelected, 99);
}

TEST_F(Chips, MovableChipsPulseAndStopWhenTheMoveIsMade) {
    setPositions({5, 0, 0, 0});
    frames(2);
    throwRigged(2);
    auto* chip = object("Red1")->getComponent<ludo::BrikkeLogic>();
    EXPECT_TRUE(chip->icanmove);
    // Both start outside the expected range, so the first frame replaces them.
    float lo = 9, hi = 0;
    for (int f = 0; f < 300; ++f) {
        frames(1);
        lo = std::min(lo, scaleOf("Red1").x);
        hi = std::max(hi, scaleOf("Red1").x);
    }
    // The tolerance accepts a smallest size from 0.779 to 0.801 and, below, a largest from 1.009
    // to 1.031, so the extremes need not be hit exactly.
    EXPECT_NEAR(lo, 0.79f, 0.011f);
    EXPECT_NEAR(hi, 1.02f, 0.011f);
    EXPECT_NEAR(scaleOf("Red1").y, 0.02f, 1e-6f);
    // Red2 is in the yard and a 2 cannot bring it out, so it must not be marked as movable.
    EXPECT_FALSE(object("Red2")->getComponent<ludo::BrikkeLogic>()->icanmove);
    touchChip(0);
    touchChip(0);
    frames(1);
    EXPECT_FALSE(chip->icanmove);
    // The pulse may stop at any size, so the chip must be set back to its normal 0.8 after the
    // move.
    EXPECT_NEAR(scaleOf("Red1").x, 0.8f, 1e-4f);
}

}  // namespace
}  // namespace matchtest

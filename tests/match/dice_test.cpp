// The die: the face table, snapping, quick-roll timing, the computer's
// re-roll after a six, rigged faces, and 1000 physical throws.
#include <cmath>

#include "match/dice_faces.h"
#include "tests/match/match_fixture.h"

namespace matchtest {
namespace {

// Tests the die at two levels: plain functions that turn Euler angles into a face, and throws run
// through the game logic in the loaded match scene. A throw begins with startRollDice(), which
// puts gameStatus at 99; frames then run until the status leaves 99, and lastDice holds the
// result. The roll mode, the turn, the previous face and the rigged faces are shared state that
// startRollDice() works from, so a test sets them before calling it.
TEST(DiceFaces, SnappingBoundsGiveZero) {
    struct Case {
        float angle;
        int snapped;
    };
    // Each bound between two quarter turns is exclusive on both sides: 44.9 gives 0 and 45.1 gives
    // 90, but exactly 45, 135, 225 and 315 fall in no range and give 0.
    const Case cases[] = {{0, 0},        {44.9f, 0}, {45, 0},       {45.1f, 90},   {134.9f, 90}, {135, 0},
                          {135.1f, 180}, {225, 0},   {225.1f, 270}, {314.9f, 270}, {315, 0},     {359, 0}};
    for (const Case& c : cases) EXPECT_EQ(ludo::getRot(c.angle), c.snapped) << c.angle;
}

TEST(DiceFaces, TableReadsTheAnglesOfTheSpec) {
    struct Case {
        eng::Vec3 angles;
        int face;
    };
    // Only the x and z angles pick the row, each snapped first: {270, 10, 33} is looked up as x
    // 270, z 0. Two rows can name one face, since a half turn about x together with one about z is
    // the same as a turn about y, so {180, 0, 180} reads 5 just as {0, 77, 0} does.
    const Case cases[] = {{{270, 10, 33}, 1}, {{90, 0, 0}, 6},   {{180, 0, 0}, 2}, {{0, 0, 180}, 2},
                          {{180, 5, 90}, 3},  {{0, 200, 90}, 4}, {{0, 0, 270}, 3}, {{180, 0, 270}, 4},
                          {{0, 77, 0}, 5},    {{180, 0, 180}, 5}};
    // The second argument is the value kept when no row matches. Passing 0, which is no face,
    // makes a missing row fail here instead of passing by chance.
    for (const Case& c : cases) EXPECT_EQ(ludo::readFace(c.angles, 0), c.face);
    // A snapped pair without a row keeps the previous value.
    EXPECT_EQ(ludo::faceFromSnapped(45, 0, 4), 4);
}

// The model's axes: the axis turned to point up reads its face, at every
// turn about the vertical.
TEST(DiceFaces, EveryFaceAxisTurnedUpReadsItsFace) {
    for (int face = 1; face <= 6; ++face) {
        for (int start = 1; start <= 6; ++start) {
            for (int yaw = 0; yaw < 4; ++yaw) {
                // A die lying with `start` on top, turned about the vertical.
                eng::Quat q = ludo::turnedToShow(eng::Quat::identity(), start);
                // Multiplying from the left turns the die about the world's vertical and not about
                // its own axis, so the top face must stay the same.
                q = eng::Quat::angleAxis(90.0f * yaw, {0, 1, 0}) * q;
                ASSERT_EQ(ludo::readFace(q.eulerAngles(), 0), start);
                eng::Quat turned = ludo::turnedToShow(q, face);
                // The inverse rotation brings the world's up direction into the die's own frame,
                // where it can be compared with the fixed face axes. A dot product above 0.99
                // allows a tilt of about 8 degrees.
                eng::Vec3 up = turned.inverse().rotate({0, 1, 0});
                EXPECT_GT(eng::dot(up, ludo::faceAxis(face)), 0.99f);
                EXPECT_EQ(ludo::readFace(turned.eulerAngles(), 0), face) << start << " -> " << face;
            }
        }
    }
}

class DiceTest : public MatchTest {};

TEST_F(DiceTest, QuickRollIsReadyALittleOverHalfASecondAfterTheRequest) {
    frames(120);  // the die settles where the scene put it
    InitState::onOffSwitch2 = true;
    game->startRollDice();
    double asked = now();
    EXPECT_EQ(LudoGameLogic::gameStatus, 99);
    // The status is checked before each frame of 1/60 s, so the measured time has that resolution:
    // the limits of 0.55 and 0.85 s are about 33 and 51 frames.
    ASSERT_TRUE(runUntil([] { return LudoGameLogic::gameStatus == 95 || LudoGameLogic::gameStatus == 101; }, 3.0));
    double took = now() - asked;
    EXPECT_GT(took, 0.55);
    EXPECT_LT(took, 0.85);
    EXPECT_GE(game->lastDice, 1);
    EXPECT_LE(game->lastDice, 6);
}

TEST_F(DiceTest, RiggedThrowShowsTheFaceAndStillTakesItsTime) {
    InitState::onOffSwitch2 = false;
    for (int face : {6, 1, 3}) {
        ASSERT_TRUE(diceControl::rig({face}));
        game->startRollDice();
        double asked = now();
        frames(3);
        EXPECT_EQ(diceControl::startRollDice, 2) << "throwing";
        ASSERT_TRUE(runUntil([] { return LudoGameLogic::gameStatus != 99; }, 15.0));
        EXPECT_GT(now() - asked, 0.5) << "a rigged throw is a real throw";
        EXPECT_EQ(game->lastDice, face);
        eng::Vec3 up = object("d6-0")->transform().localRotation().inverse().rotate({0, 1, 0});
        // A looser limit than for computed rotations, because this die came to rest physically:
        // 0.9 still accepts a tilt of about 25 degrees.
        EXPECT_GT(eng::dot(up, ludo::faceAxis(face)), 0.9f) << "the face is really on top";
        // Written by hand so that each throw starts from the same status, whatever the previous
        // result led to.
        LudoGameLogic::gameStatus = 1;
    }
    // Faces outside 1 to 6 are refused and add nothing. The queue is empty here because each throw
    // has used up its one rigged face.
    EXPECT_FALSE(diceControl::rig({0}));
    EXPECT_FALSE(diceControl::rig({7}));
    EXPECT_TRUE(diceControl::riggedFaces().empty());
}

TEST_F(DiceTest, ComputerRerollsASixAfterASixOnlyWithQuickRoll) {
    startAgainstComputer(2, 0, ludo::kEasy);
    for (bool quick : {true, false}) {
        SCOPED_TRACE(quick ? "quick roll" : "thrown");
        InitState::onOffSwitch2 = quick;
        LudoGameLogic::playerTurn = 1;  // the computer
        LudoGameLogic::gameStatus = 1;
        game->lastDice = 6;
        // With quick roll the first 6 follows lastDice 6 and is thrown again, which takes the 2.
        // With a thrown die the 6 stands.
        diceControl::rig({6, 2});
        game->startRollDice();
        EXPECT_EQ(diceControl::reRollOnDbl6, quick);
        // The status stays at 99 through the re-roll, so the first time it leaves 99 the final
        // face is already in lastDice.
        ASSERT_TRUE(runUntil([] { return LudoGameLogic::gameStatus != 99; }, 15.0));
        EXPECT_EQ(game->lastDice, quick ? 2 : 6);
        EXPECT_FALSE(diceControl::reRollOnDbl6);
        diceControl::rig({});
        // The thrown pass needs only the 6, so the 2 may still be queued. Throwing until the queue
        // is empty keeps it from deciding a later throw.
        while (!diceControl::riggedFaces().empty()) {
            game->startRollDice();
            ASSERT_TRUE(runUntil([] { return LudoGameLogic::gameStatus != 99; }, 15.0));
        }
    }
}

TEST_F(DiceTest, ReRollIsForgottenAfterAThrowThatIsNotASix) {
    startAgainstComputer(2, 0, ludo::kEasy);
    InitState::onOffSwitch2 = true;
    LudoGameLogic::playerTurn = 1;
    game->lastDice = 6;
    diceControl::rig({3});
    game->startRollDice();
    ASSERT_TRUE(runUntil([] { return LudoGameLogic::gameStatus != 99; }, 5.0));
    EXPECT_EQ(game->lastDice, 3);
    EXPECT_FALSE(diceControl::reRollOnDbl6) << "the next thrower's six must stand";
}

// 1000 throws through the dice roller in the match scene: every one comes to
// rest, the table reads the face really on top, and the faces are fair.
TEST_F(DiceTest, ThousandSeededThrowsRestAndAreFair) {
    // Replaces the fixture's 1/60 s frame, which halves the number of frames needed for each
    // simulated second.
    backend.setFrameSeconds(1.0 / 30.0);
    InitState::onOffSwitch2 = false;
    std::array<int, 7> faces{};
    int disagree = 0;
    for (int t = 0; t < 1000; ++t) {
        game->startRollDice();
        bool rested = runUntil([] { return LudoGameLogic::gameStatus != 99; }, 12.0);
        // Prints where the die is and how it moves before the assertion below ends the test.
        if (!rested) {
            auto* d = object("d6-0");
            auto* rb = d->getComponent<eng::Rigidbody>();
            eng::Vec3 p = d->transform().position(), v = rb->velocity(), w = rb->angularVelocity();
            std::printf("die at %.3f %.3f %.3f v %g %g %g w %g %g %g sleeping %d busy %d phase %d\n", p.x, p.y, p.z,
                        v.x, v.y, v.z, w.x, w.y, w.z, rb->isSleeping(), diceControl::diceBusy,
                        diceControl::startRollDice);
        }
        ASSERT_TRUE(rested) << "throw " << t << " never rests";
        int face = game->lastDice;
        ASSERT_GE(face, 1);
        ++faces[face];
        eng::Vec3 up = object("d6-0")->transform().localRotation().inverse().rotate({0, 1, 0});
        // lastDice comes from the angle table and faceAlong() from the geometry, so this counts
        // the throws where the two disagree.
        if (ludo::faceAlong(up) != face) ++disagree;
        LudoGameLogic::gameStatus = 1;
    }
    double expected = 1000 / 6.0, chi2 = 0;
    // Each face adds its squared distance from 166.67, divided by 166.67: a face seen 180 times
    // adds about 1.07, one seen 220 times about 17.07.
    for (int f = 1; f <= 6; ++f) chi2 += (faces[f] - expected) * (faces[f] - expected) / expected;
    std::printf("[ die      ] faces %d %d %d %d %d %d chi2 %.2f\n", faces[1], faces[2], faces[3], faces[4], faces[5],
                faces[6], chi2);
    EXPECT_LE(disagree, 5) << "the table must read the face on top";
    EXPECT_LT(chi2, 20.5) << "faces are not fair (p = 0.001 for 5 degrees of freedom)";
}

}  // namespace
}  // namespace matchtest

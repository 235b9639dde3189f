/*
 * Checks the board's pure functions without a scene. A chip is a colour and a position: 0 is the
 * yard, 1 to 40 the track as seen from that colour's start, 41 to 44 the home squares and 45 the
 * goal. The tests follow that pair into the shared square number, the chip's name and index, and
 * the coordinates in two frames, and check what input outside the ranges gives.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "match/rules/board.h"

namespace ludo {
namespace {

// Each colour starts ten squares after the one before, and the count wraps after 40. Blue's
// position 31 is ten further on, 41, which wraps to square 1; green's 40 becomes 70 and wraps to
// 30. A position off the track or an unknown colour gives 0, which is no square.
TEST(GlobalSquare, MapsEachColoursPathOntoTheSharedTrack) {
    struct Case {
        int colour, position, square;
    };
    const Case cases[] = {
        {kRed, 1, 1},
        {kRed, 40, 40},
        {kBlue, 1, 11},
        {kBlue, 30, 40},
        {kBlue, 31, 1},
        {kBlue, 40, 10},
        {kYellow, 1, 21},
        {kYellow, 20, 40},
        {kYellow, 21, 1},
        {kGreen, 1, 31},
        {kGreen, 10, 40},
        {kGreen, 11, 1},
        {kGreen, 40, 30},
        // Off the track nothing is shared.
        {kRed, 0, 0},
        {kBlue, 41, 0},
        {kYellow, 44, 0},
        {kGreen, 45, 0},
        {kRed, -1, 0},
        {4, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(globalSquare(c.colour, c.position), c.square) << colourWord(c.colour) << " at " << c.position;
}

TEST(GlobalSquare, EveryColourCoversTheTrackOnceAndEndsBeforeItsStart) {
    for (int c = 0; c < kColours; ++c) {
        std::set<int> seen;
        for (int p = 1; p <= kLastTrack; ++p) seen.insert(globalSquare(c, p));
        // Forty different values with 1 as the smallest and 40 as the largest can only be each
        // square exactly once.
        EXPECT_EQ(seen.size(), 40u);
        EXPECT_EQ(*seen.begin(), 1);
        EXPECT_EQ(*seen.rbegin(), 40);
        // The square after a colour's last one is its own start: blue ends on 10 and starts on 11.
        // The remainder is needed for red, which ends on 40 and starts on 1.
        EXPECT_EQ(globalSquare(c, 40) % 40 + 1, globalSquare(c, 1)) << colourWord(c);
        EXPECT_EQ(globalSquare(c, 1), c * 10 + 1);
    }
}

TEST(ChipNames, RoundTripAndUnknownNames) {
    for (int chip = 0; chip < kChips; ++chip) EXPECT_EQ(chipIndexFromName(chipName(chip)), chip);
    EXPECT_EQ(chipName(0), "Red1");
    EXPECT_EQ(chipName(7), "Blue4");
    EXPECT_EQ(chipName(8), "Yellow1");
    EXPECT_EQ(chipName(15), "Green4");
    EXPECT_EQ(chipName(kNoChip), "");

    struct Case {
        const char* name;
        int chip;
    };
    // The index is four times the colour plus the digit less one, so Yellow4 is 8 + 3 = 11. A bad
    // colour word still gives an index, but a missing digit or one outside 1 to 4 gives kNoChip,
    // which callers must check before using it as an index.
    const Case cases[] = {
        {"Purple2", 1},  // unknown colour words count as red
        {"blue3", 2},    // the comparison is exact
        {"3", 2},
        {"Yellow4", 11},
        {"Green1", 12},
        {"Blue5", kNoChip},  // no such chip: never an index
        {"Green0", kNoChip},
        {"Red", kNoChip},
        {"", kNoChip},
    };
    for (const Case& c : cases) EXPECT_EQ(chipIndexFromName(c.name), c.chip) << c.name;
}

TEST(ChipIndex, ColourAndKDecompose) {
    for (int chip = 0; chip < kChips; ++chip) {
        EXPECT_EQ(chipIndex(colourOf(chip), chipK(chip)), chip);
        EXPECT_EQ(colourOf(chip), chip / 4);
    }
    EXPECT_EQ(colourWord(kYellow), "Yellow");
    EXPECT_EQ(defaultNameKey(kGreen), "GREEN_PLAYER");
    EXPECT_EQ(markerRgba(kYellow), (Rgba{1.0f, 0.9216f, 0.0157f, 1.0f}));
    EXPECT_EQ(markerRgba(kBlue), (Rgba{0, 0, 1, 1}));
    // An index that is no colour gets the default Rgba.
    EXPECT_EQ(markerRgba(kNoChip), Rgba{});
}

float dist(BoardXZ a, BoardXZ b) { return std::hypot(a.x - b.x, a.z - b.z); }

// A mistyped coordinate shows as a gap or a jump between neighbouring squares.
TEST(Geometry, NeighbouringSquaresAreOneStepApart) {
    for (int s = 1; s <= 40; ++s) {
        BoardXZ a = *trackSquareXZ(s);
        // The remainder leads from square 40 back to 1, so the closing step of the loop is
        // measured as well.
        BoardXZ b = *trackSquareXZ(s % 40 + 1);
        float d = dist(a, b);
        EXPECT_GT(d, 0.85f) << "squares " << s << " and " << s % 40 + 1;
        EXPECT_LT(d, 0.90f) << "squares " << s << " and " << s % 40 + 1;
    }
    for (int c = 0; c < kColours; ++c) {
        // Stops before the last home square because the step from there to the goal is shorter and
        // has its own limits below.
        for (int p = kFirstHome; p < kLastHome; ++p) {
            float d = dist(*boardXZ(c, p), *boardXZ(c, p + 1));
            EXPECT_NEAR(d, 0.79f, 0.02f) << colourWord(c) << " home " << p;
        }
        float toGoal = dist(*boardXZ(c, kLastHome), *boardXZ(c, kGoal));
        EXPECT_GT(toGoal, 0.5f) << colourWord(c);
        EXPECT_LT(toGoal, 0.7f) << colourWord(c);
    }
}

// The chips' own-frame coordinates and the markers' board-frame ones
// describe the same squares once the colour frame's shift is added.
TEST(Geometry, ChipFramePlusShiftMatchesBoardFrame) {
    for (int c = 0; c < kColours; ++c) {
        BoardXZ shift = colourFrameShift(c);
        for (int p = 1; p <= kGoal; ++p) {
            BoardXZ chip = *chipLocalXZ(c, p);
            BoardXZ board = *boardXZ(c, p);
            // The two tables agree almost exactly on the track, within 0.015 on the home squares
            // and only within 0.1 at the goal, so code that mixes the frames must expect small
            // differences there.
            float tolerance = p <= kLastTrack ? 1e-4f : (p == kGoal ? 0.1f : 0.015f);
            EXPECT_NEAR(chip.x + shift.x, board.x, tolerance) << colourWord(c) << " at " << p;
            EXPECT_NEAR(chip.z + shift.z, board.z, tolerance) << colourWord(c) << " at " << p;
        }
    }
}

TEST(Geometry, KnownPointsAndNone) {
    struct Case {
        int colour, position;
        float x, z;
    };
    // Some values are written as a difference to show the frame's offset: square 1 has x 2.305 in
    // red's frame and 2.305 - 6.198 = -3.893 in green's.
    const Case chipCases[] = {
        {kRed, 1, 2.305f, -1.920236f},
        {kBlue, 1, -1.209f, 3.337f - 6.199f},
        {kGreen, 11, 2.305f - 6.198f, -1.920236f},  // global 1, seen from green's frame
        {kYellow, 45, -3.02f, -3.378f},
        {kBlue, 42, 0.592f, -3.738f},
        {kGreen, 44, -2.01f, 2.466f},
        {kRed, 43, 3.177f, 0.663f},
    };
    for (const Case& c : chipCases) {
        auto p = chipLocalXZ(c.colour, c.position);
        ASSERT_TRUE(p) << colourWord(c.colour) << " at " << c.position;
        EXPECT_FLOAT_EQ(p->x, c.x) << colourWord(c.colour) << " at " << c.position;
        EXPECT_FLOAT_EQ(p->z, c.z) << colourWord(c.colour) << " at " << c.position;
    }
    auto marker = boardXZ(kGreen, 41);
    ASSERT_TRUE(marker);
    EXPECT_FLOAT_EQ(marker->x, 6.564f);
    EXPECT_FLOAT_EQ(marker->z, 2.466f);
    marker = boardXZ(kBlue, 31);  // global 1
    ASSERT_TRUE(marker);
    EXPECT_FLOAT_EQ(marker->z, -1.920236f);

    for (int c = 0; c < kColours; ++c) {
        // Positions and colours outside the tables give an empty optional, so a caller must test
        // the result before reading it. Position 0 is among them even though it is a valid place
        // for a chip.
        EXPECT_FALSE(chipLocalXZ(c, 0)) << "the yard spot belongs to the scene";
        EXPECT_FALSE(chipLocalXZ(c, 46));
        EXPECT_FALSE(boardXZ(c, 0));
    }
    EXPECT_FALSE(chipLocalXZ(-1, 5));
    EXPECT_FALSE(trackSquareXZ(0));
    EXPECT_FALSE(trackSquareXZ(41));
}

TEST(Geometry, ChipScaleByPosition) {
    struct Case {
        int position;
        float scale;
    };
    // The size changes between 40 and 41 and again between 44 and 45; the yard shares the track's
    // size.
    const Case cases[] = {{0, 0.8f}, {1, 0.8f}, {40, 0.8f}, {41, 0.6f}, {44, 0.6f}, {45, 0.5f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(chipScale(c.position), c.scale) << c.position;
}

}  // namespace
}  // namespace ludo

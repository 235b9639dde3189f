#pragma once
// Where things are drawn on the board, in the board's frame (the frame of
// "GameLudo": the board's top surface is y = 0). Every board model, the chips'
// yard spots and the effects around the yards are placed from these values,
// and the squares sit on the match's own geometry tables (match/rules/board.h),
// so a chip placed by the match stands on the square it means on every board.
#include <array>

#include "engine/core/math.h"

namespace ludo::layout {

// Centre of the track (half-way between its outermost squares).
constexpr eng::Vec2 kCentre{3.1765f, 2.462f};
// Half size of the board's square top.
constexpr float kBoardHalf = 4.95f;
// Top and bottom of the board slab.
constexpr float kBoardTop = 0.0f;
constexpr float kBoardBottom = -0.15f;
// Radius of a square's round tile; squares are 0.876 apart.
constexpr float kTileRadius = 0.38f;
// Half size of the goal in the centre, split into four triangles.
constexpr float kGoalHalf = 0.56f;
// A yard: a rounded square of this half size around its centre.
constexpr float kYardHalf = 1.42f;
// Distance of the yard spots from the yard's centre along x and z.
constexpr float kYardSpotOffset = 0.56f;
constexpr float kYardSpotRadius = 0.4f;

// Chips: diameter 1 and height kChipHeight in the world at x/z scale 1 and the
// height scale the match uses (0.02); the chip mesh is tall in its own units.
constexpr float kChipHeight = 0.28f;
constexpr float kChipHeightScale = 0.02f;

enum class SquareKind { Track, Start, Home };

struct Square {
    eng::Vec2 centre;  // board frame x, z
    SquareKind kind = SquareKind::Track;
    int colour = -1;  // start and home squares: the colour they belong to
    int index = 0;    // track: global square 1..40; home: position 41..44
};

// The 40 track squares (global order) and the 16 home-column squares.
const std::array<Square, 56>& squares();

// Centre of the square (or goal) where a chip of `colour` at `position` 1..45
// stands, as drawn; position 0 is the yard: use yardSpot.
eng::Vec2 squareCentre(int colour, int position);
// Track square 1..40 in the board frame.
eng::Vec2 trackCentre(int globalSquare);

// The colour frame's offset against the board frame (x, z).
eng::Vec2 frameShift(int colour);
// A yard's centre and the four spots in it (board frame).
eng::Vec2 yardCentre(int colour);
eng::Vec2 yardSpot(int colour, int k);
// The same spot in the colour frame, where the chip is placed in the scene.
eng::Vec2 yardSpotLocal(int k);
// The goal-counter badge beside each yard, on its corner towards the goal.
eng::Vec2 counterSpot(int colour);

// The goal triangle of a colour: the quarter of the centre square whose
// side faces the colour's home column.
bool inGoalTriangle(int colour, eng::Vec2 p);
// Where the colour's chips stand in the goal (the triangle's centre).
eng::Vec2 goalSpot(int colour);

// The board's colours for players: pure red, blue, yellow and green.
eng::Color playerColor(int colour);

}  // namespace ludo::layout

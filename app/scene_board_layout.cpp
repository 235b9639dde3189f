/*
 * Turns the match's square tables into drawing positions on the board plane, where a Vec2 holds
 * board x in its x and board z in its y. Track and home squares come from the rules' geometry,
 * while yards, badges and goal spots are worked out from the board's centre and each colour's
 * frame shift. The 56 squares are computed once and then shared, and the other functions are pure
 * calculations that can be called in any order.
 */
#include "app/scene_board_layout.h"

#include <cmath>

#include "match/marker_color.h"
#include "match/rules/board.h"

namespace ludo::layout {
using eng::Vec2;

namespace {
// A position without a table entry becomes (0, 0), which is a real point on the board and not a
// marker for failure.
Vec2 xz(std::optional<BoardXZ> p) { return p ? Vec2{p->x, p->z} : Vec2{}; }

// Direction from the goal's centre towards the colour's home column.
Vec2 homeSide(int colour) {
    // Unit vectors along one axis; goalSpot and inGoalTriangle rely on the length being 1. Any
    // value other than the first three colours gets green's side.
    switch (colour) {
        case kRed: return {0, -1};
        case kBlue: return {-1, 0};
        case kYellow: return {0, 1};
        default: return {1, 0};
    }
}

// Track squares fill the first 40 entries in global order, then four home squares follow per
// colour.
std::array<Square, 56> buildSquares() {
    std::array<Square, 56> out{};
    for (int s = 1; s <= kTrackSquares; ++s) {
        Square& q = out[static_cast<size_t>(s - 1)];
        q.centre = trackCentre(s);
        q.index = s;
        // Square 1 + 10 c is colour c's start square.
        if ((s - 1) % 10 == 0) {
            // For example s = 21 gives 20 % 10 == 0, so it is the start square of colour 20 / 10 =
            // 2.
            q.kind = SquareKind::Start;
            q.colour = (s - 1) / 10;
        }
    }
    for (int c = 0; c < kColours; ++c)
        for (int p = kFirstHome; p <= kLastHome; ++p) {
            // Colour 2 at position 42 lands in entry 40 + 2 * 4 + 1 = 49.
            Square& q = out[static_cast<size_t>(kTrackSquares + c * 4 + (p - kFirstHome))];
            q.centre = xz(boardXZ(c, p));
            q.kind = SquareKind::Home;
            q.colour = c;
            q.index = p;
        }
    return out;
}
}  // namespace

const std::array<Square, 56>& squares() {
    static const std::array<Square, 56> all = buildSquares();
    return all;
}

Vec2 trackCentre(int globalSquare) { return xz(trackSquareXZ(globalSquare)); }

// The goal is tested first because it has a spot of its own; what is neither goal nor track is
// looked up as a home position.
Vec2 squareCentre(int colour, int position) {
    if (position == kGoal) return goalSpot(colour);
    if (onTrack(position)) return trackCentre(globalSquare(colour, position));
    return xz(boardXZ(colour, position));
}

Vec2 frameShift(int colour) {
    BoardXZ s = colourFrameShift(colour);
    return {s.x, s.z};
}

// The red yard's centre mirrors the yellow one through the board's centre;
// the other yards are the red one moved by their frame's shift.
Vec2 yardCentre(int colour) {
    // Half of the distance between the two yards is taken off the centre, giving about (0.078,
    // -0.638) for red.
    Vec2 local = kCentre - Vec2{6.198f / 2, 6.199f / 2};
    return local + frameShift(colour);
}

Vec2 yardSpotLocal(int k) {
    Vec2 centre = kCentre - Vec2{6.198f / 2, 6.199f / 2};
    // Spots 0 and 1 lie on the +z side, 2 and 3 on the -z side; even numbers are at -x, odd ones
    // at +x.
    float dx = (k % 2 == 0) ? -kYardSpotOffset : kYardSpotOffset;
    float dz = (k < 2) ? kYardSpotOffset : -kYardSpotOffset;
    return centre + Vec2{dx, dz};
}

Vec2 yardSpot(int colour, int k) { return yardSpotLocal(k) + frameShift(colour); }

Vec2 counterSpot(int colour) {
    Vec2 c = yardCentre(colour);
    // The signs pick the yard corner nearest the board's centre; the badge then sits 1.42 - 0.3 =
    // 1.12 from the yard's centre on both axes.
    float sx = kCentre.x > c.x ? 1.0f : -1.0f, sz = kCentre.y > c.y ? 1.0f : -1.0f;
    return c + Vec2{sx, sz} * (kYardHalf - 0.3f);
}

bool inGoalTriangle(int colour, Vec2 p) {
    Vec2 d = p - kCentre;
    Vec2 side = homeSide(colour);
    // `along` is the distance towards the home column and `across` the sideways distance; across
    // <= along keeps the 45 degree wedge. For red, d = (0.1, -0.4) gives along 0.4 and across 0.1,
    // which is inside. The exact centre has along 0 and belongs to no colour.
    float along = d.x * side.x + d.y * side.y;  // towards the home column
    float across = std::fabs(d.x * side.y - d.y * side.x);
    return along > 0 && along <= kGoalHalf && across <= along;
}

// A triangle's centroid lies two thirds of the way from its tip to the opposite side, here 0.56 *
// 2 / 3, about 0.373 from the centre.
Vec2 goalSpot(int colour) { return kCentre + homeSide(colour) * (kGoalHalf * 2.0f / 3.0f); }

eng::Color playerColor(int colour) { return markerColor(colour); }

}  // namespace ludo::layout

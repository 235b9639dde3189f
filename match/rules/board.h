#pragma once
// The board model: colours, chip indices and names, the one mapping from a
// colour's own path to the shared track, and the board's geometry tables.
//
// Chip positions (`brikkePos` entries) count along the chip's own path:
//   0 yard, 1 own start square, 2..40 track, 41..44 home column, 45 goal.
// Everything here is plain data and arithmetic; the chip drawing, the path
// markers, the rules and the computer all read the same tables.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace ludo {

// Colour ids, also the order of play (after green comes red).
constexpr int kRed = 0;
constexpr int kBlue = 1;
constexpr int kYellow = 2;
constexpr int kGreen = 3;
constexpr int kColours = 4;
constexpr int kChipsPerColour = 4;
constexpr int kChips = 16;

// Chip position encoding.
constexpr int kYard = 0;
constexpr int kStartSquare = 1;
constexpr int kLastTrack = 40;  // the square just before the home column
constexpr int kFirstHome = 41;
constexpr int kLastHome = 44;
constexpr int kGoal = 45;
constexpr int kTrackSquares = 40;

// Sentinels: "no chip" in `brikkeSelected` / `takeChip`, "may not move" in `canMove`.
constexpr int kNoChip = 99;
constexpr int kCannotMove = 100;

using Positions = std::array<int, kChips>;  // `brikkePos`

constexpr bool isChipIndex(int chip) { return chip >= 0 && chip < kChips; }
constexpr bool isColour(int colour) { return colour >= 0 && colour < kColours; }
constexpr int chipIndex(int colour, int k) { return colour * kChipsPerColour + k; }
constexpr int colourOf(int chip) { return chip / kChipsPerColour; }
constexpr int chipK(int chip) { return chip % kChipsPerColour; }
constexpr bool onTrack(int position) { return position >= kStartSquare && position <= kLastTrack; }
constexpr bool inHomeColumn(int position) { return position >= kFirstHome && position <= kLastHome; }
// A valid `brikkePos` entry (0..45).
constexpr bool isPosition(int position) { return position >= kYard && position <= kGoal; }
// A value that a die can show. The online coupling uses 0 for "no throw";
// with such a value no chip may move.
constexpr bool isThrow(int value) { return value >= 1 && value <= 6; }
// The position a chip would reach: 1 from the yard (whatever the value),
// otherwise position + value. It may lie beyond the goal.
constexpr int moveTarget(int position, int value) { return position == kYard ? kStartSquare : position + value; }

// "Red", "Blue", "Yellow", "Green" (the scene names of the colour objects);
// an unknown id gives "".
std::string_view colourWord(int colour);
// Localization key (sheet "LUDO") of a colour's default seat name, e.g. "RED_PLAYER".
std::string_view defaultNameKey(int colour);
// A colour as red, green, blue, alpha in 0..1 (the game converts it to the
// engine's colour, see match/marker_color.h).
struct Rgba {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Rgba&) const = default;
};
// Colour of the path markers and the chips: pure red, pure blue, yellow
// (1, 0.9216, 0.0157), pure green; white for an unknown id.
Rgba markerRgba(int colour);

// Chip object name: colour word + digit 1..4 ("Red1" .. "Green4").
std::string chipName(int chip);
// Decodes a chip object's name: the colour is the name without its last
// character compared with "Blue", "Yellow" and "Green", anything else red;
// the last character is the digit 1..4. A name whose last character is not
// 1..4 (or an empty name) gives kNoChip, so it can never index `brikkePos`.
int chipIndexFromName(std::string_view name);

// Global track square (1..40) of local position 1..40 of a colour: the
// position + 10 x colour, less 40 above 40. Any other position (yard, home
// column, goal) or an unknown colour gives 0: it shares no square with
// another colour.
constexpr int globalSquare(int colour, int position) {
    if (!isColour(colour) || !onTrack(position)) return 0;
    int square = position + 10 * colour;
    return square > kTrackSquares ? square - kTrackSquares : square;
}

// A point in the board's horizontal plane.
struct BoardXZ {
    float x = 0;
    float z = 0;
};

// x/z of global track square 1..40 in the board's frame.
std::optional<BoardXZ> trackSquareXZ(int square);
// Board-frame x/z of a colour's position 1..45 (track, home column, goal):
// where the path markers stand. Yard or out of range: none.
std::optional<BoardXZ> boardXZ(int colour, int position);
// Shift of a colour's chip frame against the board frame (x, z).
BoardXZ colourFrameShift(int colour);
// A chip's local x/z in its colour frame for position 1..45. The yard (0)
// is the chip's own spot in the scene, so it (and anything out of range)
// gives none.
std::optional<BoardXZ> chipLocalXZ(int colour, int position);
// Chip x/z scale at a position: 0.8 in the yard and on the track, 0.6 in
// the home column, 0.5 in the goal. The height scale is kChipHeightScale.
float chipScale(int position);
constexpr float kChipHeightScale = 0.02f;

}  // namespace ludo

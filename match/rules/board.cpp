/*
 * Answers questions about names, colours and points on the board from constant tables, keeping no
 * state. A position on the track goes through globalSquare() into one table shared by the colours,
 * while home column and goal have a table per colour, once in the board's frame and once in the
 * chips' own frame. Each public lookup checks its colour, chip or square before indexing and gives
 * an empty, default or missing result when it is out of range.
 */
#include "match/rules/board.h"

namespace ludo {
namespace {

// Indexed by colour id, like the other tables of kColours entries, so the order must follow kRed
// to kGreen. chipIndexFromName() compares with these words too.
constexpr std::array<std::string_view, kColours> kWords = {"Red", "Blue", "Yellow", "Green"};
constexpr std::array<std::string_view, kColours> kNameKeys = {"RED_PLAYER", "BLUE_PLAYER", "YELLOW_PLAYER",
                                                              "GREEN_PLAYER"};

// Global track squares 1..40 (index square - 1), board frame.
constexpr std::array<BoardXZ, kTrackSquares> kTrack = {{
    {2.305f, -1.920236f}, {2.305f, -1.048f}, {2.305f, -0.172f}, {2.305f, 0.709f},  {2.305f, 1.585f},  {1.424f, 1.585f},
    {0.548f, 1.585f},     {-0.328f, 1.585f}, {-1.209f, 1.585f}, {-1.209f, 2.461f}, {-1.209f, 3.337f}, {-0.329f, 3.337f},
    {0.545f, 3.337f},     {1.425f, 3.337f},  {2.305f, 3.337f},  {2.305f, 4.212f},  {2.305f, 5.091f},  {2.305f, 5.966f},
    {2.305f, 6.846f},     {3.18f, 6.846f},   {4.054f, 6.846f},  {4.054f, 5.966f},  {4.054f, 5.091f},  {4.054f, 4.212f},
    {4.054f, 3.337f},     {4.934f, 3.337f},  {5.808f, 3.337f},  {6.683f, 3.337f},  {7.562f, 3.337f},  {7.562f, 2.462f},
    {7.562f, 1.587f},     {6.683f, 1.587f},  {5.808f, 1.587f},  {4.934f, 1.587f},  {4.054f, 1.587f},  {4.054f, 0.707f},
    {4.054f, -0.167f},    {4.054f, -1.047f}, {4.054f, -1.922f}, {3.18f, -1.922f},
}};

// Home column (41..44) and goal (45) of one colour: one coordinate is fixed,
// the other runs along the column.
struct HomeColumn {
    // True when the column runs along z at a constant x (red and yellow), false when it runs along
    // x (blue and green).
    bool fixedIsX;
    float fixed;
    std::array<float, 5> along;  // positions 41..45
};

// `position` must be 41..45, which callers check with inHomeOrGoal(). Red's goal, 45, reads
// along[4] and gives x 3.177, z 2.1.
BoardXZ homePoint(const HomeColumn& h, int position) {
    float a = h.along[position - kFirstHome];
    return h.fixedIsX ? BoardXZ{h.fixed, a} : BoardXZ{a, h.fixed};
}

// In the board's frame (path markers).
constexpr std::array<HomeColumn, kColours> kHomeBoard = {{
    {true, 3.177f, {-0.915f, -0.125f, 0.663f, 1.452f, 2.1f}},
    {false, 2.46556f, {-0.193f, 0.597f, 1.381f, 2.171f, 2.823f}},
    {true, 3.184f, {5.831f, 5.046f, 4.26f, 3.468f, 2.9f}},
    {false, 2.466f, {6.564f, 5.77f, 4.981f, 4.187f, 3.6f}},
}};

// In each colour's own chip frame (the chips themselves).
constexpr std::array<HomeColumn, kColours> kHomeChip = {{
    {true, 3.177f, {-0.915f, -0.125f, 0.663f, 1.452f, 2.1f}},
    {false, -3.738f, {-0.2f, 0.592f, 1.382f, 2.171f, 2.823f}},
    {true, -3.02f, {-0.362f, -1.151f, -1.94f, -2.731f, -3.378f}},
    {false, 2.466f, {0.357f, -0.432f, -1.221f, -2.01f, -2.671f}},
}};

// Subtracted from a board point to get the chip-frame point. It applies to track squares alone, as
// kHomeChip already holds chip-frame values.
constexpr std::array<BoardXZ, kColours> kFrameShift = {
    {{0.0f, 0.0f}, {0.0f, 6.199f}, {6.198f, 6.199f}, {6.198f, 0.0f}}};

constexpr std::array<Rgba, kColours> kMarkerColors = {{
    {1.0f, 0.0f, 0.0f, 1.0f},
    {0.0f, 0.0f, 1.0f, 1.0f},
    {1.0f, 0.9216f, 0.0157f, 1.0f},
    {0.0f, 1.0f, 0.0f, 1.0f},
}};

bool inHomeOrGoal(int position) { return position >= kFirstHome && position <= kGoal; }

}  // namespace

std::string_view colourWord(int colour) { return isColour(colour) ? kWords[colour] : ""; }

std::string_view defaultNameKey(int colour) { return isColour(colour) ? kNameKeys[colour] : ""; }

Rgba markerRgba(int colour) { return isColour(colour) ? kMarkerColors[colour] : Rgba{}; }

// Chip 6 is colour 6 / 4 = 1 with k = 6 % 4 = 2, hence "Blue3".
std::string chipName(int chip) {
    if (!isChipIndex(chip)) return {};
    std::string name(kWords[colourOf(chip)]);
    name += static_cast<char>('1' + chipK(chip));
    return name;
}

int chipIndexFromName(std::string_view name) {
    if (name.empty()) return kNoChip;
    char digit = name.back();
    if (digit < '1' || digit > '4') return kNoChip;
    std::string_view word = name.substr(0, name.size() - 1);
    int colour = kRed;
    for (int c = kBlue; c < kColours; ++c)
        if (word == kWords[c]) colour = c;
    // The digit counts from 1 and k from 0: "Yellow4" gives 2 * 4 + 3 = 11.
    return chipIndex(colour, digit - '1');
}

std::optional<BoardXZ> trackSquareXZ(int square) {
    if (square < 1 || square > kTrackSquares) return std::nullopt;
    return kTrack[square - 1];
}

std::optional<BoardXZ> boardXZ(int colour, int position) {
    if (!isColour(colour)) return std::nullopt;
    // onTrack() has to hold first, since globalSquare() gives 0 elsewhere and the index would be
    // -1. Green's position 15 is 15 + 30 - 40 = square 5, entry 4 of the table.
    if (onTrack(position)) return kTrack[globalSquare(colour, position) - 1];
    if (inHomeOrGoal(position)) return homePoint(kHomeBoard[colour], position);
    return std::nullopt;
}

BoardXZ colourFrameShift(int colour) { return isColour(colour) ? kFrameShift[colour] : BoardXZ{}; }

std::optional<BoardXZ> chipLocalXZ(int colour, int position) {
    if (!isColour(colour)) return std::nullopt;
    if (onTrack(position)) {
        BoardXZ p = kTrack[globalSquare(colour, position) - 1];
        BoardXZ shift = kFrameShift[colour];
        // Blue's start is square 11 at (-1.209, 3.337); less the shift (0, 6.199) it becomes
        // (-1.209, -2.862).
        return BoardXZ{p.x - shift.x, p.z - shift.z};
    }
    if (inHomeOrGoal(position)) return homePoint(kHomeChip[colour], position);
    return std::nullopt;
}

// The order of the tests matters: the first takes yard and track, the second the goal, and what
// remains is the home column.
float chipScale(int position) {
    if (position <= kLastTrack) return 0.8f;
    if (position == kGoal) return 0.5f;
    return 0.6f;
}

}  // namespace ludo

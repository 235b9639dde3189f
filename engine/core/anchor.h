#pragma once
// The nine places a block of text (or a picture) can be pinned to inside its
// rectangle: GUI styles, UI labels and scene text meshes all use these.
#include <optional>
#include <string_view>

namespace eng {

enum class Anchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

// How a data file writes the anchor names. Skins and UI labels write
// "UpperLeft", scene text meshes "upperLeft"; each reader takes only its own
// spelling, so a name written the other way is not an anchor.
enum class AnchorSpelling { Capitalized, LowerCamel };

// The anchor called `name` in `spelling`, or nothing for any other name.
std::optional<Anchor> anchorFromName(std::string_view name, AnchorSpelling spelling);

}  // namespace eng

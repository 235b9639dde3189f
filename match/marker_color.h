#pragma once
// The rules' marker and chip colours (match/rules/board.h) as engine colours.
#include "engine/core/math.h"
#include "match/rules/board.h"

namespace ludo {

inline eng::Color markerColor(int colour) {
    Rgba c = markerRgba(colour);
    return {c.r, c.g, c.b, c.a};
}

}  // namespace ludo

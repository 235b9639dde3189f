#pragma once
// Where laid-out text sits in a rectangle for an anchor: the top of a block
// of lines and the left edge of each line. The GUI's texts and the labels
// whose colour changes along them place their lines through these, so both
// put the same text on the same pixels.
#include "engine/core/math.h"
#include "engine/gui/style.h"

namespace eng::gui {

// The top of the first of lines `blockHeight` tall in all.
inline float alignedTop(const Rect& r, Anchor align, float blockHeight) {
    int row = static_cast<int>(align) / 3;
    if (row == 1) return r.y + (r.height - blockHeight) / 2;
    if (row == 2) return r.y + r.height - blockHeight;
    return r.y;
}

// The left edge of a line `lineWidth` wide.
inline float alignedLeft(const Rect& r, Anchor align, float lineWidth) {
    int col = static_cast<int>(align) % 3;
    if (col == 1) return r.x + (r.width - lineWidth) / 2;
    if (col == 2) return r.x + r.width - lineWidth;
    return r.x;
}

}  // namespace eng::gui

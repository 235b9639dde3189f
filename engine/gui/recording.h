#pragma once
// What the last completed frame showed, for the automation driver: every
// button and text label drawn in its Repaint pass, in drawing order.
// Rectangles are physical pixels (after the GUI matrix); buttons whose
// centre lies outside their clip area (scrolled away) are left out.
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace eng::gui {

struct RecordedButton {
    std::string text;   // empty for a picture button
    std::string style;  // the style's name
    std::string image;  // the picture's path when the button has no text
    Rect rect;
    bool enabled = true;
};

struct RecordedLabel {
    std::string text;
    std::string style;
    Rect rect;
};

const std::vector<RecordedButton>& lastFrameButtons();
const std::vector<RecordedLabel>& lastFrameLabels();
// The buttons and toggles that took a click (pressed and released on them)
// in the last frame, where they were then: how the driver knows that a press
// reached its button.
const std::vector<RecordedButton>& lastFrameClicks();

}  // namespace eng::gui

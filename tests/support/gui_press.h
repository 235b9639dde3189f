#pragma once
// In-process GUI look-ups and presses for the fixtures that run the game's
// components without the driver: what the last frame recorded, and a press
// made the way the driver's `press` makes it.
#include <string>

#include "engine/core/application.h"
#include "engine/core/input.h"
#include "engine/gui/recording.h"

namespace ludotest {

// An enabled button of the last frame by its text, or (a button without
// text) by its object name or picture.
inline const eng::gui::RecordedButton* enabledButton(const std::string& label) {
    for (const auto& b : eng::gui::lastFrameButtons())
        if (b.enabled && (b.text == label || (b.text.empty() && (b.style == label || b.image == label)))) return &b;
    return nullptr;
}

inline bool lastFrameHasLabel(const std::string& text) {
    for (const auto& l : eng::gui::lastFrameLabels())
        if (l.text == text) return true;
    return false;
}

// As the driver's `press`: down in one frame, up in the next; false when
// the last frame had no such button.
inline bool pressButton(const std::string& label) {
    const auto* b = enabledButton(label);
    if (!b) return false;
    eng::Vec2 c = b->rect.center();
    eng::Input::feedPointerMove(c);
    eng::Input::feedPointerDown(c);
    eng::Application::get().runFrames(1);
    eng::Input::feedPointerUp(c);
    eng::Application::get().runFrames(1);
    return true;
}

}  // namespace ludotest

#pragma once
// Menus with the keys: a visible focus on one control of the topmost screen
// or popup, moved by the arrow keys (Down and Right forwards, Up and Left
// backwards) and by Tab / Shift+Tab; Enter or Space presses the focused
// button exactly as a click does (its Button() returns true, a toggle
// flips), in the pass of that key.
//
// - The topmost screen or popup is found as the pointer finds what it hits:
//   among the enabled buttons and toggles of the last frame, those of the
//   highest layer (the retained-mode UI's dialogs, then windows such as the
//   popup, then the rest), of the component with the lowest guiDepth (drawn
//   last) and, within it, of the lowest gui::depth.
// - No focus is shown until a focus key is pressed (a touch screen never sees
//   one); the first forward key focuses the first button in drawing order,
//   the first backward key the last. A pointer press hides the focus.
// - The focus stays on its button while the button stays in the topmost
//   group under the same text and style. When its screen goes (the button
//   pressed opened another one, a popup came up), a player who moves by keys
//   (a focus key pressed since the last pointer press) finds the focus on the
//   first control of the screen now on top.
// - Text fields and sliders take the focus too. A text field with the
//   keyboard keeps its keys (typing, Space, Enter, the arrows); Tab and
//   Shift+Tab leave it. On a focused slider Left and Right move the value by
//   a tenth of its range (Up, Down and Tab move the focus on).
// - The game takes the keys for itself where they mean something else (the
//   match: throw, chips): holdKeyFocus() in a frame's update turns the menu
//   keys off for that frame and hides the focus.
#include <optional>

#include "engine/gui/recording.h"

namespace eng::gui {

void holdKeyFocus();
// The button the focus is shown on, as recorded in the last frame.
std::optional<RecordedButton> keyFocus();

}  // namespace eng::gui

#pragma once
// Key edges for game code that runs in every GUI pass: a key press or release is
// seen in the one pass of its own input event, so an action bound to a key
// runs once per press however many passes the frame has.
#include "engine/core/input.h"

namespace eng::gui {

bool keyWentDownInPass(Key key);
bool keyWentUpInPass(Key key);
// Marks the key event of this pass as handled: the calls above then answer
// false for it, so a screen that closes on a key does not pass the same
// press on to the screen it reveals.
void consumeKeyEvent();

}  // namespace eng::gui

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
// Takes every press and release of `key` in the current frame away from the
// GUI passes: for code that answers a key in its per-frame update, before
// the passes run (a dialog closing on the back key, so that the screen under
// it does not take the same press).
void consumeKeyThisFrame(Key key);

// A key answered in a per-frame update (the back key of a dialog or panel):
// take(true) in a frame where the key went down answers true and takes that
// press, and later its release, from the GUI passes (consumeKeyThisFrame).
// Call it once per frame; take(false) lets presses pass but still takes the
// release of a press it answered.
class KeyClaim {
public:
    explicit KeyClaim(Key key) : key_(key) {}
    bool take(bool wanted);

private:
    Key key_;
    bool releasePending_ = false;
};

}  // namespace eng::gui

#pragma once
// The pointer's look: a hand over what can be pressed (an enabled button, a
// chip that may move), the arrow elsewhere. Whatever lies under the pointer
// asks for the hand during the frame (GUI controls in their Repaint pass,
// game code in its update); the desktop backend shows what the frame asked
// for when it presents it, and the driver reports it as `cursor`.
namespace eng {

struct PointerCursor {
    static void wantHand();
    // Whether the current frame asked for the hand so far.
    static bool handWanted();
    static void reset();
};

}  // namespace eng

#pragma once
// Translation of SDL events into the engine's Input (see engine/core/input.h).
//
// - The left mouse button is the first finger; positions are converted from
//   window points to physical (drawable) pixels.
// - Keys: Escape and Android's back key -> Escape; the Menu/Application key
//   and F10 -> Menu; Return (and keypad Enter), Backspace, Delete, Tab
//   (Shift+Tab -> BackTab), Space, arrows, Home, End, 1 to 4 (number row and
//   keypad), F11. Auto-repeat is passed on only for the editing and focus
//   keys (Backspace, Delete, arrows, Tab), so one long press of Escape is one
//   back and a held Space throws once.
// - Text input events become typed text.
// - Consecutive pointer motions are merged into the last one, so a fast drag
//   costs one GUI pass per frame instead of one per motion event.
// - A button release that arrives in the same frame as its press is held back
//   to the next frame: the GUI sees the press in one frame and the release in
//   the following one, so a quick click is never lost.
#include <SDL2/SDL.h>

#include "engine/core/input.h"
#include "engine/core/math.h"

namespace eng {

// Key of the engine for an SDL key, Key::None when the game does not use it.
// `mod` is the event's modifier state (Shift turns Tab into BackTab).
Key keyFromSdl(SDL_Keycode key, Uint16 mod = KMOD_NONE);

class SdlInputFeeder {
public:
    enum class Result { Used, Ignored, Defer };

    // Window points to physical pixels (drawable size / window size).
    void setPixelScale(Vec2 scale) { scale_ = scale; }
    // Starts a frame: forgets which presses happened in the previous one.
    void beginFrame() { pressedThisFrame_ = false; }
    // Feeds one event. Defer: leave it (and everything after it) for the
    // next frame. `nextIsMotion` tells that the following event is a motion too.
    Result feed(const SDL_Event& e, bool nextIsMotion = false);

private:
    Vec2 toPixels(int x, int y) const { return {static_cast<float>(x) * scale_.x, static_cast<float>(y) * scale_.y}; }
    Vec2 scale_{1, 1};
    bool pressedThisFrame_ = false;
};

}  // namespace eng

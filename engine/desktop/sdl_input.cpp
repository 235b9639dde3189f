/*
 * Turns SDL events into calls on the shared Input and tells the caller whether each was used,
 * skipped or must wait. Events are handed over in order after beginFrame; a left press sets a flag
 * that holds back its release until the next beginFrame clears it. Key events go through
 * keyFromSdl first, so a key that maps to Key::None never reaches Input.
 */
#include "engine/desktop/sdl_input.h"

namespace eng {

Key keyFromSdl(SDL_Keycode k, Uint16 mod) {
    switch (k) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: return Key::Escape;
        case SDLK_MENU:
        case SDLK_APPLICATION:
        case SDLK_F10: return Key::Menu;
        case SDLK_RETURN:
        case SDLK_RETURN2:
        case SDLK_KP_ENTER: return Key::Return;
        case SDLK_BACKSPACE: return Key::Backspace;
        case SDLK_DELETE: return Key::Delete;
        case SDLK_TAB: return (mod & KMOD_SHIFT) ? Key::BackTab : Key::Tab;
        case SDLK_1:
        case SDLK_KP_1: return Key::Digit1;
        case SDLK_2:
        case SDLK_KP_2: return Key::Digit2;
        case SDLK_3:
        case SDLK_KP_3: return Key::Digit3;
        case SDLK_4:
        case SDLK_KP_4: return Key::Digit4;
        case SDLK_F11: return Key::F11;
        case SDLK_SPACE: return Key::Space;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        case SDLK_HOME: return Key::Home;
        case SDLK_END: return Key::End;
        default: return Key::None;
    }
}

namespace {
// Consulted only for key-downs that SDL marks as repeats; the first press of a mapped key passes
// whatever this says.
bool repeats(Key k) {
    return k == Key::Backspace || k == Key::Delete || k == Key::Left || k == Key::Right || k == Key::Up ||
           k == Key::Down || k == Key::Tab || k == Key::BackTab;
}
}  // namespace

SdlInputFeeder::Result SdlInputFeeder::feed(const SDL_Event& e, bool nextIsMotion) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button != SDL_BUTTON_LEFT) return Result::Ignored;
            // The scale is applied before Input sees the point: with a scale of 2 by 2, a press at
            // (100, 50) is fed as (200, 100).
            Input::feedPointerDown(toPixels(e.button.x, e.button.y));
            pressedThisFrame_ = true;
            return Result::Used;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button != SDL_BUTTON_LEFT) return Result::Ignored;
            // The release is not fed here, so the caller must offer the same event again after
            // beginFrame; if it dropped the event, the pointer would stay down.
            if (pressedThisFrame_) return Result::Defer;
            Input::feedPointerUp(toPixels(e.button.x, e.button.y));
            return Result::Used;
        case SDL_MOUSEMOTION:
            if (nextIsMotion) return Result::Ignored;  // a later motion says where the pointer ended
            Input::feedPointerMove(toPixels(e.motion.x, e.motion.y));
            return Result::Used;
        case SDL_KEYDOWN: {
            Key k = keyFromSdl(e.key.keysym.sym, e.key.keysym.mod);
            if (k == Key::None || (e.key.repeat && !repeats(k))) return Result::Ignored;
            Input::feedKeyDown(k);
            return Result::Used;
        }
        case SDL_KEYUP: {
            Key k = keyFromSdl(e.key.keysym.sym, e.key.keysym.mod);
            if (k == Key::None) return Result::Ignored;
            // The mapping uses Shift as it is at the release: Shift+Tab feeds BackTab down, and if
            // Shift goes up first this event maps to Tab, so both keys are checked.
            if (k == Key::Tab || k == Key::BackTab) {
                // Shift may have been let go before Tab (or pressed after it):
                // whichever of the two went down comes up.
                for (Key t : {Key::Tab, Key::BackTab})
                    if (Input::key(t)) Input::feedKeyUp(t);
                return Result::Used;
            }
            Input::feedKeyUp(k);
            return Result::Used;
        }
        case SDL_TEXTINPUT: Input::feedText(e.text.text); return Result::Used;
        default: return Result::Ignored;
    }
}

}  // namespace eng

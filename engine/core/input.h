#pragma once
// Input of the current frame: the first finger and the primary pointer
// button (the desktop mouse is the first finger), keys, and typed text.
//
// Positions are physical screen pixels with the origin at the top-left
// corner and y growing downwards, the same space as GUI rectangles before
// the GUI matrix is applied and as the driver's `tap X Y`.
//
// Backends feed events with the feed* calls before the frame's updates run;
// edges ("went down this frame") are cleared by beginFrame().
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace eng {

enum class Key {
    None,
    Escape,
    Menu,
    Return,
    Backspace,
    Delete,
    Tab,
    Space,
    Left,
    Right,
    Up,
    Down,
    Home,
    End,
    F10,
    BackTab,  // Shift+Tab: focus moves backwards
    Digit1,
    Digit2,
    Digit3,
    Digit4,  // the number row's (and keypad's) 1 to 4
    F11,     // fullscreen on and off
};

// "Escape", "Menu", "Return", ... (case-insensitive); also "Enter", "Back",
// "Shift+Tab" (BackTab) and "1" to "4"; Key::None when unknown.
Key keyFromName(const std::string& name);

enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
    int fingerId = 0;
    Vec2 position;
    TouchPhase phase = TouchPhase::Began;
};

// One input event in arrival order; the GUI runs one pass per event.
struct InputEvent {
    enum class Type { PointerDown, PointerUp, PointerMove, KeyDown, KeyUp, Text } type;
    Vec2 position;
    Key key = Key::None;
    std::string text;
};

struct Input {
    // --- queries (game code)
    static bool mouseButtonDown(int button);  // only button 0 exists
    static bool mouseButton(int button);
    static bool mouseButtonUp(int button);
    static Vec2 mousePosition();
    static int touchCount();
    static Touch getTouch(int index);
    static bool keyDown(Key key);
    static bool key(Key key);
    static bool keyUp(Key key);
    static const std::string& inputString();  // text typed this frame
    static const std::vector<InputEvent>& frameEvents();

    // While an engine overlay covers the game (an ad card), no touch begins
    // and no key goes down or up for the game: mouseButtonDown(), keyDown()
    // and keyUp() are false and getTouch() reports no Began phase; code that
    // reads key events in its GUI passes asks gameInputHeld(). The GUI passes
    // still get every event, so the overlay's own buttons work. The overlay
    // that set the hold clears it.
    static void holdGameInput(bool held);
    static bool gameInputHeld();

    // --- feeding (backends and the driver)
    static void beginFrame();  // clears this frame's edges and events
    static void feedPointerDown(Vec2 pos);
    static void feedPointerUp(Vec2 pos);
    static void feedPointerMove(Vec2 pos);
    static void feedKeyDown(Key key);
    static void feedKeyUp(Key key);
    static void feedText(const std::string& text);

    static void reset();
};

}  // namespace eng

/*
 * Keeps pointer, key and text input in one global State that the feed* calls write and the query
 * functions read. Edges, typed text and events last until beginFrame(), while the pointer
 * position, the down flag and the held keys carry over from frame to frame. An accepted feed call
 * both updates the flags and appends an event, so polling code and event-driven code see the same
 * input. The game-input hold is applied on reading, not on feeding, so the state stays current
 * while a hold is on.
 */
#include "engine/core/input.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace eng {
namespace {
struct State {
    bool down = false, wentDown = false, wentUp = false, moved = false;
    Vec2 pos;
    std::set<Key> held, pressed, released;
    std::string typed;
    std::vector<InputEvent> events;
    bool gameInputHeld = false;
};
State g;

struct KeyNameEntry {
    Key key;
    const char* name;
};
// BackTab is listed twice so that both spellings find it.
constexpr KeyNameEntry kKeyNames[] = {
    {Key::Escape, "Escape"}, {Key::Menu, "Menu"}, {Key::Return, "Return"},   {Key::Backspace, "Backspace"},
    {Key::Delete, "Delete"}, {Key::Tab, "Tab"},   {Key::Space, "Space"},     {Key::Left, "Left"},
    {Key::Right, "Right"},   {Key::Up, "Up"},     {Key::Down, "Down"},       {Key::Home, "Home"},
    {Key::End, "End"},       {Key::F10, "F10"},   {Key::BackTab, "BackTab"}, {Key::BackTab, "Shift+Tab"},
    {Key::Digit1, "1"},      {Key::Digit2, "2"},  {Key::Digit3, "3"},        {Key::Digit4, "4"},
    {Key::F11, "F11"},
};

std::string lower(std::string s) {
    // tolower() is undefined for negative values other than EOF, which a plain char can hold for
    // non-ASCII bytes; hence the cast.
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
}  // namespace

Key keyFromName(const std::string& name) {
    std::string n = lower(name);
    if (n == "enter") return Key::Return;
    // "back" means Escape; the Backspace key needs its full name.
    if (n == "back") return Key::Escape;
    for (const auto& e : kKeyNames)
        if (lower(e.name) == n) return e.key;
    return Key::None;
}

// Only the down edge is masked by the hold, so a press begun earlier can still be seen to end.
bool Input::mouseButtonDown(int b) { return b == 0 && g.wentDown && !g.gameInputHeld; }
bool Input::mouseButton(int b) { return b == 0 && g.down; }
bool Input::mouseButtonUp(int b) { return b == 0 && g.wentUp; }
Vec2 Input::mousePosition() { return g.pos; }

// The edges count too: a tap that starts and ends within one frame has already cleared down, yet
// must still report one touch.
int Input::touchCount() { return (g.down || g.wentUp || g.wentDown) ? 1 : 0; }

Touch Input::getTouch(int index) {
    Touch t;
    if (index != 0) return t;
    t.position = g.pos;
    // Began outranks Ended, and Ended outranks Moved. During a hold a new press falls through to
    // the later phases.
    if (g.wentDown && !g.gameInputHeld) t.phase = TouchPhase::Began;
    else if (g.wentUp) t.phase = TouchPhase::Ended;
    else if (g.moved) t.phase = TouchPhase::Moved;
    else t.phase = TouchPhase::Stationary;
    return t;
}

bool Input::keyDown(Key k) { return !g.gameInputHeld && g.pressed.count(k) > 0; }
bool Input::key(Key k) { return g.held.count(k) > 0; }
bool Input::keyUp(Key k) { return !g.gameInputHeld && g.released.count(k) > 0; }
const std::string& Input::inputString() { return g.typed; }
const std::vector<InputEvent>& Input::frameEvents() { return g.events; }

void Input::beginFrame() {
    // Must run before the frame's feeds, or their edges would be lost.
    g.wentDown = g.wentUp = g.moved = false;
    g.pressed.clear();
    g.released.clear();
    g.typed.clear();
    g.events.clear();
}

void Input::feedPointerDown(Vec2 pos) {
    g.pos = pos;
    g.down = true;
    g.wentDown = true;
    g.events.push_back({InputEvent::Type::PointerDown, pos, Key::None, {}});
}

void Input::feedPointerUp(Vec2 pos) {
    g.pos = pos;
    g.down = false;
    g.wentUp = true;
    g.events.push_back({InputEvent::Type::PointerUp, pos, Key::None, {}});
}

void Input::feedPointerMove(Vec2 pos) {
    // A repeated position yields neither a Moved phase nor an event.
    if (pos == g.pos) return;
    g.pos = pos;
    g.moved = true;
    g.events.push_back({InputEvent::Type::PointerMove, pos, Key::None, {}});
}

void Input::feedKeyDown(Key k) {
    if (k == Key::None) return;
    g.held.insert(k);
    g.pressed.insert(k);
    g.events.push_back({InputEvent::Type::KeyDown, g.pos, k, {}});
}

void Input::feedKeyUp(Key k) {
    if (k == Key::None) return;
    g.held.erase(k);
    g.released.insert(k);
    g.events.push_back({InputEvent::Type::KeyUp, g.pos, k, {}});
}

void Input::feedText(const std::string& text) {
    if (text.empty()) return;
    g.typed += text;
    g.events.push_back({InputEvent::Type::Text, g.pos, Key::None, text});
}

void Input::holdGameInput(bool held) { g.gameInputHeld = held; }
bool Input::gameInputHeld() { return g.gameInputHeld; }

// Unlike beginFrame(), this also drops held keys, the pointer state and the game-input hold.
void Input::reset() { g = State{}; }

}  // namespace eng

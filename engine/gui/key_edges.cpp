/*
 * Matches the current GUI pass against its own input event, unless one of two marks, an event
 * index or a key, says it is already taken. Each mark is stored with its frame number, so it
 * lapses when the frame count moves on and needs no reset.
 */
#include "engine/gui/key_edges.h"

#include "engine/core/application.h"
#include "engine/core/time.h"

namespace eng::gui {
namespace {
long g_consumedFrame = -1;
int g_consumedIndex = -1;
long g_keyTakenFrame = -1;
Key g_keyTaken = Key::None;

bool keyEvent(GuiPass pass, InputEvent::Type type, Key key) {
    const GuiEvent& ev = GuiEvent::current();
    if (ev.pass != pass || Input::gameInputHeld()) return false;  // an ad card holds the keys
    const auto& events = Input::frameEvents();
    if (ev.eventIndex < 0 || ev.eventIndex >= static_cast<int>(events.size())) return false;
    if (g_consumedFrame == Time::frameCount && g_consumedIndex == ev.eventIndex) return false;
    const InputEvent& e = events[ev.eventIndex];
    if (g_keyTakenFrame == Time::frameCount && e.key == g_keyTaken) return false;
    return e.type == type && e.key == key;
}
}  // namespace

bool keyWentDownInPass(Key key) { return keyEvent(GuiPass::KeyDown, InputEvent::Type::KeyDown, key); }
bool keyWentUpInPass(Key key) { return keyEvent(GuiPass::KeyUp, InputEvent::Type::KeyUp, key); }

void consumeKeyEvent() {
    g_consumedFrame = Time::frameCount;
    g_consumedIndex = GuiEvent::current().eventIndex;
}
bool KeyClaim::take(bool wanted) {
    // Comes before the test of wanted, so a closed dialog passing false still takes the release of
    // the press it answered.
    if (releasePending_ && Input::keyUp(key_)) {
        releasePending_ = false;
        consumeKeyThisFrame(key_);
    }
    if (!wanted || !Input::keyDown(key_)) return false;
    consumeKeyThisFrame(key_);
    // When the key goes down and up within one frame, the mark just set covers both, so no release
    // stays pending.
    releasePending_ = !Input::keyUp(key_);
    return true;
}

void consumeKeyThisFrame(Key key) {
    g_keyTakenFrame = Time::frameCount;
    g_keyTaken = key;
}
}  // namespace eng::gui

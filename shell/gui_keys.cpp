/*
 * Tells GUI code whether the input event behind the current GUI pass is a press or release of a
 * given key. A query succeeds only if the pass kind, the event's type and its key agree, and game
 * input is not held. Calling consumeKeyEvent() makes later queries about that same event fail.
 */
#include "shell/gui_keys.h"

#include "engine/core/application.h"
#include "engine/core/time.h"

namespace ludo {
namespace {
// Frame and index together name the consumed event, since indices repeat from frame to frame.
long g_consumedFrame = -1;
int g_consumedIndex = -1;

bool keyEvent(eng::GuiPass pass, eng::InputEvent::Type type, eng::Key key) {
    const eng::GuiEvent& ev = eng::GuiEvent::current();
    if (ev.pass != pass || eng::Input::gameInputHeld()) return false;  // an ad card holds the keys
    const auto& events = eng::Input::frameEvents();
    if (ev.eventIndex < 0 || ev.eventIndex >= static_cast<int>(events.size())) return false;
    if (g_consumedFrame == eng::Time::frameCount && g_consumedIndex == ev.eventIndex) return false;
    const eng::InputEvent& e = events[ev.eventIndex];
    return e.type == type && e.key == key;
}
}  // namespace

bool keyWentDownInPass(eng::Key key) { return keyEvent(eng::GuiPass::KeyDown, eng::InputEvent::Type::KeyDown, key); }
bool keyWentUpInPass(eng::Key key) { return keyEvent(eng::GuiPass::KeyUp, eng::InputEvent::Type::KeyUp, key); }

}  // namespace ludo

namespace ludo {
void consumeKeyEvent() {
    g_consumedFrame = eng::Time::frameCount;
    g_consumedIndex = eng::GuiEvent::current().eventIndex;
}
}  // namespace ludo

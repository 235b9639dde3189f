#include "engine/gui/key_edges.h"

#include "engine/core/application.h"
#include "engine/core/time.h"

namespace eng::gui {
namespace {
long g_consumedFrame = -1;
int g_consumedIndex = -1;

bool keyEvent(GuiPass pass, InputEvent::Type type, Key key) {
    const GuiEvent& ev = GuiEvent::current();
    if (ev.pass != pass || Input::gameInputHeld()) return false;  // an ad card holds the keys
    const auto& events = Input::frameEvents();
    if (ev.eventIndex < 0 || ev.eventIndex >= static_cast<int>(events.size())) return false;
    if (g_consumedFrame == Time::frameCount && g_consumedIndex == ev.eventIndex) return false;
    const InputEvent& e = events[ev.eventIndex];
    return e.type == type && e.key == key;
}
}  // namespace

bool keyWentDownInPass(Key key) { return keyEvent(GuiPass::KeyDown, InputEvent::Type::KeyDown, key); }
bool keyWentUpInPass(Key key) { return keyEvent(GuiPass::KeyUp, InputEvent::Type::KeyUp, key); }

void consumeKeyEvent() {
    g_consumedFrame = Time::frameCount;
    g_consumedIndex = GuiEvent::current().eventIndex;
}
}  // namespace eng::gui

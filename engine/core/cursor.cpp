#include "engine/core/cursor.h"

#include "engine/core/time.h"

namespace eng {
namespace {
long g_handFrame = -1;  // the frame that last asked for the hand
}

void PointerCursor::wantHand() { g_handFrame = Time::frameCount; }
bool PointerCursor::handWanted() { return g_handFrame == Time::frameCount; }
void PointerCursor::reset() { g_handFrame = -1; }

}  // namespace eng

/*
 * Remembers the last text, then offers it to the sink if one is set.
 */
#include "engine/core/clipboard.h"

#include "engine/core/log.h"

namespace eng {
namespace Clipboard {
namespace {
std::string g_last;
Sink g_sink;
}  // namespace

bool set(const std::string& text) {
    g_last = text;
    if (!g_sink) return true;
    if (g_sink(text)) return true;
    Log::warning("Clipboard: the system clipboard refused the text");
    return false;
}

const std::string& last() { return g_last; }
void setPlatformSink(Sink sink) { g_sink = std::move(sink); }
// Leaves the sink connected, so set() still reaches it after Application::resetRun().
void reset() { g_last.clear(); }
}  // namespace Clipboard
}  // namespace eng

#pragma once
// The system clipboard. The desktop backend connects the platform's
// clipboard while its window is open; headless (or before a window), a text
// is only remembered. Either way the last text put on the clipboard stays
// readable for the automation driver. Main thread only.
#include <functional>
#include <string>

namespace eng {
namespace Clipboard {
// Puts `text` on the clipboard; false (with a log line) when the platform
// refused it. The text is remembered in both cases.
bool set(const std::string& text);
// The last text put on the clipboard in this application run ("" if none).
const std::string& last();

// The platform's side (backends): returns whether the text was taken.
using Sink = std::function<bool(const std::string&)>;
void setPlatformSink(Sink sink);
void reset();  // forgets the last text (a fresh application run)
}  // namespace Clipboard
}  // namespace eng

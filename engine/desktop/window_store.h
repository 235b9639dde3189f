#pragma once
// The window as the player left it, kept in "window.json" in the data folder
// so that the next start opens it the same way: the size of the normal
// (neither maximised nor fullscreen) window in window points, and whether it
// was maximised or fullscreen.
#include <optional>
#include <string>

namespace eng {

struct StoredWindow {
    int width = 0, height = 0;
    bool fullscreen = false;
    bool maximized = false;
    bool operator==(const StoredWindow&) const = default;
};

namespace WindowStore {
constexpr const char* kFileName = "window.json";
// The stored window of this data folder; nothing when there is none or it is
// unreadable (a size outside 64..16384 counts as unreadable).
std::optional<StoredWindow> load(const std::string& dataDir);
// Writes it (through a temporary file, so a kill leaves the old or the new
// one); false with a log line when it cannot.
bool save(const std::string& dataDir, const StoredWindow& window);
}  // namespace WindowStore

}  // namespace eng

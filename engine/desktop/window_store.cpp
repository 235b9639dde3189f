/*
 * Loads and saves the window's size and mode as a small JSON object in the data folder. Both sizes
 * must pass the range check or nothing is loaded, and a save reaches the final name only by
 * renaming a finished temporary file.
 */
#include "engine/desktop/window_store.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace eng::WindowStore {
namespace fs = std::filesystem;

std::optional<StoredWindow> load(const std::string& dataDir) {
    std::ifstream in(fs::path(dataDir) / kFileName);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions turned off, malformed text gives a discarded value, which is not an object
    // either, so one test covers both.
    auto j = nlohmann::json::parse(text.str(), nullptr, false);
    if (!j.is_object()) return std::nullopt;
    auto whole = [&](const char* key, int& out) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_number_integer()) return false;
        // Read wide and checked before narrowing: 4294968096 would otherwise become 800 as an int
        // and pass.
        long long v = it->get<long long>();
        if (v < 64 || v > 16384) return false;
        out = static_cast<int>(v);
        return true;
    };
    StoredWindow w;
    if (!whole("width", w.width) || !whole("height", w.height)) return std::nullopt;
    w.fullscreen = j.value("fullscreen", false);
    w.maximized = j.value("maximized", false);
    return w;
}

bool save(const std::string& dataDir, const StoredWindow& w) {
    nlohmann::json j{
        {"width", w.width}, {"height", w.height}, {"fullscreen", w.fullscreen}, {"maximized", w.maximized}};
    std::error_code ec;
    // A failure here is not reported on its own; opening the temporary file then fails and is
    // logged.
    fs::create_directories(dataDir, ec);
    fs::path file = fs::path(dataDir) / kFileName;
    fs::path tmp = file;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        out << j.dump() << "\n";
        if (!out) {
            Log::warning("Window: cannot write " + tmp.string());
            return false;
        }
    }
    fs::rename(tmp, file, ec);
    if (ec) {
        Log::warning("Window: cannot store the window in " + file.string() + ": " + ec.message());
        return false;
    }
    return true;
}

}  // namespace eng::WindowStore

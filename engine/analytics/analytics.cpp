/*
 * Turns a named event and its typed values into one line of JSON and appends it to a file in the
 * data folder. logEvent() asks recording() first, so the preference is read anew for each event.
 * The switch key and the warning flag are shared by the whole process: events before
 * setSwitchKey() are dropped, and reset() returns to that state.
 */
#include "engine/analytics/analytics.h"

#include <ctime>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/prefs/preferences.h"

namespace eng {
namespace {
std::string g_switchKey;
bool g_warned = false;

nlohmann::ordered_json toJson(const Value& v) {
    switch (v.kind()) {
        case Value::Kind::Bool: return v.asBool();
        case Value::Kind::Int: return v.asInt();
        case Value::Kind::Float: return v.asFloat();
        case Value::Kind::None: return nullptr;
        default: return v.asText();
    }
}
}  // namespace

void Analytics::setSwitchKey(const std::string& key) { g_switchKey = key; }

// Only exactly 1 counts as on; a preference that was not set reads as 0.
bool Analytics::recording() { return !g_switchKey.empty() && Preferences::getInt(g_switchKey, 0) == 1; }

std::string Analytics::filePath() {
    return (std::filesystem::path(Application::get().info.dataPath) / kFileName).string();
}

bool Analytics::logEvent(const std::string& name, const EventParams& params) {
    if (!recording()) return false;
    nlohmann::ordered_json line;
    line["t"] = static_cast<long long>(std::time(nullptr));
    line["event"] = name;
    line["params"] = nlohmann::ordered_json::object();
    for (const auto& [k, v] : params) line["params"][k] = toJson(v);
    std::ofstream out(filePath(), std::ios::app);
    // Invalid UTF-8 is replaced instead of making dump() throw, and line breaks inside texts are
    // escaped, so an event stays on one line.
    if (out) out << line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
    if (!out) {
        if (!g_warned) Log::warning("Analytics: cannot append to " + filePath() + "; events are not kept");
        g_warned = true;
        return false;
    }
    return true;
}

void Analytics::reset() {
    g_switchKey.clear();
    g_warned = false;
}

}  // namespace eng

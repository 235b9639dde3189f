/*
 * Reads by-name calls from scene values and sends them when a UI event fires. Targets are looked
 * up by name on each invoke, so the objects need not exist when configure runs.
 */
#include "engine/ui/ui_targets.h"

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/messaging.h"
#include "engine/core/params.h"
#include "engine/core/scene.h"

namespace eng::ui {
namespace {
using Json = nlohmann::json;

Value toValue(const Json& j) {
    // The integer test has to precede is_number, which also accepts integers: 1 becomes an int,
    // 1.5 a float.
    if (j.is_boolean()) return Value(j.get<bool>());
    if (j.is_number_integer()) return Value(j.get<int>());
    if (j.is_number()) return Value(j.get<float>());
    if (j.is_string()) return Value(j.get<std::string>());
    if (j.is_object() && j.contains("Go") && j.contains("Func"))
        return Value(MessageTable{j["Go"].get<std::string>(), j["Func"].get<std::string>()});
    return {};
}

UICall fromJson(const Json& j) {
    UICall c;
    c.target = j.value("target", std::string());
    c.method = j.value("method", std::string());
    if (j.contains("argument")) {
        c.argument = toValue(j["argument"]);
        // Kept as a flag so that an argument with an empty Value, such as null, still replaces the
        // event's value.
        c.hasArgument = true;
    }
    return c;
}
}  // namespace

void UICallList::configure(const Params& values, const std::string& key, bool flat) {
    Json all = Json::parse(values.dump(), nullptr, false);
    if (all.is_discarded() || !all.is_object()) return;
    try {
        if (all.contains(key)) {
            // A present key replaces the earlier calls, even with an empty list; an absent one
            // leaves them. If an entry throws, the calls read before it remain.
            calls_.clear();
            const Json& v = all[key];
            if (v.is_array())
                for (const auto& e : v) calls_.push_back(fromJson(e));
            else if (v.is_object()) calls_.push_back(fromJson(v));
        } else if (flat && all.contains("method")) {
            calls_.clear();
            calls_.push_back(fromJson(all));
        }
    } catch (const std::exception& e) {
        Log::error("UI event " + key + " has a wrong value: " + e.what());
    }
}

void UICallList::invoke(const Value& eventValue) const {
    for (const auto& c : calls_) {
        if (c.method.empty()) continue;
        GameObject* obj = Scene::current().findAny(c.target);
        const Value& arg = c.hasArgument ? c.argument : eventValue;
        // A missing target costs only its own call; the rest are still sent.
        if (!obj) {
            Log::warning("UI event: no object " + c.target + " for " + c.method);
            continue;
        }
        Messaging::sendTo(obj, c.method, arg);
    }
}

}  // namespace eng::ui

#pragma once
// Internal to the driver module: the registered fields as JSON getters and setters.
// Private: only the engine's own targets define LUDO_ENGINE_INTERNAL.
#ifndef LUDO_ENGINE_INTERNAL
#error "engine/driver/state_fields_json.h is private to the engine; game code uses engine/driver/state_fields.h"
#endif
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace eng {
using Json = nlohmann::ordered_json;

namespace StateFields {
struct Field {
    std::string path;
    std::function<Json()> get;
    std::function<bool(const Json&)> set;              // whole value
    std::function<bool(int, const Json&)> setAt = {};  // one array element
    int length = -1;                                   // arrays only
};
const std::vector<Field>& all();
}  // namespace StateFields
}  // namespace eng

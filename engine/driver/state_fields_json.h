#pragma once
// Internal to the driver module: the registered fields as JSON getters and setters.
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
    std::function<bool(const Json&)> set;            // whole value
    std::function<bool(int, const Json&)> setAt = {};  // one array element
    int length = -1;                                 // arrays only
};
const std::vector<Field>& all();
}  // namespace StateFields
}  // namespace eng

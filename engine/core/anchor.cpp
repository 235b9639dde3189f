#include "engine/core/anchor.h"

namespace eng {

std::optional<Anchor> anchorFromName(std::string_view name, AnchorSpelling spelling) {
    // In the order of the enum, capitalized; lower camel differs only in the
    // first letter.
    static constexpr std::string_view names[] = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                                 "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                 "LowerLeft",  "LowerCenter",  "LowerRight"};
    if (name.empty()) return std::nullopt;
    for (int i = 0; i < 9; ++i) {
        const std::string_view n = names[i];
        const char first = spelling == AnchorSpelling::LowerCamel ? static_cast<char>(n[0] - 'A' + 'a') : n[0];
        if (name[0] == first && name.substr(1) == n.substr(1)) return static_cast<Anchor>(i);
    }
    return std::nullopt;
}

}  // namespace eng

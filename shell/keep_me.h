#pragma once
// `KeepMe`: keeps its object alive across scene loads under the name
// `renameTo`, and removes the copy that a second load of the scene brings
// along. The object carries another name in the scene, so that the kept
// object and a freshly loaded copy can be told apart. Scene value: "renameTo".
#include <string>

#include "engine/core/component.h"

namespace ludo {

class KeepMe : public eng::Component {
public:
    std::string renameTo;
    void configure(const eng::Params& values) override;
    void awake() override;
};

}  // namespace ludo

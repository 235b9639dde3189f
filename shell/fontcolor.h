#pragma once
// `fontcolor`: gives the text (or mesh) on its object the game's dark grey,
// (0.18, 0.18, 0.18) at full opacity, once when it starts.
#include "engine/core/component.h"

namespace ludo {

class fontcolor : public eng::Component {
public:
    static constexpr float kGrey = 0.18f;
    void start() override;
};

}  // namespace ludo

#pragma once
// `FPS_GuiText`: the frame rate on the UI text of its own object, renewed
// every `updatePeriod` seconds of game time ("FPS: 60"), so it stands still
// while the game time is paused. Scene value: "updatePeriod".
#include "engine/core/component.h"

namespace ludo {

class FPS_GuiText : public eng::Component {
public:
    float updatePeriod = 1;
    float nextUpdate = 0;
    float frames = 0;
    float fps = 0;

    void configure(const eng::Params& values) override;
    void update() override;
};

}  // namespace ludo

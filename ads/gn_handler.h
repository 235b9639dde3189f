#pragma once
// `GN-Handler`: for an ad integration that covers the game with its own
// screen. By name: `beforeAd` raises the shell's `showExternalGUI` (the main
// menu and the match's GUI step aside), `afterAd` clears it. Nothing in the
// game calls it.
#include "engine/core/component.h"

namespace ludo {

class GN_Handler : public eng::Component {
public:
    void awake() override;
    void beforeAd();
    void afterAd();
};

}  // namespace ludo

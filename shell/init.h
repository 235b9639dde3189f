#pragma once
// The shell component `_init` on the scene object "_init": start-up, GUI
// scale and skin, settings, menus, popups. Its class-wide fields are in
// init_state.h and are shared by every component that includes this header.
#include "engine/core/component.h"
#include "shell/init_state.h"

namespace ludo {

class _init : public eng::Component, public InitState {
public:
    void awake() override;
    void start() override;
    void update() override;
    void onGUI() override;
    void onApplicationQuit() override;

    // Registers the class-wide fields with the driver's state object.
    static void registerState();
};

}  // namespace ludo

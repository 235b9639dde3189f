#pragma once
// The window's keys and memory, as an engine frame system (in a window and,
// on the simulated window, headless):
//   - F11 turns fullscreen on and off (whatever has the keyboard; an ad card
//     does not hold it back, it is the window's key, not the game's);
//   - with a data folder given (in a window), the window as the player leaves
//     it is stored there (window_store.h): the normal window's size whenever
//     it settles (after kSettleFrames frames without change, so dragging an
//     edge writes once), fullscreen and maximised as they change, and once
//     more at quit.
#include <string>

#include "engine/core/application.h"
#include "engine/desktop/window_store.h"

namespace eng {

class WindowKeeper : public EngineSystem {
public:
    static constexpr int kSettleFrames = 20;

    // `dataDir` empty: nothing is stored.
    WindowKeeper(Backend* backend, std::string dataDir);

    void afterUpdate() override;
    void shutdown() override;

    // What would be stored now.
    const StoredWindow& current() const { return current_; }

private:
    void observe();
    void store();

    Backend* backend_;
    std::string dataDir_;
    StoredWindow current_;
    StoredWindow saved_;
    int unchangedFrames_ = 0;
};

}  // namespace eng

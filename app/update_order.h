#pragma once
// The order in which the game's per-frame steps update within a frame,
// stated here rather than left to where the scene data puts their objects:
//   1. the shell (_init): screen metrics, the one screen switch of the frame
//   2. the network poll (RoomClient), then the online turn controller, which
//      acts on what the poll brought in this same frame
//   3. the match (LudoGameLogic), which sees the shell's and the peer's news
//   4. the die (diceControl), which rolls what the match asked for
// Every other component keeps the order of the scene data. The scene tests
// check that reordering assets/scenes/main.json leaves this order alone.
#include <string>
#include <vector>

namespace ludo {

// Component type names, first to update first.
const std::vector<std::string>& updateOrder();
// Gives the engine this order (before the scene loads).
void applyUpdateOrder();

}  // namespace ludo

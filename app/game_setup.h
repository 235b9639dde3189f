#pragma once
// The game on top of a started engine run: registers every component type
// of the game, the class-wide state's fresh-run resets and driver fields,
// and loads the main scene from assets/scenes/main.json.

namespace ludo {

// Registers the game's component types with the engine (idempotent).
void registerGameComponents();
// registerGameComponents(), then loads the main scene. False (with a log
// line) when the scene cannot be loaded.
bool setUpGame();
// As setUpGame, with another scene file (tests load small scenes).
bool setUpGame(const char* scenePath);

}  // namespace ludo

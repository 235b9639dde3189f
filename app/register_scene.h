#pragma once
// The main scene's own component types (board, chip, die and marker models,
// the camera helpers), made known to the scene loader by type name.

namespace ludo {

// Registers "BoardModel", "ChipModel", "DieModel", "MarkerModel",
// "BoardCameraFit" and "DiceCloseUp" (idempotent).
void registerSceneComponents();

}  // namespace ludo

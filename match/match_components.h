#pragma once
// Registration of the match engine with the engine (app/register_match.cpp):
// the component types "LudoGameLogic", "BrikkeLogic", "diceControl",
// "BoardControl" and "BoardChooser"; the fresh-run reset of their
// class-wide state; the driver's state fields of the match, the die and (for
// now) the shell; and the driver command `die N [N ...]`.

namespace ludo {

// Idempotent.
void registerMatchComponents();
// Every class-wide value of the match components back to its initial value.
void resetMatchState();

}  // namespace ludo

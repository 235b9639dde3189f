#pragma once
// Registration of the shell and the audio controllers with the engine
// (app/register_shell.cpp): the component types "_init", "NoctaGUI",
// "AudioController" and "MusicController", the store links and sharing
// ("GameFunctions", "Social"), the star rating screen ("StarRating") and the
// small components ("fontcolor", "FPS_GuiText", "KeepMe", "GuiController",
// "zoom"); the fresh-run reset of their
// class-wide state; the shell's driver state fields; the driver's `sounds`
// (sound numbers played) and `music` (the music controller's source); and
// the match screen drawn in LudoGameLogic's GUI pass.

namespace ludo {

// Safe to call again (the driver fields and hooks are set each time).
void registerShellComponents();
// Every class-wide value of the shell and audio components back to its start.
void resetShellState();

}  // namespace ludo

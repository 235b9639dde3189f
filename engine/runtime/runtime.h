#pragma once
// Starts an application run from the command-line options and runs it:
// ignores SIGXFSZ (a write past a file-size limit fails like one on a full
// disk instead of ending the game), picks the backend (headless or a window), opens the preferences store in
// the data folder, loads the texts, seeds the random source, registers the
// engine's systems (physics, GUI, audio, tweens, web, rendering) and the
// driver's hooks, then runs the frame loop, with or without the driver.
//
// The game registers its component types and loads its scene between
// start() and run().
#include <string>

#include "engine/runtime/options.h"

namespace eng {

namespace Runtime {
// Returns false (after printing one line on standard error) when the run
// cannot start, for example when no window can be opened.
bool start(const Options& options);
// Runs until the application quits; returns the process exit status.
int run();
// Tears everything down (also used between runs in tests).
void stop();
const Options& options();
}  // namespace Runtime

}  // namespace eng

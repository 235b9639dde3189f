#pragma once
// Wiring of the engine's modules into one application run: which backend,
// which frame systems, and the driver's hooks into the GUI, audio,
// preferences and cameras.
#include <memory>
#include <string>

#include "engine/core/application.h"
#include "engine/runtime/options.h"

namespace eng {
namespace Systems {
// Headless or desktop, as the options ask; null with `error` set when no
// window can be opened.
std::unique_ptr<Backend> makeBackend(const Options& options, std::string& error);
// Registers every frame system and the driver's hooks.
void startAll(const Options& options, Backend* backend);
void stopAll();
}  // namespace Systems
}  // namespace eng

#pragma once
// Internal to the driver module: its numeric arguments, parsed strictly. A
// number that does not fit is refused, never wrapped round or cut down, so
// `set brikkePos.4294967296 7` can never write element 0.
// Private: only the engine's own targets define LUDO_ENGINE_INTERNAL.
#ifndef LUDO_ENGINE_INTERNAL
#error "engine/driver/arguments.h is private to the engine's driver module"
#endif
#include <string_view>

#include <nlohmann/json.hpp>

namespace eng::driver_args {

// A whole number written plainly: an optional '-' and decimal digits only (no
// '+', point, exponent or spaces), within [min, max].
bool parseInteger(std::string_view text, long long min, long long max, long long& out);

// A JSON number that an int, or a finite float, can hold exactly enough:
// whole numbers only for int; for float any finite value within the float's
// range (1e39 is refused rather than turned into infinity).
bool fitsInt(const nlohmann::ordered_json& v);
bool fitsFloat(const nlohmann::ordered_json& v);

// Bounds of the commands that run frames: one command answers within an hour
// of the game's real time, or within that many frames at 60 frames a second.
constexpr double kMaxRunSeconds = 3600;
constexpr long long kMaxFrames = 216000;

}  // namespace eng::driver_args

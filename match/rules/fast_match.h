#pragma once
// Whole matches on the packed board (fast_board.h): the same matches as
// simulateMatch's turn-cycle loop, throw for throw, from the same random
// stream, with the same result and hash. simulateMatch plays here whenever
// nobody observes the throws.
#include "match/rules/simulate.h"

namespace ludo {

SimulationResult simulatePackedMatch(const SimulationConfig& config);

}  // namespace ludo

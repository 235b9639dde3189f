/*
 * Works out moves outside the precomputed table, using the table's own rule.
 */
#include "match/rules/board_index.h"

namespace ludo::detail {

MoveEntry oddMoveEntry(int colour, int position, int value) { return moveEntryFor(colour, position, value); }

}  // namespace ludo::detail

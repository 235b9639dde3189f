#pragma once
// Builds a board for a test: every chip in the yard except the ones named.
#include <initializer_list>
#include <utility>

#include "match/rules/board.h"

namespace ludo::test {

struct At {
    int colour;
    int k;
    int position;
};

inline Positions board(std::initializer_list<At> chips) {
    Positions pos{};
    for (const At& a : chips) pos[chipIndex(a.colour, a.k)] = a.position;
    return pos;
}

}  // namespace ludo::test

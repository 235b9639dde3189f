/*
 * Plays a whole match from a seed and returns its counts, ranking and hash. Without an observer
 * the match goes straight to the packed kernel; with one, this loop throws, shows the state,
 * chooses, applies the move and passes the turn until gameOver or maxThrows. One Random supplies
 * the starting colour, the throws and the random choices, so adding, dropping or reordering a draw
 * changes everything after it for the same seed.
 */
#include "match/rules/simulate.h"

#include "match/rules/board_index.h"
#include "match/rules/computer.h"
#include "match/rules/fast_match.h"
#include "match/rules/random.h"
#include "match/rules/rules.h"

namespace ludo {
namespace {

std::uint64_t hashPositions(std::uint64_t hash, const Positions& brikkePos) {
    for (int p : brikkePos) hash = fnv1a(hash, static_cast<std::uint8_t>(p));
    return hash;
}

// Chip k of a colour chosen uniformly among the movable ones.
ComputerChoice randomChoice(const ThrowMoves& moves, int colour, Random& rng) {
    ComputerChoice choice;
    unsigned movable = moves.movable;
    int n = __builtin_popcount(movable);
    // Each pass clears the lowest set bit, so skip steps over that many movable chips. From 1101 a
    // skip of 2 leaves 1000 and k becomes 3. The mask must not be empty, as __builtin_ctz(0) is
    // undefined; the caller tests moves.movable first.
    for (int skip = rng.below(n); skip > 0; --skip) movable &= movable - 1;
    int k = __builtin_ctz(movable);
    choice.brikkeSelected = chipIndex(colour, k);
    choice.takeChip = moves.victim(k);
    return choice;
}

}  // namespace

SimulationResult simulateMatch(const SimulationConfig& config, const ThrowObserver& onThrow) {
    // Unobserved matches need no MatchState: the packed kernel plays them.
    if (!onThrow) return simulatePackedMatch(config);
    SimulationResult result;
    Random rng(config.seed);
    MatchState s;
    s.GCPlayerStatus = seatsAgainstComputer(config.players, config.anchorColour);
    for (int status : s.GCPlayerStatus)
        if (status == kPlaying) ++s.players;
    // The drawn colour may not be seated, in which case the first playing colour after it starts.
    s.playerTurn = firstPlayingColour(s.GCPlayerStatus, rng.below(kColours));
    BoardIndex index(s.brikkePos);
    const bool hashPositionsAfterMoves = config.hash == SimulationConfig::Hash::Positions;

    std::uint64_t hash = kFnvOffset;
    const CanMove none{kCannotMove, kCannotMove, kCannotMove, kCannotMove};
    while (!s.gameOver && result.throws < config.maxThrows) {
        int value = rng.die();
        ++result.throws;
        // Kept because nextPlayer may change playerTurn, and the turn count below compares the
        // two.
        int before = s.playerTurn;
        ThrowMoves moves = throwMoves(s.brikkePos, index, before, value);
        if (onThrow) {
            canMoveChips(s, index, value);
            onThrow(s, value);
            s.canMove = none;
        }
        if (moves.movable) {
            ComputerChoice choice = config.randomPolicy
                                        ? randomChoice(moves, before, rng)
                                        : chooseComputerMove(moves, before, value, config.AIDifficulty[before]);
            s.brikkeSelected = choice.brikkeSelected;
            s.takeChip = choice.takeChip;
            AppliedMove move = applyMove(s, index, value);
            if (move.applied) {
                ++result.moves;
                if (move.captured != kNoChip) ++result.captures;
                if (hashPositionsAfterMoves) {
                    hash = hashPositions(hash, s.brikkePos);
                } else {
                    // Chip indices stay below 16, so the chip fills the low 4 bits. Chip 5 moving
                    // to 20 and capturing chip 9 gives 5 + 320 + 9216 = 9541.
                    auto word = static_cast<std::uint32_t>(move.chip | move.to << 4 | move.captured << 10);
                    hash = fnv1aWord(hash, word);
                }
            }
        }
        // Runs after a throw that moved nothing too, since that is where tries are counted and the
        // turn passes.
        TurnPass pass = nextPlayer(s, index, value);
        if (pass.finisher.finished()) result.ranking.push_back(pass.finisher.colour);
        if (s.playerTurn != before) ++result.turns;
    }

    // On gameOver the colour still playing is added as last. A match stopped by maxThrows ranks
    // only the colours that finished.
    result.finished = s.gameOver;
    if (s.gameOver)
        for (int c = 0; c < kColours; ++c)
            if (s.GCPlayerStatus[c] == kPlaying) result.ranking.push_back(c);
    for (int c : result.ranking) hash = fnv1a(hash, static_cast<std::uint8_t>(c));
    result.hash = hash;
    return result;
}

}  // namespace ludo

/*
 * Plays one match on a single MatchState. Each pass of the loop draws a value, lets the rules fill
 * canMove, applies the computer's choice if there is one, and ends in nextPlayer, which detects
 * finishers and the end of the match. Start colour and dice share one seeded generator, so an
 * added or reordered draw changes the match.
 */
#include "match/rules/simulate.h"

#include "match/rules/computer.h"
#include "match/rules/random.h"
#include "match/rules/rules.h"

namespace ludo {
namespace {

// Positions run from 0 to 45, so one byte holds each; the index order affects the hash.
std::uint64_t hashPositions(std::uint64_t hash, const Positions& brikkePos) {
    for (int p : brikkePos) hash = fnv1a(hash, static_cast<std::uint8_t>(p));
    return hash;
}

}  // namespace

SimulationResult simulateMatch(const SimulationConfig& config, const ThrowObserver& onThrow) {
    SimulationResult result;
    Random rng(config.seed);
    MatchState s;
    s.GCPlayerStatus = seatsAgainstComputer(config.players, config.anchorColour);
    for (int status : s.GCPlayerStatus)
        if (status == kPlaying) ++s.players;
    // The draw may hit an empty seat and is then moved on: with colours 2 and 3 seated, a draw of
    // 0, 1 or 2 starts colour 2.
    s.playerTurn = firstPlayingColour(s.GCPlayerStatus, rng.below(kColours));

    std::uint64_t hash = kFnvOffset;
    const CanMove none{kCannotMove, kCannotMove, kCannotMove, kCannotMove};
    while (!s.gameOver && result.throws < config.maxThrows) {
        int value = rng.die();
        ++result.throws;
        bool any = canMoveChips(s, value);
        if (onThrow) onThrow(s, value);
        int before = s.playerTurn;
        if (any) {
            ComputerChoice choice = chooseComputerMove(s.brikkePos, s.canMove, s.playerTurn,
                                                       value, config.AIDifficulty[s.playerTurn]);
            s.canMove = none;
            if (choice.hasMove()) {
                s.brikkeSelected = choice.brikkeSelected;
                s.takeChip = choice.takeChip;
                AppliedMove move = applyMove(s, value);
                if (move.applied) {
                    ++result.moves;
                    if (move.captured != kNoChip) ++result.captures;
                    hash = hashPositions(hash, s.brikkePos);
                }
            }
        }
        TurnPass pass = nextPlayer(s, value);
        if (pass.finisher.finished()) result.ranking.push_back(pass.finisher.colour);
        // A six or another try keeps the colour, so neither counts as a turn.
        if (s.playerTurn != before) ++result.turns;
    }

    result.finished = s.gameOver;
    // After a stop by maxThrows the ranking holds finishers only.
    if (s.gameOver)
        for (int c = 0; c < kColours; ++c)
            if (s.GCPlayerStatus[c] == kPlaying) result.ranking.push_back(c);
    for (int c : result.ranking) hash = fnv1a(hash, static_cast<std::uint8_t>(c));
    result.hash = hash;
    return result;
}

}  // namespace ludo

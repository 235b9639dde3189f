#include "match/rules/fast_match.h"

#include "match/rules/fast_board.h"
#include "match/rules/random.h"
#include "match/rules/rules.h"

namespace ludo {
namespace {

// k of the n-th (0-based) set bit of a 4-bit mask.
constexpr std::array<std::array<std::uint8_t, 4>, 16> makeNthBit() {
    std::array<std::array<std::uint8_t, 4>, 16> t{};
    for (unsigned m = 0; m < 16; ++m) {
        int n = 0;
        for (int k = 0; k < 4; ++k)
            if ((m >> k) & 1u) t[m][static_cast<std::size_t>(n++)] = static_cast<std::uint8_t>(k);
    }
    return t;
}
constexpr auto kNthBit = makeNthBit();
constexpr std::array<std::uint8_t, 16> kBits = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};

// kMixed: seats of different levels, each read per throw; otherwise every
// seat plays that level, a constant of the loop.
constexpr int kMixed = 0;

// One match. One loop per policy, hash and uniform level, so that none of
// them is a test in every throw. What each throw reads and writes lives in
// locals, which the compiler keeps in registers.
template <bool randomPolicy, bool hashPositions, int uniformLevel = kMixed>
SimulationResult playPacked(const SimulationConfig& config) {
    Random rng(config.seed);
    std::array<int, kColours> status = seatsAgainstComputer(config.players, config.anchorColour);
    int players = 0;
    for (int st : status)
        if (st == kPlaying) ++players;
    int turn = firstPlayingColour(status, rng.below(kColours));
    std::array<fast::Level, kColours> levels;
    for (int c = 0; c < kColours; ++c) levels[c] = fast::Level::of(config.AIDifficulty[c]);
    std::array<int, kColours> next;
    for (int c = 0; c < kColours; ++c) next[c] = nextPlayingColour(status, c);

    fast::Board b;
    std::uint64_t track = b.track;
    unsigned onStart = b.onStart;
    int playerThrows = 0, playersCompleted = 0;
    bool gameOver = false;
    std::uint64_t hash = kFnvOffset;
    int throws = 0, moves = 0, captures = 0, turns = 0;
    const int maxThrows = config.maxThrows;
    Ranking ranking;
    // The computer's matches draw nothing but throws, so each throw is drawn
    // one ahead: its draw (PCG32, the refusal test and the remainder by 6,
    // about a dozen cycles one after another) is then done while the
    // throw before it is played, not at the head of the throw that needs
    // it. The stream and every result stay the same; the one draw left over
    // at the end is never read. The random policy draws its chips between
    // the throws, so its throws are drawn in turn.
    int ahead = randomPolicy ? 0 : rng.die();
    while (throws < maxThrows) {
        int value;
        if constexpr (randomPolicy) {
            value = rng.die();
        } else {
            value = ahead;
            ahead = rng.die();
        }
        ++throws;
        int c = turn;
        fast::Reach reach = fast::reachOf(b, track, onStart, c, value);
        if (reach.movable || reach.leavesYard) {
            fast::Decision d;
            if constexpr (randomPolicy) {
                fast::ChipMoves chips = fast::chipMovesOf(b, reach, c, value);
                d.k = kNthBit[chips.movable][static_cast<std::size_t>(rng.belowFour(kBits[chips.movable]))];
                d.from = b.pos[static_cast<std::size_t>(chipIndex(c, d.k))];
                d.to = chips.target[d.k];
                d.captures = (chips.captures >> d.k) & 1u;
            } else if constexpr (uniformLevel == kMixed) {
                d = fast::decide(b, reach, c, value, levels[c]);
            } else {
                constexpr fast::Level level = fast::Level::of(uniformLevel);
                d = fast::decide(b, reach, c, value, level);
            }
            fast::Moved m = fast::applyOf(b, track, onStart, c, d.k, d.from, d.to, d.captures);
            ++moves;
            if (__builtin_expect(m.to == kGoal, 0)) playerThrows = 2;
            captures += d.captures;
            if constexpr (hashPositions) {
                for (auto p : b.pos) hash = fnv1a(hash, static_cast<std::uint8_t>(p));
            } else {
                hash = fnv1aWord(hash, static_cast<std::uint32_t>(m.chip | m.to << 4 | m.captured << 10));
            }
        }
        // nextPlayer: the winner check, the three tries, a six, the pass.
        if (b.allInGoal(c) && status[c] != kFinished) [[unlikely]] {
            status[c] = kFinished;
            ++playersCompleted;
            ranking.push_back(c);
            for (int o = 0; o < kColours; ++o) next[o] = nextPlayingColour(status, o);
            if (playersCompleted + 1 >= players) {
                gameOver = true;
                break;
            }
            // It is no longer playing: it passes the turn, six or not.
            turn = next[c];
            playerThrows = 0;
            turns += turn != c;
            continue;
        }
        // Every colour in turn here is still playing: only a playing colour
        // is ever handed the turn, and one that has just finished passed it
        // above.
        if (b.allInYardOrGoal(c) & (playerThrows <= 1)) {
            ++playerThrows;
            continue;
        }
        if (value != 6) turn = next[c];
        playerThrows = 0;
        turns += turn != c;
    }

    SimulationResult r;
    r.throws = throws;
    r.moves = moves;
    r.captures = captures;
    r.turns = turns;
    r.ranking = ranking;
    r.finished = gameOver;
    if (gameOver)
        for (int c = 0; c < kColours; ++c)
            if (status[c] == kPlaying) r.ranking.push_back(c);
    for (int c : r.ranking) hash = fnv1a(hash, static_cast<std::uint8_t>(c));
    r.hash = hash;
    return r;
}

}  // namespace

SimulationResult simulatePackedMatch(const SimulationConfig& config) {
    // The packed loop takes the colour in turn to be playing (only playing
    // colours are handed the turn). A match in which no colour plays (no
    // players, or an anchor that is no colour) breaks that: the turn-cycle
    // loop plays it, with the same result.
    bool anyPlaying = false;
    for (int st : seatsAgainstComputer(config.players, config.anchorColour)) anyPlaying = anyPlaying || st == kPlaying;
    if (!anyPlaying) return simulateMatch(config, [](const MatchState&, int) {});
    bool positions = config.hash == SimulationConfig::Hash::Positions;
    if (config.randomPolicy) return positions ? playPacked<true, true>(config) : playPacked<true, false>(config);
    if (positions) return playPacked<false, true>(config);
    // The benchmarks' and most tests' case, every seat at one level.
    int level = kMixed;
    for (int c = 0; c < kColours; ++c) {
        int l = (config.AIDifficulty[c] == kMedium || config.AIDifficulty[c] == kHard) ? config.AIDifficulty[c] : kEasy;
        level = c == 0 || l == level ? l : -1;
    }
    switch (level) {
        case kEasy: return playPacked<false, false, kEasy>(config);
        case kMedium: return playPacked<false, false, kMedium>(config);
        case kHard: return playPacked<false, false, kHard>(config);
        default: return playPacked<false, false>(config);
    }
}

}  // namespace ludo

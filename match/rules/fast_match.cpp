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

// One loop per policy and hash, so that neither is a test in every throw.
template <bool randomPolicy, bool hashPositions>
SimulationResult playPacked(const SimulationConfig& config) {
    SimulationResult result;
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
    int playerThrows = 0, playersCompleted = 0;
    bool gameOver = false;
    std::uint64_t hash = kFnvOffset;
    // Counters and settings in locals: the loop keeps them in registers.
    int throws = 0, moves = 0, captures = 0, turns = 0;
    const int maxThrows = config.maxThrows;
    Ranking ranking;
    while (!gameOver && throws < maxThrows) {
        int value = rng.die();
        ++throws;
        int c = turn;
        fast::Reach reach = fast::reachOf(b, c, value);
        if (reach.movable || reach.leavesYard) {
            fast::Decision d;
            if constexpr (randomPolicy) {
                fast::ChipMoves chips = fast::chipMovesOf(b, reach, c, value);
                d.k = kNthBit[chips.movable][static_cast<std::size_t>(rng.below(kBits[chips.movable]))];
                d.from = b.pos[static_cast<std::size_t>(chipIndex(c, d.k))];
                d.to = chips.target[d.k];
                d.captures = (chips.captures >> d.k) & 1u;
            } else {
                d = fast::decide(b, reach, c, value, levels[c]);
            }
            fast::Moved m = fast::applyOf(b, c, d.k, d.from, d.to, d.captures);
            ++moves;
            if (m.to == kGoal) playerThrows = 2;
            if (m.captured != kNoChip) ++captures;
            if constexpr (hashPositions) {
                for (std::uint8_t p : b.pos) hash = fnv1a(hash, p);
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
        }
        bool playing = status[c] == kPlaying;
        if (b.allInYardOrGoal(c) & (playerThrows <= 1) & playing) {
            ++playerThrows;
            continue;
        }
        if (value != 6 || !playing) turn = next[c];
        playerThrows = 0;
        turns += turn != c;
    }

    result.throws = throws;
    result.moves = moves;
    result.captures = captures;
    result.turns = turns;
    result.ranking = ranking;
    result.finished = gameOver;
    if (gameOver)
        for (int c = 0; c < kColours; ++c)
            if (status[c] == kPlaying) result.ranking.push_back(c);
    for (int c : result.ranking) hash = fnv1a(hash, static_cast<std::uint8_t>(c));
    result.hash = hash;
    return result;
}

}  // namespace

SimulationResult simulatePackedMatch(const SimulationConfig& config) {
    bool positions = config.hash == SimulationConfig::Hash::Positions;
    if (config.randomPolicy)
        return positions ? playPacked<true, true>(config) : playPacked<true, false>(config);
    return positions ? playPacked<false, true>(config) : playPacked<false, false>(config);
}

}  // namespace ludo

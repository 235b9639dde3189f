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

// One match in play: the loop body is step(), one throw. One type per
// policy and hash, so that neither is a test in every throw.
// kMixed: seats of different levels, each read per throw; otherwise every
// seat plays that level, a constant of the loop.
constexpr int kMixed = 0;

template <bool randomPolicy, bool hashPositions, int uniformLevel>
class PackedRun {
public:
    explicit PackedRun(const SimulationConfig& config)
        : rng_(config.seed), maxThrows_(config.maxThrows) {
        status_ = seatsAgainstComputer(config.players, config.anchorColour);
        for (int st : status_)
            if (st == kPlaying) ++players_;
        turn_ = firstPlayingColour(status_, rng_.below(kColours));
        for (int c = 0; c < kColours; ++c) levels_[c] = fast::Level::of(config.AIDifficulty[c]);
        for (int c = 0; c < kColours; ++c) next_[c] = nextPlayingColour(status_, c);
    }

    bool live() const { return !gameOver_ && throws_ < maxThrows_; }

    // One throw and all that follows it (the turn cycle without frames).
    __attribute__((always_inline)) void step() {
        int value = rng_.die();
        ++throws_;
        int c = turn_;
        fast::Reach reach = fast::reachOf(b_, c, value);
        if (reach.movable || reach.leavesYard) {
            fast::Decision d;
            if constexpr (randomPolicy) {
                fast::ChipMoves chips = fast::chipMovesOf(b_, reach, c, value);
                d.k = kNthBit[chips.movable][static_cast<std::size_t>(rng_.below(kBits[chips.movable]))];
                d.from = b_.pos[static_cast<std::size_t>(chipIndex(c, d.k))];
                d.to = chips.target[d.k];
                d.captures = (chips.captures >> d.k) & 1u;
            } else {
                if constexpr (uniformLevel == kMixed) {
                    d = fast::decide(b_, reach, c, value, levels_[c]);
                } else {
                    constexpr fast::Level level = fast::Level::of(uniformLevel);
                    d = fast::decide(b_, reach, c, value, level);
                }
            }
            fast::Moved m = fast::applyOf(b_, c, d.k, d.from, d.to, d.captures);
            ++moves_;
            if (m.to == kGoal) playerThrows_ = 2;
            if (m.captured != kNoChip) ++captures_;
            if constexpr (hashPositions) {
                for (auto p : b_.pos) hash_ = fnv1a(hash_, static_cast<std::uint8_t>(p));
            } else {
                hash_ = fnv1aWord(hash_, static_cast<std::uint32_t>(m.chip | m.to << 4 | m.captured << 10));
            }
        }
        // nextPlayer: the winner check, the three tries, a six, the pass.
        if (b_.allInGoal(c) && status_[c] != kFinished) [[unlikely]] {
            status_[c] = kFinished;
            ++playersCompleted_;
            ranking_.push_back(c);
            for (int o = 0; o < kColours; ++o) next_[o] = nextPlayingColour(status_, o);
            if (playersCompleted_ + 1 >= players_) {
                gameOver_ = true;
                return;
            }
        }
        bool playing = status_[c] == kPlaying;
        if (b_.allInYardOrGoal(c) & (playerThrows_ <= 1) & playing) {
            ++playerThrows_;
            return;
        }
        if (value != 6 || !playing) turn_ = next_[c];
        playerThrows_ = 0;
        turns_ += turn_ != c;
    }

    SimulationResult result() const {
        SimulationResult r;
        r.throws = throws_;
        r.moves = moves_;
        r.captures = captures_;
        r.turns = turns_;
        r.ranking = ranking_;
        r.finished = gameOver_;
        if (gameOver_)
            for (int c = 0; c < kColours; ++c)
                if (status_[c] == kPlaying) r.ranking.push_back(c);
        std::uint64_t hash = hash_;
        for (int c : r.ranking) hash = fnv1a(hash, static_cast<std::uint8_t>(c));
        r.hash = hash;
        return r;
    }

private:
    fast::Board b_;
    Random rng_;
    int maxThrows_;
    std::array<int, kColours> status_{};
    int players_ = 0;
    int turn_ = 0;
    std::array<fast::Level, kColours> levels_{};
    std::array<int, kColours> next_{};
    int playerThrows_ = 0, playersCompleted_ = 0;
    bool gameOver_ = false;
    std::uint64_t hash_ = kFnvOffset;
    int throws_ = 0, moves_ = 0, captures_ = 0, turns_ = 0;
    Ranking ranking_;
};

template <bool randomPolicy, bool hashPositions, int uniformLevel = kMixed>
SimulationResult playPacked(const SimulationConfig& config) {
    PackedRun<randomPolicy, hashPositions, uniformLevel> run(config);
    while (run.live()) run.step();
    return run.result();
}

}  // namespace

SimulationResult simulatePackedMatch(const SimulationConfig& config) {
    bool positions = config.hash == SimulationConfig::Hash::Positions;
    if (config.randomPolicy)
        return positions ? playPacked<true, true>(config) : playPacked<true, false>(config);
    if (positions) return playPacked<false, true>(config);
    // The benchmarks' and most tests' case, every seat at one level.
    int level = kMixed;
    for (int c = 0; c < kColours; ++c) {
        int l = (config.AIDifficulty[c] == kMedium || config.AIDifficulty[c] == kHard)
                    ? config.AIDifficulty[c]
                    : kEasy;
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

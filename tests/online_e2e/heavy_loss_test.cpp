// Whole online matches through a relay that throws away a fifth and then
// three tenths of all calls: every match must end, with both boards alike.
//
// Each match has its own relay (its own loss seed) and its own two games;
// a few run side by side. LUDO_LOSS_MATCHES sets how many matches per loss
// rate: twenty by default (the sanitizer run of the suite plays two).
// LUDO_LOSS_PARALLEL sets how many run side by side (2).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/online_e2e/online_rig.h"
#include "tests/support/relay_process.h"

using namespace ludotest;

namespace {

int envCount(const char* name, int fallback) {
    const char* v = std::getenv(name);
    int n = v ? std::atoi(v) : 0;
    return n > 0 ? n : fallback;
}

struct Outcome {
    unsigned seed = 0;
    std::string failure;  // "" when the match ended with both boards alike
    int moves = 0;
    long long dropped = 0;
};

Outcome playOne(const std::string& rate, unsigned seed) {
    Outcome o;
    o.seed = seed;
    RelayProcess relay({"--drop-rate", rate, "--seed", std::to_string(seed)});
    if (!relay.running()) {
        o.failure = "no relay";
        return o;
    }
    OnlineRig pair(relay.address(), 1000 + seed * 2);
    auto started = pair.startMatch(static_cast<int>(seed % 2));
    if (!started) {
        o.failure = started.message();
        return o;
    }
    auto ended = pair.playToTheEnd();
    if (!ended) o.failure = std::string(ended.message()) + "\n relay: " + relay.stats();
    o.moves = pair.moves();
    o.dropped = relay.counter("dropped");
    return o;
}

void playMany(const std::string& rate, unsigned firstSeed) {
    const int matches = envCount("LUDO_LOSS_MATCHES", 20);
    // LUDO_LOSS_SEED replays one match of a soak run by its seed.
    if (int only = envCount("LUDO_LOSS_SEED", 0); only > 0) {
        Outcome o = playOne(rate, static_cast<unsigned>(only));
        EXPECT_EQ(o.failure, "") << "loss " << rate << ", seed " << only;
        return;
    }
    const int sideBySide = envCount("LUDO_LOSS_PARALLEL", 2);
    std::vector<Outcome> outcomes(static_cast<size_t>(matches));
    std::atomic<int> next{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < std::min(sideBySide, matches); ++w)
        workers.emplace_back([&] {
            for (int i; (i = next++) < matches;)
                outcomes[static_cast<size_t>(i)] = playOne(rate, firstSeed + static_cast<unsigned>(i));
        });
    for (auto& t : workers) t.join();
    int finished = 0;
    for (const Outcome& o : outcomes) {
        EXPECT_EQ(o.failure, "") << "loss " << rate << ", seed " << o.seed;
        EXPECT_GT(o.dropped, 0) << "seed " << o.seed << ": the relay should have thrown calls away";
        finished += o.failure.empty();
    }
    EXPECT_EQ(finished, matches) << "matches at loss " << rate << " finished with both boards alike";
}

}  // namespace

TEST(HeavyLoss, EveryMatchAtTwentyPercentEndsWithBothBoardsAlike) { playMany("0.2", 100); }

TEST(HeavyLoss, EveryMatchAtThirtyPercentEndsWithBothBoardsAlike) { playMany("0.3", 200); }

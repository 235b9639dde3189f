// The client's pacing: what the server's pace allows goes at once, the rest
// waits in order and leaves as the budget refills, on the clock it is given.
#include <gtest/gtest.h>

#include "engine/net/relay_pacer.h"

using eng::RelayPacer;
namespace wire = eng::wire;
using namespace std::chrono_literals;

namespace {

struct Wire {
    std::vector<RelayPacer::Bytes> sent;
    std::vector<wire::Delivery> deliveries;  // of each message in `sent`
    bool up = true;
    RelayPacer::Send send() {
        return [this](const RelayPacer::Bytes& b, wire::Delivery d) {
            if (up) {
                sent.push_back(b);
                deliveries.push_back(d);
            }
            return up;
        };
    }
};

RelayPacer::Bytes msg(std::uint8_t n) { return {n}; }

}  // namespace

TEST(RelayPacer, WithoutAPaceEverythingGoesAtOnce) {
    RelayPacer p;
    Wire w;
    auto t = RelayPacer::Clock::now();
    for (std::uint8_t i = 0; i < 200; ++i) ASSERT_TRUE(p.push(msg(i), t, w.send()));
    EXPECT_EQ(w.sent.size(), 200u);
    EXPECT_EQ(p.waiting(), 0u);
}

TEST(RelayPacer, ABurstGoesAtOnceAndTheRestLeavesInOrderAsTheBudgetRefills) {
    RelayPacer p;
    Wire w;
    auto t = RelayPacer::Clock::now();
    p.setPace({100, 20}, t);  // this client: 80 a second, bursts of 10
    for (std::uint8_t i = 0; i < 50; ++i) ASSERT_TRUE(p.push(msg(i), t, w.send()));
    EXPECT_EQ(w.sent.size(), 10u);
    EXPECT_EQ(p.waiting(), 40u);

    struct Step {
        std::chrono::milliseconds at;
        std::size_t sent;  // in all, by then
    };
    // 80 a second is one every 12.5 ms; a pause refills at most the burst.
    for (Step s :
         {Step{100ms, 18}, Step{100ms, 18}, Step{200ms, 26}, Step{2000ms, 36}, Step{3000ms, 46}, Step{4000ms, 50}}) {
        p.drain(t + s.at, w.send());
        EXPECT_EQ(w.sent.size(), s.sent) << "at " << s.at.count() << " ms";
    }
    ASSERT_EQ(w.sent.size(), 50u);
    for (std::uint8_t i = 0; i < 50; ++i) ASSERT_EQ(w.sent[i], msg(i)) << "order kept";
}

TEST(RelayPacer, ACopyOfAWaitingMessageIsNotQueuedAgain) {
    RelayPacer p;
    Wire w;
    auto t = RelayPacer::Clock::now();
    p.setPace({10, 2}, t);                                                   // bursts of one
    p.push(msg(1), t, w.send());                                             // goes
    for (int repeat = 0; repeat < 5; ++repeat) p.push(msg(2), t, w.send());  // waits once
    p.push(msg(3), t, w.send());
    p.push(msg(2), t, w.send());
    EXPECT_EQ(p.waiting(), 2u);
    p.drain(t + 10s, w.send());
    p.drain(t + 20s, w.send());
    EXPECT_EQ(w.sent, (std::vector<RelayPacer::Bytes>{msg(1), msg(2), msg(3)}));
    // Once it has left, the same bytes are a new message again.
    p.push(msg(2), t + 30s, w.send());
    EXPECT_EQ(w.sent.size(), 4u);
}

TEST(RelayPacer, AFullQueueRefusesAndALinkThatFailsKeepsWhatWaits) {
    RelayPacer p;
    Wire w;
    auto t = RelayPacer::Clock::now();
    p.setPace({1, 2}, t);
    ASSERT_TRUE(p.push({0xff, 0xff, 0xff}, t, w.send()));
    for (std::size_t i = 0; i < RelayPacer::kMaxWaiting; ++i)
        ASSERT_TRUE(p.push({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8)}, t, w.send()));
    EXPECT_FALSE(p.push({1, 2, 3}, t, w.send())) << "the queue is full";

    w.up = false;
    p.drain(t + 10s, w.send());
    p.flush(w.send());
    EXPECT_EQ(p.waiting(), RelayPacer::kMaxWaiting);
    p.reset();
    EXPECT_EQ(p.waiting(), 0u);
    w.up = true;
    EXPECT_TRUE(p.push({9}, t + 20s, w.send())) << "after a reset nothing limits";
}

TEST(RelayPacer, FlushSendsEverythingThatWaitsWhateverTheBudget) {
    RelayPacer p;
    Wire w;
    auto t = RelayPacer::Clock::now();
    p.setPace({10, 2}, t);
    for (std::uint8_t i = 0; i < 5; ++i) p.push(msg(i), t, w.send());
    ASSERT_EQ(w.sent.size(), 1u);
    p.flush(w.send());
    EXPECT_EQ(w.sent.size(), 5u);
    EXPECT_EQ(p.waiting(), 0u);
}

TEST(RelayPacer, AWaitingMessageLeavesTheWayItWasToTravel) {
    RelayPacer p;
    Wire w;
    auto t = RelayPacer::Clock::now();
    p.setPace({10, 2}, t);  // bursts of one
    constexpr auto confirmed = wire::Delivery::ConfirmedByGame;
    constexpr auto reliable = wire::Delivery::Reliable;
    p.push(msg(1), t, w.send(), confirmed);  // goes
    p.push(msg(2), t, w.send(), confirmed);
    p.push(msg(3), t, w.send(), reliable);
    // The same bytes to travel another way are another message.
    p.push(msg(2), t, w.send(), reliable);
    p.push(msg(2), t, w.send(), confirmed);
    EXPECT_EQ(p.waiting(), 3u);
    p.flush(w.send());
    EXPECT_EQ(w.sent, (std::vector<RelayPacer::Bytes>{msg(1), msg(2), msg(3), msg(2)}));
    EXPECT_EQ(w.deliveries, (std::vector<wire::Delivery>{confirmed, confirmed, reliable, reliable}));
}

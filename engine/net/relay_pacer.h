#pragma once
// Keeps a client's sending under the pace its relay server asked for
// (wire::Pace), on the real clock whatever clock the game runs on: a
// headless game stepping simulated time flat out, a device catching up after
// a stall or a player typing chat lines fast are slowed down, never dropped
// for flooding. Messages the budget does not allow yet wait in order.
//
// The budget is a token bucket at a margin below the server's own: the
// server counts a message when it gets round to it, so a server that was
// busy for a moment sees what arrived meanwhile as one burst.
//
// A message keeps the way it travels (wire::Delivery) while it waits.
//
// An exact copy of a message that still waits is not queued again: the
// command channel repeats a message (and its receipt) until it is answered,
// and a repeat of one that has not even left would only lengthen the queue
// that delays the answer.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "engine/net/relay_wire.h"

namespace eng {

class RelayPacer {
public:
    using Clock = std::chrono::steady_clock;
    using Bytes = std::vector<std::uint8_t>;
    // Sends one message now; false when the transport cannot take it.
    using Send = std::function<bool(const Bytes&, wire::Delivery)>;

    // Shares of the server's rate and burst that this client uses.
    static constexpr double kRateShare = 0.8;
    static constexpr double kBurstShare = 0.5;
    // Messages that may wait; beyond, push() refuses (a minute at the
    // smallest useful pace: a game that far behind has lost its link).
    static constexpr std::size_t kMaxWaiting = 4096;

    // Without a pace (perSecond 0) everything goes at once.
    void setPace(const wire::Pace& pace, Clock::time_point now);
    // Sends `bytes` now if the budget allows and nothing waits before it,
    // otherwise queues it (unless the same bytes wait already). False only
    // when the queue is full or the send failed.
    bool push(Bytes bytes, Clock::time_point now, const Send& send, wire::Delivery delivery = wire::Delivery::Reliable);
    // Sends what the budget allows of the queue, in order.
    void drain(Clock::time_point now, const Send& send);
    // Sends everything that waits, whatever the budget (the client is
    // leaving: its last words go rather than being thrown away).
    void flush(const Send& send);
    // Forgets the queue and the pace (the connection ended).
    void reset();

    std::size_t waiting() const { return queue_.size(); }
    double perSecond() const { return rate_; }
    double burst() const { return burst_; }

private:
    struct Waiting {
        Bytes bytes;
        wire::Delivery delivery;
        bool operator==(const Waiting&) const = default;
    };
    void refill(Clock::time_point now);

    double rate_ = 0;  // 0 = no limit
    double burst_ = 0;
    double tokens_ = 0;
    Clock::time_point refilled_{};
    std::deque<Waiting> queue_;
};

}  // namespace eng

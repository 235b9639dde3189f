/*
 * Meters outgoing messages with a token bucket: each message sent under a pace costs one token,
 * and tokens grow back with elapsed time up to the burst. push() and drain() both refill first,
 * and what finds no token waits in a queue that drain() empties oldest first.
 */
#include "engine/net/relay_pacer.h"

#include <algorithm>

namespace eng {

void RelayPacer::setPace(const wire::Pace& pace, Clock::time_point now) {
    rate_ = pace.perSecond * kRateShare;
    // tokens_ never rises above burst_, so a burst under one would block sending for good. A
    // server burst of 1 gives 0.5 and is raised to 1.
    burst_ = std::max(1.0, pace.burst * kBurstShare);
    tokens_ = burst_;
    refilled_ = now;
}

void RelayPacer::refill(Clock::time_point now) {
    double elapsed = std::chrono::duration<double>(now - refilled_).count();
    refilled_ = now;
    if (elapsed > 0) tokens_ = std::min(burst_, tokens_ + elapsed * rate_);
}

bool RelayPacer::push(Bytes bytes, Clock::time_point now, const Send& send, wire::Delivery delivery) {
    if (rate_ <= 0) return send(bytes, delivery);
    // Older messages get the tokens first, which keeps the order.
    drain(now, send);
    if (queue_.empty() && tokens_ >= 1.0) {
        if (!send(bytes, delivery)) return false;
        tokens_ -= 1.0;
        return true;
    }
    Waiting message{std::move(bytes), delivery};
    if (std::find(queue_.begin(), queue_.end(), message) != queue_.end()) return true;
    if (queue_.size() >= kMaxWaiting) return false;
    queue_.push_back(std::move(message));
    return true;
}

void RelayPacer::drain(Clock::time_point now, const Send& send) {
    if (rate_ <= 0) return;
    refill(now);
    while (!queue_.empty() && tokens_ >= 1.0) {
        if (!send(queue_.front().bytes, queue_.front().delivery))
            return;  // the link is down: keep them for nothing, reset() follows
        queue_.pop_front();
        tokens_ -= 1.0;
    }
}

void RelayPacer::flush(const Send& send) {
    while (!queue_.empty() && send(queue_.front().bytes, queue_.front().delivery)) queue_.pop_front();
}

void RelayPacer::reset() {
    queue_.clear();
    rate_ = burst_ = tokens_ = 0;
}

}  // namespace eng

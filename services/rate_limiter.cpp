/*
 * Gives each client address its own request budget: allow() finds or creates the client's bucket,
 * has refill() credit the time since the last visit, then spends one token or refuses, under one
 * mutex.
 */
#include "services/rate_limiter.h"

#include <algorithm>

namespace services {

void RateLimiter::refill(Bucket& b, Clock::time_point now) const {
    double seconds = std::chrono::duration<double>(now - b.last).count();
    // At 120 per minute, half a second adds one token; the cap stops an idle client from saving up
    // more than a minute's worth.
    if (seconds > 0) b.tokens = std::min<double>(perMinute_, b.tokens + seconds * perMinute_ / 60.0);
    b.last = now;
}

bool RateLimiter::allow(const std::string& client, Clock::time_point now) {
    if (perMinute_ == 0) return true;
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = buckets_.find(client);
    if (it == buckets_.end()) {
        if (buckets_.size() >= maxClients_) {
            for (auto b = buckets_.begin(); b != buckets_.end();) {
                refill(b->second, now);
                // A bucket that is full again equals a new one, so dropping it loses no state.
                b = b->second.tokens >= perMinute_ ? buckets_.erase(b) : std::next(b);
            }
            // Still full: every address is busy; the newcomer waits its turn.
            if (buckets_.size() >= maxClients_) return false;
        }
        it = buckets_.emplace(client, Bucket{static_cast<double>(perMinute_), now}).first;
    }
    Bucket& b = it->second;
    refill(b, now);
    if (b.tokens < 1) return false;
    b.tokens -= 1;
    return true;
}

std::size_t RateLimiter::clients() {
    std::lock_guard<std::mutex> lock(mutex_);
    return buckets_.size();
}

}  // namespace services

#pragma once
// Requests per client address: a token bucket per address that holds
// `perMinute` requests and refills at that rate. The table of addresses is
// bounded; when it is full, the buckets that are full again are dropped.
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace services {

class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;
    // perMinute 0: no limit.
    explicit RateLimiter(unsigned perMinute, std::size_t maxClients = 10000)
        : perMinute_(perMinute), maxClients_(maxClients) {}
    // Takes one request of `client` at `now`; false when over the limit.
    bool allow(const std::string& client, Clock::time_point now = Clock::now());
    std::size_t clients();

private:
    struct Bucket {
        double tokens = 0;
        Clock::time_point last;
    };
    void refill(Bucket& b, Clock::time_point now) const;
    unsigned perMinute_;
    std::size_t maxClients_;
    std::unordered_map<std::string, Bucket> buckets_;
    std::mutex mutex_;
};

}  // namespace services

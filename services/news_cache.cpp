#include "services/news_cache.h"

namespace services {
namespace {
std::int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

NewsCache::NewsCache(Store& store, std::chrono::milliseconds maxAge) : store_(store), maxAge_(maxAge) {}

std::shared_ptr<const NewsCache::Copy> NewsCache::current() {
    std::lock_guard<std::mutex> lock(copyMutex_);
    return copy_;
}

void NewsCache::refresh(bool mustWait) {
    std::unique_lock<std::mutex> lock(refreshMutex_, std::defer_lock);
    if (mustWait) lock.lock();
    else if (!lock.try_lock()) return;  // another thread is at it; the old copy serves meanwhile
    auto old = current();
    // Read the revision before the rows: a change in between shows as a
    // newer revision at the next check, never as a missed one.
    std::optional<std::int64_t> revision = store_.newsRevision();
    checkedAt_ = nowNs();
    if (!revision || (old && old->revision == *revision)) return;
    auto fresh = std::make_shared<Copy>();
    std::string error;
    if (!store_.listNews(fresh->news, error)) return;
    fresh->revision = *revision;
    std::lock_guard<std::mutex> copyLock(copyMutex_);
    copy_ = std::move(fresh);
}

NewsCache::Outcome NewsCache::choose(const std::string& gameId, int platform, long long launchCount, NewsMessage& out) {
    auto copy = current();
    if (!copy) {
        refresh(true);
        copy = current();
    } else if (store_.local()) {
        std::optional<std::int64_t> revision = store_.newsRevision();
        if (revision && *revision != copy->revision) {
            refresh(true);
            copy = current();
        }
    } else if (nowNs() - checkedAt_.load() >= std::chrono::nanoseconds(maxAge_).count()) {
        refresh(false);
        copy = current();
    }
    if (!copy) return Outcome::Unavailable;
    auto m = chooseNews(copy->news, gameId, platform, launchCount);
    if (!m) return Outcome::NoNews;
    out = std::move(*m);
    return Outcome::Found;
}

}  // namespace services

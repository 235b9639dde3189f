#pragma once
// The news table held in memory, so that a news request costs no database
// query. With a local store the copy is checked against the table's
// revision on every request (a change by an admin command is served at
// once); with a server it is checked only when it is `maxAge` old, so that
// several instances do not each ask the database for every request. While
// one thread reloads, the others go on serving the copy they have.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "services/store.h"

namespace services {

class NewsCache {
public:
    NewsCache(Store& store, std::chrono::milliseconds maxAge);

    enum class Outcome { Found, NoNews, Unavailable };
    // The message for this request; Unavailable when the table has never
    // been read (the database is down since the start).
    Outcome choose(const std::string& gameId, int platform, long long launchCount, NewsMessage& out);

private:
    struct Copy {
        std::int64_t revision = -1;
        std::vector<NewsMessage> news;
    };
    std::shared_ptr<const Copy> current();
    void refresh(bool mustWait);

    Store& store_;
    std::chrono::milliseconds maxAge_;
    std::shared_ptr<const Copy> copy_;
    std::mutex copyMutex_, refreshMutex_;
    std::atomic<std::int64_t> checkedAt_{0};  // steady-clock nanoseconds of the last check
};

}  // namespace services

#pragma once
// The store in a SQLite file (WAL journal). Two connections: one for the
// writes (ratings, admin commands) and one for the news reads of the
// server, so that a request for news never waits behind a write.
#include <mutex>

#include "services/store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace services {

class SqliteStore final : public Store {
public:
    static std::unique_ptr<Store> open(const std::string& path, std::string& error);
    ~SqliteStore() override;

    std::int64_t addNews(const NewsMessage& m, std::string& error) override;
    bool removeNews(std::int64_t id) override;
    bool listNews(std::vector<NewsMessage>& out, std::string& error) override;
    std::optional<std::int64_t> newsRevision() override;
    bool local() const override { return true; }
    bool addRating(int rating, const std::string& userId, const std::string& app, std::int64_t unixTime,
                   std::string& error) override;
    RatingSummary ratings() override;

private:
    SqliteStore() = default;
    sqlite3* writer_ = nullptr;
    sqlite3* reader_ = nullptr;
    sqlite3_stmt* insertRating_ = nullptr;  // prepared once: the busiest write
    sqlite3_stmt* revision_ = nullptr;      // prepared once: asked on every news request
    std::mutex writerMutex_, readerMutex_;
};

}  // namespace services

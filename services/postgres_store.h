#pragma once
// The store on a PostgreSQL server (through libpq), which several service
// instances share: a pool of connections, each request borrowing one for
// its statements; a connection found broken is reset before its next use.
#include <condition_variable>
#include <mutex>
#include <vector>

#include "services/store.h"

struct pg_conn;

namespace services {

class PostgresStore final : public Store {
public:
    // `address` is a libpq connection URI ("postgresql://user@host:port/db").
    static std::unique_ptr<Store> open(const std::string& address, unsigned poolSize, std::string& error);
    ~PostgresStore() override;

    std::int64_t addNews(const NewsMessage& m, std::string& error) override;
    bool removeNews(std::int64_t id) override;
    bool listNews(std::vector<NewsMessage>& out, std::string& error) override;
    std::optional<std::int64_t> newsRevision() override;
    bool local() const override { return false; }
    bool addRating(int rating, const std::string& userId, const std::string& app, std::int64_t unixTime,
                   std::string& error) override;
    RatingSummary ratings() override;

    class Lease;

private:
    PostgresStore() = default;
    pg_conn* borrow();
    void giveBack(pg_conn* conn);

    std::string address_;
    std::vector<pg_conn*> idle_;
    std::mutex mutex_;
    std::condition_variable returned_;
};

}  // namespace services

/*
 * Picks the database backend from the form of the address, and chooses the news message for a
 * request by one pass over a list already in memory.
 */
#include "services/store.h"

#include <tuple>

#include "services/postgres_store.h"
#include "services/sqlite_store.h"

namespace services {

bool isPostgresAddress(const std::string& where) {
    return where.rfind("postgresql://", 0) == 0 || where.rfind("postgres://", 0) == 0;
}

std::unique_ptr<Store> openStore(const std::string& where, unsigned poolSize, std::string& error) {
    if (isPostgresAddress(where)) return PostgresStore::open(where, poolSize, error);
    return SqliteStore::open(where, error);
}

std::optional<NewsMessage> chooseNews(const std::vector<NewsMessage>& news, const std::string& gameId, int platform,
                                      long long launchCount) {
    const NewsMessage* best = nullptr;
    // Tuples compare left to right: a message for this game on any platform beats one for every
    // game on this platform, whatever their launch ranges. The id settles ties.
    auto rank = [](const NewsMessage& m) {
        return std::make_tuple(!m.gameId.empty(), m.platform != -1, m.fromLaunch, m.id);
    };
    for (const NewsMessage& m : news) {
        // Both ends of the range count: 5 to 10 matches launches 5 and 10.
        bool matches = (m.gameId == gameId || m.gameId.empty()) && (m.platform == platform || m.platform == -1) &&
                       m.fromLaunch <= launchCount && (m.toLaunch == -1 || m.toLaunch >= launchCount);
        if (matches && (!best || rank(m) > rank(*best))) best = &m;
    }
    if (!best) return std::nullopt;
    return *best;
}

}  // namespace services

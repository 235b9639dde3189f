#pragma once
// The service's database (SQLite): the table of news messages and the
// ratings received. Every statement is prepared with bound parameters; one
// connection, guarded by a mutex, serves the server's worker threads.
//
// News: each message names the game id it is for ("" for every game), the
// platform code (-1 for every platform) and a range of launch counts
// (`toLaunch` -1: no upper end). A request gets the most specific message
// that matches: its own game before "every game", its own platform before
// "every platform", then the highest `fromLaunch`, then the newest. The
// answer is the message's text, followed by "|" and the link when the
// message has a link (an empty link still gives the "|").
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace services {

struct NewsMessage {
    std::int64_t id = 0;
    std::string gameId;      // "" = every game
    int platform = -1;       // -1 = every platform
    long long fromLaunch = 0;
    long long toLaunch = -1; // -1 = no upper end
    std::string text;
    std::optional<std::string> link;
    // The plain-text answer the game receives.
    std::string answer() const { return link ? text + "|" + *link : text; }
};

struct RatingSummary {
    long long perStar[6] = {0, 0, 0, 0, 0, 0};  // index 1..5
    std::vector<std::pair<std::string, long long>> perApp;
    long long total = 0;
};

class Store {
public:
    Store() = default;
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Opens (and creates when needed) the database file.
    bool open(const std::string& path, std::string& error);
    void close();

    // Adds a message; returns its id, or 0 with `error` set.
    std::int64_t addNews(const NewsMessage& m, std::string& error);
    bool removeNews(std::int64_t id);
    std::vector<NewsMessage> listNews();
    std::optional<NewsMessage> chooseNews(const std::string& gameId, int platform, long long launchCount);

    bool addRating(int rating, const std::string& userId, const std::string& app, std::int64_t unixTime,
                   std::string& error);
    RatingSummary ratings();

private:
    bool exec(const char* sql, std::string& error);
    sqlite3* db_ = nullptr;
    std::mutex mutex_;
};

}  // namespace services

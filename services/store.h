#pragma once
// The service's database: the table of news messages and the ratings
// received, on SQLite (a file, the default) or PostgreSQL (a server that
// several instances share). Both hold the same tables, brought up to date by
// the same numbered migrations when a store opens, and bind every value as a
// parameter.
//
// News: each message names the game id it is for ("" for every game), the
// platform code (-1 for every platform) and a range of launch counts
// (`toLaunch` -1: no upper end). A request gets the most specific message
// that matches: its own game before "every game", its own platform before
// "every platform", then the highest `fromLaunch`, then the newest. The
// answer is the message's text, followed by "|" and the link when the
// message has a link (an empty link still gives the "|").
//
// Texts are stored byte for byte as they came (a client's field need not
// be UTF-8).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace services {

struct NewsMessage {
    std::int64_t id = 0;
    std::string gameId;  // "" = every game
    int platform = -1;   // -1 = every platform
    long long fromLaunch = 0;
    long long toLaunch = -1;  // -1 = no upper end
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

// Every method may be called from any thread.
class Store {
public:
    virtual ~Store() = default;

    // Adds a message; returns its id, or 0 with `error` set.
    virtual std::int64_t addNews(const NewsMessage& m, std::string& error) = 0;
    virtual bool removeNews(std::int64_t id) = 0;
    // Every message by id; false with `error` when the table cannot be read.
    virtual bool listNews(std::vector<NewsMessage>& out, std::string& error) = 0;
    // A number that every change of the news table raises, whoever makes it.
    virtual std::optional<std::int64_t> newsRevision() = 0;
    // True when newsRevision() is cheap enough for every request (a local
    // file); a server's is asked only every few seconds.
    virtual bool local() const = 0;

    virtual bool addRating(int rating, const std::string& userId, const std::string& app, std::int64_t unixTime,
                           std::string& error) = 0;
    virtual RatingSummary ratings() = 0;
};

// "postgresql://..." or "postgres://..." opens PostgreSQL with a pool of
// `poolSize` connections; anything else is the path of a SQLite file
// (created when missing). The schema is migrated before it returns.
std::unique_ptr<Store> openStore(const std::string& where, unsigned poolSize, std::string& error);
bool isPostgresAddress(const std::string& where);

// The message of `news` that a request for this game, platform and launch
// count gets (the rule above); nullopt when none matches.
std::optional<NewsMessage> chooseNews(const std::vector<NewsMessage>& news, const std::string& gameId, int platform,
                                      long long launchCount);

}  // namespace services

/*
 * Answers the game's news and rating requests and logs them. The constructor gives HttpServer two
 * callbacks: one passes requests to handle(), the other writes the log line. handle() checks rate,
 * path and method in that order, answers news at once from the NewsCache, and returns a valid
 * rating as a job that writes to the store.
 */
#include "services/server.h"

#include <ctime>

#include "base/log.h"
#include "services/form.h"
#include "services/news_cache.h"
#include "services/rate_limiter.h"
#include "services/store.h"

namespace services {

void logLine(const std::string& text) {
    static const base::Logger accessLog(base::LineStart::UtcTime);
    accessLog.write(base::LogLevel::Info, text);
}

namespace {
// Keeps a log line on one line whatever a client put into its path.
std::string printable(const std::string& s, std::size_t max = 200) {
    std::string out;
    for (unsigned char c : s) {
        // The cut comes after `max` output bytes, so a 300-byte path is logged as 200 bytes and
        // "...".
        if (out.size() >= max) {
            out += "...";
            break;
        }
        out += (c < 0x20 || c == 0x7f) ? '?' : static_cast<char>(c);
    }
    return out;
}

Dispatch now(int status, std::string text) { return Dispatch{HttpAnswer{status, std::move(text)}, {}}; }
}  // namespace

Server::Server(ServerConfig config, Store& store)
    : config_(std::move(config)),
      store_(store),
      news_(std::make_unique<NewsCache>(store, config_.newsMaxAge)),
      limiter_(std::make_unique<RateLimiter>(config_.ratePerMinute)) {
    auto log = [](const std::string& client, const HttpRequest* req, int status, std::size_t bytes) {
        // Without a request to describe, "- -" fills the method and path columns, so a line keeps
        // its number of fields.
        logLine(printable(client) + " " + (req ? printable(req->method, 16) + " " + printable(req->path) : "- -") +
                " " + std::to_string(status) + " " + std::to_string(bytes));
    };
    // Made last because its handler uses news_ and limiter_; declared last too, so it is destroyed
    // before them.
    http_ = std::make_unique<HttpServer>(
        config_.http, [this](const HttpRequest& r, const std::string& client) { return handle(r, client); }, log);
}

// Defined here, where NewsCache and RateLimiter are complete types, as their unique_ptr members
// need for deletion.
Server::~Server() = default;

Dispatch Server::handle(const HttpRequest& req, const std::string& client) {
    // Comes first, so requests with a wrong path or method use up tokens too.
    if (!limiter_->allow(client)) return now(429, "too many requests");
    const bool isNews = req.path == config_.newsPath, isRating = req.path == config_.ratingPath;
    if (!isNews && !isRating) return now(404, "not found");
    if (isNews && req.method != "GET") return now(405, "use GET");
    if (isRating && req.method != "POST") return now(405, "use POST");
    std::string error;
    if (isNews) {
        auto q = parseNewsQuery(req.query, error);
        if (!q) return now(400, "bad request: " + error);
        NewsMessage m;
        switch (news_->choose(q->gameId, q->platform, q->launchCount, m)) {
            case NewsCache::Outcome::Found: return now(200, m.answer());
            case NewsCache::Outcome::NoNews: return now(200, "Error|No news today.");
            case NewsCache::Outcome::Unavailable: return now(503, "database unavailable");
        }
    }
    // A prefix test, so that a header with a parameter such as "; charset=UTF-8" passes.
    if (req.contentType.rfind("application/x-www-form-urlencoded", 0) != 0) return now(400, "expected a web form");
    auto form = parseRatingForm(req.body, error);
    if (!form) return now(400, "bad form: " + error);
    // The write may wait for the database: a worker does it.
    return Dispatch{
        std::nullopt, [this, form = *form] {
            std::string why;
            if (store_.addRating(form.rating, form.id, form.app, static_cast<std::int64_t>(std::time(nullptr)), why))
                return HttpAnswer{200, "ok"};
            logLine("database error: " + why);
            return HttpAnswer{500, "database error"};
        }};
}

}  // namespace services

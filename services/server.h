#pragma once
// The game's web service: news and ratings over HTTP (see http_server.h for
// how connections are served and bounded).
//
//   GET  <newsPath>?gid=..&v=&pf=..&l=..   the news answer for that game,
//                                          platform and launch count
//   POST <ratingPath> rating=..&id=..&app=..   stores the rating, answers "ok"
//
// Every other request gets a short plain-text error: 400 for a bad query or
// form or bytes that are no request, 404 for an unknown path, 405 for a
// wrong method, 408 for a request not sent in time, 411 for a body without
// a length, 413 for a body over the limit, 429 over the rate limit, 503 when
// the database cannot be read. One log line per answer on standard error
// (time, client, method, path, status, bytes); queries and bodies are not
// logged.
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "services/http_server.h"

namespace services {

class Store;
class NewsCache;
class RateLimiter;

struct ServerConfig {
    HttpServerConfig http;
    unsigned ratePerMinute = 120;  // requests per client address; 0: no limit
    // How long a served copy of the news table lives without a check, with
    // a database server (a file is checked on every request).
    std::chrono::milliseconds newsMaxAge{3000};
    std::string newsPath = "/vip/news.php";
    std::string ratingPath = "/vip/registerRating.php";
};

class Server {
public:
    Server(ServerConfig config, Store& store);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    bool bind(std::string& error) { return http_->bind(error); }
    int port() const { return http_->port(); }
    // Serves until stop(), which may come from any thread at any moment.
    void run() { http_->run(); }
    void stop() { http_->stop(); }

private:
    Dispatch handle(const HttpRequest& request, const std::string& client);
    ServerConfig config_;
    Store& store_;
    std::unique_ptr<NewsCache> news_;
    std::unique_ptr<RateLimiter> limiter_;
    std::unique_ptr<HttpServer> http_;
};

// Writes one log line on standard error, prefixed by the UTC time.
void logLine(const std::string& text);

}  // namespace services

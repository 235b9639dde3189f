#pragma once
// The game's web service: news and ratings over HTTP.
//
//   GET  <newsPath>?gid=..&v=&pf=..&l=..   the news answer for that game,
//                                          platform and launch count
//   POST <ratingPath> rating=..&id=..&app=..   stores the rating, answers "ok"
//
// Every other request gets a short plain-text error: 400 for a bad query or
// form, 404 for an unknown path, 405 for a wrong method, 413 for a body over
// the limit, 429 over the rate limit. One log line per request on standard
// error (time, client, method, path, status, bytes); queries and bodies are
// not logged.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace services {

class Store;

struct ServerConfig {
    std::string bindAddress = "127.0.0.1";
    int port = 8088;                   // 0: any free port
    std::size_t maxBody = 4096;        // bytes of a request body
    unsigned ratePerMinute = 120;      // requests per client address; 0: no limit
    std::string newsPath = "/vip/news.php";
    std::string ratingPath = "/vip/registerRating.php";
};

class Server {
public:
    Server(ServerConfig config, Store& store);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds the address; false with `error` when it cannot. port() is then
    // the bound port (also when the configuration asked for 0).
    bool bind(std::string& error);
    int port() const { return port_; }
    // Serves until stop() (from another thread).
    void run();
    void stop();

private:
    struct Impl;
    ServerConfig config_;
    Store& store_;
    std::unique_ptr<Impl> impl_;
    int port_ = 0;
};

// Writes one log line on standard error, prefixed by the UTC time.
void logLine(const std::string& text);

}  // namespace services

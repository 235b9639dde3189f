#pragma once
// The HTTP/1.1 front of ludo-services: a few event loops on epoll that park
// every connection while it waits for bytes, so that a slow or silent client
// costs only its own socket, never a thread.
//
// - Each request must arrive whole within `requestTimeoutMs` of its first
//   byte, however slowly it trickles; a kept-alive connection that sends
//   nothing for `idleTimeoutMs` is closed, and so is one whose answer the
//   client does not read for `writeTimeoutMs`.
// - One address holds at most `maxPerAddress` connections and the server at
//   most `maxConnections`; a connection beyond either is closed at once.
// - An answer leaves in one write on a socket with TCP_NODELAY, so a request
//   on a kept-alive connection never waits for the client's delayed ACK.
// - A head that asks "Expect: 100-continue" is told "100 Continue" once.
// - Accepted connections are shared out to the loops in turn.
// - The handler runs on the loop thread and must not block; what blocks (a
//   database write) it hands back as `later`, which the worker threads run.
// - stop() may come at any moment, before run() too: the server stops
//   accepting, closes what is idle or half-read, finishes the answers it has
//   begun (within `drainMs`) and run() returns.
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "services/http_request.h"

namespace services {

struct HttpAnswer {
    int status = 200;
    std::string body;
};

// What the handler makes of a request: an answer now, or work for a worker.
struct Dispatch {
    std::optional<HttpAnswer> now;
    std::function<HttpAnswer()> later;
};

using RequestHandler = std::function<Dispatch(const HttpRequest& request, const std::string& client)>;
// Called once per answer: `request` is null for bytes that were no request.
using AnswerLogger =
    std::function<void(const std::string& client, const HttpRequest* request, int status, std::size_t bodyBytes)>;

struct HttpServerConfig {
    std::string bindAddress = "127.0.0.1";
    int port = 8088;  // 0: any free port
    HttpLimits limits;
    unsigned loops = 2;    // event-loop threads
    unsigned workers = 4;  // threads for the handler's `later` work
    int requestTimeoutMs = 10000;
    int idleTimeoutMs = 5000;
    int writeTimeoutMs = 5000;
    int drainMs = 2000;
    unsigned maxPerAddress = 32;
    unsigned maxConnections = 10000;
};

class HttpServer {
public:
    HttpServer(HttpServerConfig config, RequestHandler handler, AnswerLogger logger);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds and listens; false with `error` when it cannot. port() is then
    // the bound port (also when the configuration asked for 0).
    bool bind(std::string& error);
    int port() const { return port_; }
    // Serves until stop(); returns at once when stop() came first.
    void run();
    void stop();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
    int port_ = 0;
};

}  // namespace services

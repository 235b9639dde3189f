#pragma once
// A client of raw TCP sockets for the tests of how ludo-services treats
// connections: from a chosen loopback address (127.0.0.x all reach the
// server, each counts as its own client), sending exactly the bytes given
// and reading answers with a deadline.
#include <string>

namespace servicetest {

class RawClient {
public:
    // Connects from `from` (e.g. "127.0.0.2") to 127.0.0.1:port; fd() < 0 when it could not.
    RawClient(int port, const std::string& from = "127.0.0.1");
    ~RawClient();
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;
    RawClient(RawClient&& o) noexcept : fd_(o.fd_), buffer_(std::move(o.buffer_)) { o.fd_ = -1; }

    int fd() const { return fd_; }
    bool send(const std::string& bytes);
    // One whole answer (head and Content-Length body); "" when none came
    // within `timeoutMs` or the connection ended first.
    std::string readAnswer(int timeoutMs = 5000);
    // True when the server closes the connection (EOF or reset) within `timeoutMs`.
    bool closedWithin(int timeoutMs);

private:
    int fd_ = -1;
    std::string buffer_;
};

// "GET <target> HTTP/1.1" with a Host header; `close` adds "Connection: close".
std::string getRequest(const std::string& target, bool close = false);
// The status code of an answer, 0 for none.
int statusOf(const std::string& answer);
// The body of an answer.
std::string bodyOf(const std::string& answer);

}  // namespace servicetest

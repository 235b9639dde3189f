/*
 * Serves loopback connections one at a time on a background thread: run() accepts, readRequest()
 * parses and serve() records and answers by path. The constructor binds and learns the port before
 * it starts the thread, so url() works as soon as the object exists. Tests read the recorded
 * requests through a copy taken under the mutex, while the list of hanging descriptors needs no
 * lock because the destructor touches it only after joining the thread.
 */
#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 (a free port) for the web request
// tests, running on its own thread. Routes:
//   GET  /news           200, body kNewsBody
//   POST /echo           200, body = the received request body
//   any  /missing        404, body "no such page"
//   any  /hang           reads the request and never answers
//   GET  /redirect       302 to /news
//   GET  /redirect-file  302 to file:///etc/passwd
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/loopback_port.h"

namespace web_test {

inline constexpr const char* kNewsBody = "Hello from the news|https://example.com/more";

struct SeenRequest {
    std::string method, path, head, body;
};

class TestHttpServer {
public:
    TestHttpServer() {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the kernel pick a free port; getsockname() below reads back which one it
        // chose.
        addr.sin_port = 0;
        // Requests are served one by one, so the backlog of 64 is what holds simultaneous
        // connections until their turn.
        if (bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listener_, 64) != 0)
            std::abort();
        socklen_t len = sizeof addr;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    ~TestHttpServer() {
        // The order matters: run() sees the flag after its current poll or request, and only after
        // the join can no thread still be using the descriptors closed below.
        stop_ = true;
        thread_.join();
        for (int fd : hanging_) close(fd);
        close(listener_);
    }

    int port() const { return port_; }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    std::vector<SeenRequest> seen() {
        std::lock_guard<std::mutex> lock(mutex_);
        return seen_;
    }

    // A port on which nothing listens (bound once, then released).
    static int closedPort() { return base::unusedLoopbackPort(); }

private:
    void run() {
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            // The 20 ms limit makes the loop look at stop_ regularly even when no client connects.
            if (poll(&p, 1, 20) <= 0) continue;
            int client = accept(listener_, nullptr, nullptr);
            if (client >= 0) serve(client);
        }
    }

    // Reads one request (head and Content-Length body); false on time-out.
    bool readRequest(int fd, SeenRequest& req) {
        std::string data;
        size_t headEnd = std::string::npos, need = 0;
        // Each empty poll costs 20 ms and idle is not reset by data, so about 2 seconds of silence
        // in total end the loop.
        for (int idle = 0; idle < 100 && !stop_;) {
            // The 4 is the blank-line terminator: a head of 50 bytes with a length of 8 is
            // complete at 62 bytes.
            if (headEnd != std::string::npos && data.size() >= headEnd + 4 + need) break;
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0) {
                ++idle;
                continue;
            }
            char buf[4096];
            ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n <= 0) return false;
            data.append(buf, static_cast<size_t>(n));
            // The whole buffer is searched because the terminator may be split between two recv()
            // calls.
            if (headEnd == std::string::npos && (headEnd = data.find("\r\n\r\n")) != std::string::npos) {
                std::string head = data.substr(0, headEnd);
                // Both spellings are 15 characters long, hence the offset below; without the
                // header need stays 0 and the body is empty.
                for (const char* name : {"Content-Length:", "content-length:"}) {
                    size_t at = head.find(name);
                    if (at != std::string::npos) need = std::stoul(head.substr(at + 15));
                }
            }
        }
        if (headEnd == std::string::npos) return false;
        req.head = data.substr(0, headEnd);
        req.body = data.substr(headEnd + 4, need);
        // For "GET /news HTTP/1.1" the spaces are at 3 and 9, so the path is the 5 characters from
        // 4.
        size_t sp1 = req.head.find(' '), sp2 = req.head.find(' ', sp1 + 1);
        req.method = req.head.substr(0, sp1);
        req.path = req.head.substr(sp1 + 1, sp2 - sp1 - 1);
        return true;
    }

    void serve(int fd) {
        SeenRequest req;
        if (!readRequest(fd, req)) {
            close(fd);
            return;
        }
        {
            // Recording comes before answering, so a test that has its response also finds the
            // request in seen().
            std::lock_guard<std::mutex> lock(mutex_);
            seen_.push_back(req);
        }
        if (req.path == "/hang") {
            hanging_.push_back(fd);  // kept open, never answered
            return;
        }
        std::string status = "200 OK", body, extra;
        if (req.path == "/news" && req.method == "GET") {
            body = kNewsBody;
        } else if (req.path == "/echo" && req.method == "POST") {
            body = req.body;
        } else if (req.path == "/redirect") {
            status = "302 Found";
            extra = "Location: /news\r\n";
        } else if (req.path == "/redirect-file") {
            status = "302 Found";
            extra = "Location: file:///etc/passwd\r\n";
        } else {
            status = "404 Not Found";
            body = "no such page";
        }
        std::string answer = "HTTP/1.1 " + status + "\r\nContent-Type: text/plain\r\n" + extra +
                             "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        // With MSG_NOSIGNAL a client that has already hung up causes an error return instead of a
        // SIGPIPE that would end the test process.
        send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
        close(fd);
    }

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::vector<int> hanging_;
    std::mutex mutex_;
    std::vector<SeenRequest> seen_;
};

}  // namespace web_test

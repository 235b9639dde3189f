/*
 * Speaks HTTP over a bare loopback socket, so that a test controls the exact bytes sent and sees
 * when the connection closes. Whatever is received gathers in buffer_, from which readAnswer()
 * cuts one whole answer at a time and keeps the rest for the next call. closedWithin() adds to the
 * same buffer, so an answer that arrives before the close can still be read.
 */
#include "tests/services/raw_client.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "base/loopback_client.h"

namespace servicetest {
namespace {
using Clock = std::chrono::steady_clock;

int remainingMs(Clock::time_point until) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    // Stops at 0 because poll takes a negative timeout as waiting forever.
    return left > 0 ? static_cast<int>(left) : 0;
}

// Length of the first whole answer in `b`, 0 when it is not all there yet.
std::size_t wholeAnswer(const std::string& b) {
    std::size_t end = b.find("\r\n\r\n");
    if (end == std::string::npos) return 0;
    std::size_t at = b.find("Content-Length: ");
    // The number starts 16 characters on, after the header's name, colon and space. A match beyond
    // the head is body text and is ignored; without the header the body counts as empty. With the
    // head's end at 34 and a length of 2, the answer is 34 + 4 + 2 = 40 bytes.
    std::size_t length = at != std::string::npos && at < end ? std::strtoul(b.c_str() + at + 16, nullptr, 10) : 0;
    return b.size() >= end + 4 + length ? end + 4 + length : 0;
}
}  // namespace

RawClient::RawClient(int port, const std::string& from) : fd_(base::connectFromLoopback(port, from)) {}

RawClient::~RawClient() {
    if (fd_ >= 0) close(fd_);
}

bool RawClient::send(const std::string& bytes) {
    // A partial send counts as failure. MSG_NOSIGNAL turns a closed peer into an error instead of
    // a SIGPIPE that would end the test program.
    return fd_ >= 0 && ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

std::string RawClient::readAnswer(int timeoutMs) {
    // The deadline is set once, so bytes trickling in do not extend it.
    auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (fd_ >= 0) {
        if (std::size_t n = wholeAnswer(buffer_)) {
            std::string answer = buffer_.substr(0, n);
            buffer_.erase(0, n);
            return answer;
        }
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, remainingMs(until)) <= 0) return "";
        char buf[4096];
        ssize_t n = recv(fd_, buf, sizeof buf, 0);
        if (n <= 0) return "";
        buffer_.append(buf, static_cast<std::size_t>(n));
    }
    return "";
}

bool RawClient::closedWithin(int timeoutMs) {
    auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (fd_ >= 0) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, remainingMs(until)) <= 0) return false;
        char buf[4096];
        ssize_t n = recv(fd_, buf, sizeof buf, 0);
        // An orderly end (0) and a reset (-1) both count as closed.
        if (n <= 0) return true;
        buffer_.append(buf, static_cast<std::size_t>(n));
    }
    return true;
}

std::string getRequest(const std::string& target, bool close) {
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + (close ? "Connection: close\r\n" : "") + "\r\n";
}

int statusOf(const std::string& answer) {
    // The status follows the 9 characters of "HTTP/1.1 "; an empty answer after a timeout gives 0.
    return answer.rfind("HTTP/1.", 0) == 0 && answer.size() > 12 ? std::atoi(answer.c_str() + 9) : 0;
}

std::string bodyOf(const std::string& answer) {
    std::size_t end = answer.find("\r\n\r\n");
    return end == std::string::npos ? "" : answer.substr(end + 4);
}

}  // namespace servicetest

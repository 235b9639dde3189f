#pragma once
// One HTTP/1.x request read from the bytes a client has sent so far.
//
// The parser is strict and bounded, because every byte comes from outside:
// the request line and headers together fit in `maxHeadBytes`, a body is
// sized by Content-Length alone (a transfer coding is refused) and never
// larger than `maxBody`. It reads only complete requests and says how many
// bytes each used, so that pipelined requests follow one another.
#include <cstddef>
#include <string>
#include <string_view>

namespace services {

struct HttpRequest {
    std::string method;  // "GET"
    std::string target;  // "/vip/news.php?gid=.." as sent
    std::string path;    // the target before '?', percent-decoded
    std::string query;   // after '?' and before '#', as sent
    std::string contentType;
    std::string body;
    bool keepAlive = true;  // the connection stays open after the answer
};

struct HttpLimits {
    std::size_t maxHeadBytes = 8192;
    std::size_t maxBody = 4096;
};

enum class ParseState {
    Incomplete,  // more bytes are needed
    Complete,    // `request` holds a request that used `consumed` bytes
    Refused,     // the bytes are no valid request; answer `status`, then close
};

struct ParseResult {
    ParseState state = ParseState::Incomplete;
    // Incomplete: the head is whole and asks "Expect: 100-continue" before
    // it sends its body (answer "100 Continue" once, then wait for it).
    bool wantsContinue = false;
    std::size_t consumed = 0;
    int status = 0;      // for Refused: 400, 411, 413, 414, 431, 505
    std::string reason;  // for Refused: a short text for the answer
};

ParseResult parseRequest(std::string_view bytes, const HttpLimits& limits, HttpRequest& request);

// The answer to a request in one buffer, so that it leaves in one write.
std::string httpResponse(int status, std::string_view body, bool keepAlive);

// The interim answer to a head that expects to be told to go on.
constexpr const char* kContinue = "HTTP/1.1 100 Continue\r\n\r\n";

// "OK", "Not Found" ...
const char* statusText(int status);

}  // namespace services

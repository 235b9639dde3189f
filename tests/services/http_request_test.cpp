// The request parser of ludo-services on its own: what it takes, what it
// refuses with which status, and that a request cut anywhere is incomplete
// until its last byte arrives (the event loop hands it whatever came).
#include <gtest/gtest.h>

#include "services/http_request.h"

using services::HttpLimits;
using services::HttpRequest;
using services::parseRequest;
using services::ParseState;

namespace {

// The body is 21 bytes, as its Content-Length says, and a change to either must change both. Its
// empty id field is part of the form and counts.
const std::string kPost =
    "POST /vip/registerRating.php HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
    "Content-Length: 21\r\n\r\nrating=4&id=&app=Ludo";

TEST(HttpRequestParsing, ARequestCutAnywhereWaitsForItsLastByte) {
    HttpRequest r;
    // Tries each proper prefix, from no bytes at all up to one byte short, so the cut falls inside
    // the request line, the header names, the blank line and the body in turn.
    for (std::size_t cut = 0; cut < kPost.size(); ++cut)
        EXPECT_EQ(parseRequest(std::string_view(kPost).substr(0, cut), {}, r).state, ParseState::Incomplete) << cut;
    // The second request line shows that parsing stops at the end of the stated length. Counting
    // the extra 16 bytes as consumed would lose the start of a pipelined request.
    auto whole = parseRequest(kPost + "GET / HTTP/1.1\r\n", {}, r);
    ASSERT_EQ(whole.state, ParseState::Complete);
    EXPECT_EQ(whole.consumed, kPost.size());  // the next request is left for later
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/vip/registerRating.php");
    EXPECT_EQ(r.contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(r.body, "rating=4&id=&app=Ludo");
    EXPECT_TRUE(r.keepAlive);
}

TEST(HttpRequestParsing, AHeadThatExpectsContinueIsToldSoBeforeItsBody) {
    // The head ends with its blank line and none of the 3 body bytes, the one moment at which a
    // waiting client needs the interim answer.
    const std::string head = "POST /r HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 3\r\n\r\n";
    HttpRequest r;
    EXPECT_TRUE(parseRequest(head, {}, r).wantsContinue);
    EXPECT_FALSE(parseRequest(head.substr(0, head.size() - 1), {}, r).wantsContinue);  // head not whole yet
    EXPECT_FALSE(parseRequest(head + "a", {}, r).wantsContinue);                       // the body has begun: no need
    EXPECT_EQ(parseRequest(head + "abc", {}, r).state, ParseState::Complete);
    EXPECT_FALSE(parseRequest("POST /r HTTP/1.0\r\nExpect: 100-continue\r\nContent-Length: 3\r\n\r\n", {}, r)
                     .wantsContinue);  // HTTP/1.0 knows no interim answers
    // Content-Length 3 against a limit of 2 is decided from the head alone, so the client is not
    // asked for a body that would be thrown away.
    HttpLimits small;
    small.maxBody = 2;
    EXPECT_EQ(parseRequest(head, small, r).status, 413);  // refused before the body is sent
}

TEST(HttpRequestParsing, TargetVersionAndConnection) {
    // Path escapes are decoded (%0A becomes a newline), a malformed escape such as %zz stays as
    // written, and the fragment belongs to neither path nor query. HTTP/1.1 stays open unless told
    // to close, HTTP/1.0 the reverse; the header's name and value match in either case.
    struct Case {
        std::string head;
        std::string path, query;
        bool keepAlive;
    } cases[] = {
        {"GET /vip/news.php?gid=a&pf=2#frag HTTP/1.1\r\n\r\n", "/vip/news.php", "gid=a&pf=2", true},
        {"GET /missing%0Aline HTTP/1.1\r\n\r\n", "/missing\nline", "", true},
        {"GET /bad%zzescape HTTP/1.1\r\n\r\n", "/bad%zzescape", "", true},
        {"GET / HTTP/1.0\r\n\r\n", "/", "", false},
        {"GET / HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", "/", "", true},
        {"GET / HTTP/1.1\r\nconnection: close\r\n\r\n", "/", "", false},
        {"\r\nGET /after-blank HTTP/1.1\n\n", "/after-blank", "", true},  // bare LFs, a blank line before
    };
    for (const Case& c : cases) {
        HttpRequest r;
        // The fields mean something only after Complete, so a failure here ends the test instead
        // of comparing leftovers.
        ASSERT_EQ(parseRequest(c.head, {}, r).state, ParseState::Complete) << c.head;
        EXPECT_EQ(r.path, c.path) << c.head;
        EXPECT_EQ(r.query, c.query) << c.head;
        EXPECT_EQ(r.keepAlive, c.keepAlive) << c.head;
    }
}

TEST(HttpRequestParsing, RefusalsCarryTheirStatus) {
    // Small limits keep the oversized cases short: 300 letters overrun a 256-byte head, and a
    // stated length of 65 is one over the body limit.
    HttpLimits limits;
    limits.maxHeadBytes = 256;
    limits.maxBody = 64;
    struct Case {
        // The first case starts with a NUL byte, so its length is given: 3 stray bytes, 14 of
        // request line and 4 of line ends make 21. Built from the bare literal it would be empty.
        std::string bytes;
        int status;
    } cases[] = {
        {std::string("\x00\xff\x13GET / HTTP/1.1\r\n\r\n", 21), 400},
        {"GET noslash HTTP/1.1\r\n\r\n", 400},
        {"GET / HTTP/2.0\r\n\r\n", 505},
        {"GET / FTP/1.0\r\n\r\n", 400},
        {"GET /a b HTTP/1.1\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nno colon\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nX: a\x01z\r\n\r\n", 400},
        {"POST / HTTP/1.1\r\nContent-Length: -5\r\n\r\n", 400},
        {"POST / HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n", 400},
        {"POST / HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd", 400},
        {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n", 411},
        {"POST / HTTP/1.1\r\nContent-Length: 65\r\n\r\n", 413},
        {"GET /" + std::string(300, 'a') + " HTTP/1.1\r\n\r\n", 414},
        {"GET /" + std::string(300, 'a'), 414},  // not even a whole line within the limit
        {"GET / HTTP/1.1\r\n" + std::string(300, 'X') + ": y\r\n\r\n", 431},
    };
    // A length too large for 64 bits counts as malformed (400), not as too big (413). An overlong
    // request line gives 414 and an overlong header 431, and the unfinished line must be refused
    // rather than left Incomplete, or a buffer could grow without end.
    for (const Case& c : cases) {
        HttpRequest r;
        auto result = parseRequest(c.bytes, limits, r);
        EXPECT_EQ(result.state, ParseState::Refused) << c.bytes;
        EXPECT_EQ(result.status, c.status) << c.bytes;
    }
    // A body of exactly the limit is taken.
    HttpRequest r;
    // With the 65 case above this fixes the limit as inclusive. The head is 39 bytes, far below
    // 256, so the body limit alone decides.
    std::string body(64, 'b');
    EXPECT_EQ(parseRequest("POST / HTTP/1.1\r\nContent-Length: 64\r\n\r\n" + body, limits, r).state,
              ParseState::Complete);
}

TEST(HttpRequestParsing, AnAnswerIsOneBufferWithItsLength) {
    // Comparing the whole text fixes the order of the headers too; the 404 checks look just at the
    // reason phrase and at the close header standing last before the body.
    EXPECT_EQ(services::httpResponse(200, "ok", true),
              "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: 2\r\n"
              "Connection: keep-alive\r\n\r\nok");
    EXPECT_NE(services::httpResponse(404, "not found", false).find("404 Not Found\r\n"), std::string::npos);
    EXPECT_NE(services::httpResponse(404, "not found", false).find("Connection: close\r\n\r\nnot found"),
              std::string::npos);
}

}  // namespace

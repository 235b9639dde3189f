/*
 * Parses one HTTP request from the front of a byte buffer and builds plain-text responses.
 * parseRequest keeps no state: while the request is incomplete it returns a default ParseResult,
 * and the caller calls again with the same bytes plus the new ones. It finds the blank line that
 * ends the head, checks the request line, then the headers, and last takes as many body bytes as
 * Content-Length gives. A refusal carries the status and reason for the answer, while a complete
 * request reports how many bytes it used.
 */
#include "services/http_request.h"

#include <algorithm>
#include <cctype>

namespace services {
namespace {

// Used for the method and for header names. As a space is not among the characters, "Host : x" is
// refused as a bad header.
bool isToken(std::string_view s) {
    if (s.empty()) return false;
    for (unsigned char c : s)
        if (!(std::isalnum(c) ||
              std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos))
            return false;
    return true;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    // The sizes are compared first so that std::equal does not run past the end of b. The casts
    // are needed because std::tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Percent escapes of a path; a malformed one is kept as it is (the path then
// matches no route and is answered 404).
std::string decodePath(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        // "%41" becomes 'A'. A '+' stays a plus here, unlike in the decoding of form fields.
        if (in[i] == '%' && i + 2 < in.size() && hexValue(in[i + 1]) >= 0 && hexValue(in[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(in[i + 1]) * 16 + hexValue(in[i + 2]));
            i += 2;
        } else {
            out += in[i];
        }
    }
    return out;
}

ParseResult refuse(int status, std::string reason) {
    ParseResult r;
    r.state = ParseState::Refused;
    r.status = status;
    r.reason = std::move(reason);
    return r;
}

// The next line of the head, without its CR LF (a bare LF is taken too).
bool nextLine(std::string_view head, std::size_t& pos, std::string_view& line) {
    std::size_t lf = head.find('\n', pos);
    if (lf == std::string_view::npos) return false;
    line = head.substr(pos, lf - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos = lf + 1;
    return true;
}

}  // namespace

ParseResult parseRequest(std::string_view bytes, const HttpLimits& limits, HttpRequest& request) {
    // Blank lines before a request are tolerated (left over from a previous body).
    std::size_t start = 0;
    while (start < bytes.size() && (bytes[start] == '\r' || bytes[start] == '\n')) ++start;
    std::string_view rest = bytes.substr(start);

    // headEnd falls just after the LF of the last header line, so that nextLine finds an LF on
    // each line, and bodyStart after the blank line. For "GET / HTTP/1.1" followed by two CR LF,
    // headEnd is 16 and bodyStart 18.
    std::size_t headEnd = std::string_view::npos, bodyStart = 0;
    for (std::size_t lf = rest.find('\n'); lf != std::string_view::npos; lf = rest.find('\n', lf + 1)) {
        if (lf + 1 < rest.size() && rest[lf + 1] == '\n') {
            headEnd = lf + 1;
            bodyStart = lf + 2;
            break;
        }
        if (lf + 2 < rest.size() && rest[lf + 1] == '\r' && rest[lf + 2] == '\n') {
            headEnd = lf + 1;
            bodyStart = lf + 3;
            break;
        }
        // A blank line found later could only give a larger headEnd, so the search stops; the
        // input is then over the limit too and is refused below.
        if (lf + 1 > limits.maxHeadBytes) break;
    }
    // Still within the limit, so the blank line may yet arrive: ask for more bytes.
    if (headEnd == std::string_view::npos && rest.size() <= limits.maxHeadBytes) return {};
    if (headEnd == std::string_view::npos || headEnd > limits.maxHeadBytes) {
        std::size_t firstLf = rest.find('\n');
        // With a limit of 512, a first LF at 600 or none at all blames the request line (414); a
        // first LF at 40 blames the headers (431).
        bool lineTooLong = firstLf == std::string_view::npos || firstLf > limits.maxHeadBytes;
        return lineTooLong ? refuse(414, "request line too long") : refuse(431, "headers too large");
    }

    std::string_view head = rest.substr(0, headEnd);
    std::size_t pos = 0;
    std::string_view line;
    nextLine(head, pos, line);
    // Splitting at the first and the last space puts surplus spaces into the target, where the
    // check below refuses them.
    std::size_t sp1 = line.find(' '), sp2 = line.rfind(' ');
    if (sp1 == std::string_view::npos || sp2 == sp1) return refuse(400, "bad request line");
    std::string_view method = line.substr(0, sp1), target = line.substr(sp1 + 1, sp2 - sp1 - 1),
                     version = line.substr(sp2 + 1);
    if (!isToken(method) || target.empty() || target.front() != '/' ||
        target.find_first_of(" \t") != std::string_view::npos)
        return refuse(400, "bad request line");
    for (unsigned char c : target)
        if (c < 0x21 || c == 0x7f) return refuse(400, "bad request line");
    bool http11 = version == "HTTP/1.1";
    if (!http11 && version != "HTTP/1.0") {
        // "HTTP/2.0" gets 505, while a last word that is no HTTP version at all gets 400.
        if (version.rfind("HTTP/", 0) == 0) return refuse(505, "HTTP version not supported");
        return refuse(400, "bad request line");
    }

    // Clears what an earlier call left. From here on a refusal or a wait for the body leaves
    // `request` partly filled, so it is to be used only after Complete.
    request = HttpRequest{};
    request.method = std::string(method);
    request.target = std::string(target);
    std::size_t q = target.find('?');
    // The target is split at '?' before decoding, so an escaped one stays in the path:
    // "/a%3Fb?x=1" gives path "/a?b" and query "x=1". The query is left encoded.
    request.path = decodePath(target.substr(0, q));
    if (q != std::string_view::npos) {
        std::string_view query = target.substr(q + 1);
        request.query = std::string(query.substr(0, query.find('#')));
    }
    // HTTP/1.1 keeps the connection by default and HTTP/1.0 does not; a Connection header below
    // can change either.
    request.keepAlive = http11;

    bool haveLength = false, expectsContinue = false;
    unsigned long long length = 0;
    while (nextLine(head, pos, line)) {
        if (line.empty()) break;
        std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || !isToken(line.substr(0, colon))) return refuse(400, "bad header");
        std::string_view name = line.substr(0, colon), value = trim(line.substr(colon + 1));
        // nextLine removes just one CR, so any other CR in the value is refused here along with
        // the other control characters.
        for (unsigned char c : value)
            if ((c < 0x20 && c != '\t') || c == 0x7f) return refuse(400, "bad header");
        if (equalsNoCase(name, "Content-Length")) {
            // Eighteen digits fit an unsigned long long, so std::stoull below cannot throw. Signs
            // and lists such as "5, 5" fail the digit check.
            if (value.empty() || value.size() > 18 ||
                !std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::isdigit(c); }))
                return refuse(400, "bad Content-Length");
            unsigned long long n = std::stoull(std::string(value));
            // A repeated equal length is harmless; two different ones would leave the end of the
            // body in doubt.
            if (haveLength && n != length) return refuse(400, "two Content-Lengths");
            haveLength = true;
            length = n;
        } else if (equalsNoCase(name, "Transfer-Encoding")) {
            // The end of the body is computed from Content-Length alone, so a chunked body would
            // be misread as the start of the next request.
            return refuse(411, "a body needs a Content-Length");
        } else if (equalsNoCase(name, "Connection")) {
            if (equalsNoCase(value, "close")) request.keepAlive = false;
            else if (equalsNoCase(value, "keep-alive")) request.keepAlive = true;
        } else if (equalsNoCase(name, "Content-Type")) {
            request.contentType = std::string(value);
        } else if (equalsNoCase(name, "Expect")) {
            expectsContinue = equalsNoCase(value, "100-continue");
        }
    }
    // Must come before the sum below, which a huge length could overflow, and before the wait, so
    // that an oversized body is refused on its head alone.
    if (length > limits.maxBody) return refuse(413, "request too large");
    // Counted from the start of `bytes`, skipped blank lines included: start 2, bodyStart 40 and
    // length 5 give 47.
    std::size_t end = start + bodyStart + static_cast<std::size_t>(length);
    if (bytes.size() < end) {
        ParseResult waiting;
        // Set only while no body byte has arrived, as a client that is already sending needs no
        // go-ahead. Another call with the same bytes sets it again.
        waiting.wantsContinue = expectsContinue && http11 && bytes.size() == start + bodyStart;
        return waiting;
    }
    request.body = std::string(bytes.substr(start + bodyStart, static_cast<std::size_t>(length)));
    ParseResult r;
    r.state = ParseState::Complete;
    // The caller can drop this many bytes; what follows belongs to the next request.
    r.consumed = end;
    return r;
}

const char* statusText(int status) {
    switch (status) {
        case 200: return "OK";
        case 400: return "Bad Request";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 408: return "Request Timeout";
        case 411: return "Length Required";
        case 413: return "Payload Too Large";
        case 414: return "URI Too Long";
        case 429: return "Too Many Requests";
        case 431: return "Request Header Fields Too Large";
        case 500: return "Internal Server Error";
        case 503: return "Service Unavailable";
        case 505: return "HTTP Version Not Supported";
        default: return "Unknown";
    }
}

// The Connection header only announces the caller's decision; closing the connection is left to
// the caller. Content-Length counts bytes, not characters, so UTF-8 text is framed correctly.
std::string httpResponse(int status, std::string_view body, bool keepAlive) {
    std::string out;
    out.reserve(128 + body.size());
    out += "HTTP/1.1 ";
    out += std::to_string(status);
    out += ' ';
    out += statusText(status);
    out += "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: ";
    out += std::to_string(body.size());
    out += keepAlive ? "\r\nConnection: keep-alive\r\n\r\n" : "\r\nConnection: close\r\n\r\n";
    out += body;
    return out;
}

}  // namespace services

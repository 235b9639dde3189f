// Fuzz entry point of the service's query and form parsing, shared by the
// libFuzzer build and the replay driver. Properties checked on every input:
// - nothing the parser accepts breaks its limits or carries a control
//   character;
// - what it accepts, encoded again, parses back to the same fields;
// - a rating form or news query it accepts has its values in range;
// - a request the HTTP parser takes lies within the input and its limits,
//   and is taken the same without the bytes that follow it; a refusal
//   carries a status of the refusing kind.
// A broken property aborts, which both drivers report as a crash.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/fuzz_target.h"
#include "services/form.h"
#include "services/http_request.h"

namespace {
[[noreturn]] void broken(const char* what) {
    std::fprintf(stderr, "services fuzz: property broken: %s\n", what);
    std::abort();
}

std::string encode(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}
}  // namespace

// For the replay's mutations: the characters of queries and forms; inputs past the length caps.
const char* fuzzAlphabet() { return "=&%+0123456789abcdefABCDEF ratingidappgidpflv\x01\x7f/:?\r\nGETPOSHT.-"; }
std::size_t fuzzMaxInput() { return 4096; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    services::FieldLimits limits;
    services::ParsedFields p = services::parseFields(text, limits);
    if (p.ok()) {
        if (p.fields.size() > limits.maxFields) broken("too many fields accepted");
        std::string again;
        for (const auto& [name, value] : p.fields) {
            if (name.empty() || name.size() > limits.maxNameLength || value.size() > limits.maxValueLength)
                broken("a field beyond the limits was accepted");
            for (unsigned char c : name + value)
                if (c < 0x20 || c == 0x7f) broken("a control character was accepted");
            if (!again.empty()) again += '&';
            again += encode(name) + "=" + encode(value);
        }
        services::ParsedFields back = services::parseFields(again, limits);
        if (!back.ok() || back.fields != p.fields) broken("accepted fields do not survive encoding");
    } else if (!p.fields.empty()) {
        broken("a refused text still has fields");
    }
    std::string error;
    if (auto form = services::parseRatingForm(text, error)) {
        if (form->rating < 1 || form->rating > 5) broken("rating out of range");
        if (form->app.empty() || form->app.size() > services::kMaxAppLength) broken("app out of range");
        if (form->id.size() > services::kMaxIdLength) broken("id too long");
    }
    if (auto q = services::parseNewsQuery(text, error)) {
        if (q->platform < 0 || q->platform > 99 || q->launchCount < 0 || q->launchCount > 999999999)
            broken("news query out of range");
        if (q->gameId.size() > services::kMaxGameIdLength) broken("gid too long");
    }
    services::HttpLimits httpLimits;
    httpLimits.maxHeadBytes = 512;
    httpLimits.maxBody = 64;
    services::HttpRequest request;
    services::ParseResult r = services::parseRequest(text, httpLimits, request);
    if (r.state == services::ParseState::Complete) {
        if (r.consumed == 0 || r.consumed > size) broken("a request beyond its input");
        if (request.body.size() > httpLimits.maxBody) broken("a body over the limit was taken");
        if (request.path.empty() || request.path[0] != '/') broken("a path without its slash");
        services::HttpRequest alone;
        services::ParseResult again = services::parseRequest(text.substr(0, r.consumed), httpLimits, alone);
        if (again.state != services::ParseState::Complete || again.consumed != r.consumed ||
            alone.body != request.body || alone.target != request.target)
            broken("a request depends on the bytes after it");
    } else if (r.state == services::ParseState::Refused) {
        static const int kRefusals[] = {400, 411, 413, 414, 431, 505};
        bool known = false;
        for (int status : kRefusals) known = known || status == r.status;
        if (!known) broken("a refusal of an unknown status");
    }
    return 0;
}

#pragma once
// Parsing of URL-encoded fields: the query of a news request
// ("gid=..&v=&pf=2&l=7") and the body of a posted web form
// ("rating=3&id=&app=Ludo"). Both are outside input, so the parser is
// strict and bounded: it never reads past its input, caps the number and
// the length of fields, and refuses malformed escapes instead of guessing.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace services {

struct FieldLimits {
    std::size_t maxFields = 16;
    std::size_t maxNameLength = 32;
    std::size_t maxValueLength = 256;  // after decoding
};

using Fields = std::vector<std::pair<std::string, std::string>>;

struct ParsedFields {
    Fields fields;      // in their order, names and values decoded
    std::string error;  // empty when the text was well formed
    bool ok() const { return error.empty(); }
    // The value of the one field called `name`; nullopt when absent.
    std::optional<std::string> value(std::string_view name) const;
    // How many fields are called `name`.
    std::size_t count(std::string_view name) const;
};

// "a=1&b=x%20y+z": fields split at '&', name and value at the first '=',
// "%XX" and '+' (a space) decoded. An empty text has no fields; empty
// pieces ("a=1&&b=2") are skipped. Refused: a bad escape, a NUL or control
// character after decoding, a field without '=', an empty name, and
// anything beyond the limits.
ParsedFields parseFields(std::string_view text, const FieldLimits& limits = {});

// Decodes one URL-encoded piece; false on a bad escape.
bool urlDecode(std::string_view in, std::string& out);

// A decimal integer of at most `maxDigits` digits without sign or spaces.
std::optional<long long> parseDecimal(std::string_view text, std::size_t maxDigits = 9);

// The rating form of the game: "rating" 1..5, "id" (may be empty) and
// "app" (not empty), each exactly once, nothing else.
struct RatingForm {
    int rating = 0;
    std::string id;
    std::string app;
};
constexpr std::size_t kMaxIdLength = 128;
constexpr std::size_t kMaxAppLength = 64;
std::optional<RatingForm> parseRatingForm(std::string_view body, std::string& error);

// The news request: "gid" (may be empty), "v" (ignored), "pf" the platform
// code 0..99, "l" the launch count 0..999999999.
struct NewsQuery {
    std::string gameId;
    int platform = 0;
    long long launchCount = 0;
};
constexpr std::size_t kMaxGameIdLength = 128;
std::optional<NewsQuery> parseNewsQuery(std::string_view query, std::string& error);

}  // namespace services

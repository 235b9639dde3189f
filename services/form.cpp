/*
 * Turns URL-encoded text into checked values in two layers. parseFields cuts the text at '&',
 * decodes each name and value through urlDecode and returns either the whole list or an error with
 * no fields. parseRatingForm and parseNewsQuery build on that list: they first check how often
 * each name occurs, then convert numbers with parseDecimal and apply their own length limits.
 * Nothing is kept between calls, and the first problem found ends the parse and supplies the error
 * text.
 */
#include "services/form.h"

namespace services {
namespace {
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool hasControl(const std::string& s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f) return true;
    return false;
}
}  // namespace

// `out` is cleared before `in` is read, so `in` must not be a view of `out`. On false, `out` holds
// whatever was decoded before the bad escape.
bool urlDecode(std::string_view in, std::string& out) {
    out.clear();
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            // Both hex digits must lie inside the input: "%4" is refused here, while "%41" passes
            // and gives 'A'.
            if (i + 2 >= in.size()) return false;
            int hi = hexValue(in[i + 1]), lo = hexValue(in[i + 2]);
            if (hi < 0 || lo < 0) return false;
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            out += c;
        }
    }
    return true;
}

std::optional<std::string> ParsedFields::value(std::string_view name) const {
    for (const auto& [n, v] : fields)
        if (n == name) return v;
    return std::nullopt;
}

std::size_t ParsedFields::count(std::string_view name) const {
    std::size_t n = 0;
    for (const auto& f : fields)
        if (f.first == name) ++n;
    return n;
}

ParsedFields parseFields(std::string_view text, const FieldLimits& limits) {
    ParsedFields out;
    // ok() looks at `error` alone, so the text passed here must not be empty. Clearing the fields
    // drops those accepted before the bad one.
    auto fail = [&](std::string why) {
        out.fields.clear();
        out.error = std::move(why);
        return out;
    };
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t amp = text.find('&', pos);
        if (amp == std::string_view::npos) amp = text.size();
        std::string_view piece = text.substr(pos, amp - pos);
        // After the last piece this becomes text.size() + 1, which ends the loop. A trailing '&'
        // leaves pos equal to text.size(), giving one more, empty piece that is skipped.
        pos = amp + 1;
        if (piece.empty()) continue;
        std::size_t eq = piece.find('=');
        if (eq == std::string_view::npos) return fail("field without '='");
        std::string name, value;
        // One decoded byte takes at most three raw ones ("%41"), so a raw name over 96 bytes
        // cannot decode to 32 or fewer. Refusing it here bounds the decoding work; the exact
        // limits are checked after decoding.
        if (eq > limits.maxNameLength * 3 || piece.size() - eq - 1 > limits.maxValueLength * 3)
            return fail("field too long");
        if (!urlDecode(piece.substr(0, eq), name) || !urlDecode(piece.substr(eq + 1), value)) return fail("bad escape");
        if (name.empty()) return fail("field without a name");
        if (name.size() > limits.maxNameLength || value.size() > limits.maxValueLength) return fail("field too long");
        if (hasControl(name) || hasControl(value)) return fail("control character in a field");
        if (out.fields.size() >= limits.maxFields) return fail("too many fields");
        out.fields.emplace_back(std::move(name), std::move(value));
    }
    return out;
}

std::optional<long long> parseDecimal(std::string_view text, std::size_t maxDigits) {
    // The digit cap is also the overflow guard: up to 18 digits fit a long long, so callers must
    // not pass a larger maxDigits.
    if (text.empty() || text.size() > maxDigits) return std::nullopt;
    long long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

std::optional<RatingForm> parseRatingForm(std::string_view body, std::string& error) {
    ParsedFields p = parseFields(body);
    if (!p.ok()) {
        error = p.error;
        return std::nullopt;
    }
    for (const auto& f : p.fields)
        if (f.first != "rating" && f.first != "id" && f.first != "app") {
            error = "unknown field";
            return std::nullopt;
        }
    // Exactly one of each name means the dereferences of value() below find a value.
    for (const char* name : {"rating", "id", "app"})
        if (p.count(name) != 1) {
            error = std::string("needs exactly one field ") + name;
            return std::nullopt;
        }
    RatingForm form;
    // With one digit allowed, "05" and "10" fail on length, and "0" and "6" to "9" on the range.
    auto stars = parseDecimal(*p.value("rating"), 1);
    if (!stars || *stars < 1 || *stars > 5) {
        error = "rating must be 1 to 5";
        return std::nullopt;
    }
    form.rating = static_cast<int>(*stars);
    form.id = *p.value("id");
    form.app = *p.value("app");
    if (form.id.size() > kMaxIdLength) {
        error = "id too long";
        return std::nullopt;
    }
    if (form.app.empty() || form.app.size() > kMaxAppLength) {
        error = "app must be 1 to 64 characters";
        return std::nullopt;
    }
    return form;
}

std::optional<NewsQuery> parseNewsQuery(std::string_view query, std::string& error) {
    ParsedFields p = parseFields(query);
    if (!p.ok()) {
        error = p.error;
        return std::nullopt;
    }
    // Other names are not refused here, unlike in the rating form, so "v" may be absent or
    // repeated.
    for (const char* name : {"gid", "pf", "l"})
        if (p.count(name) != 1) {
            error = std::string("needs exactly one field ") + name;
            return std::nullopt;
        }
    NewsQuery q;
    q.gameId = *p.value("gid");
    if (q.gameId.size() > kMaxGameIdLength) {
        error = "gid too long";
        return std::nullopt;
    }
    // The digit caps set the ranges: two digits give at most 99, nine at most 999999999, so the
    // cast to int below cannot lose anything.
    auto pf = parseDecimal(*p.value("pf"), 2);
    auto launches = parseDecimal(*p.value("l"), 9);
    if (!pf || !launches) {
        error = "pf and l must be decimal numbers";
        return std::nullopt;
    }
    q.platform = static_cast<int>(*pf);
    q.launchCount = *launches;
    return q;
}

}  // namespace services

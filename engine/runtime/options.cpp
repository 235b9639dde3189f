/*
 * Turns the command line into an Options value and derives the user's data and cache folders from
 * the environment. parseOptions() goes through the arguments once, checks each value as it meets
 * it and stops at the first bad one with a one-line error, so a result means that every argument
 * was accepted. Options not given keep the defaults of the struct, and a repeated one replaces its
 * earlier value.
 */
#include "engine/runtime/options.h"

#include <cmath>
#include <cstdlib>

#include "base/flags.h"

namespace eng {

const char* optionsUsage() {
    return "usage: ludo [--headless | --driver] [--data-dir DIR] [--seed N] [--screen WxH] [--lang CODE]\n"
           "            [--relay HOST:PORT[,HOST:PORT...]] [--services URL] [--frame-ms MS]";
}

namespace {
// An XDG base directory: the variable when it holds an absolute path (a
// relative one is to be ignored), else the fallback under $HOME.
std::string xdgDir(const char* variable, const char* underHome) {
    if (const char* x = std::getenv(variable); x && x[0] == '/') return x;
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/" + underHome;
    // Empty tells the callers to fall back to a folder under the working directory.
    return "";
}
}  // namespace

std::string defaultDataDir() {
    std::string base = xdgDir("XDG_DATA_HOME", ".local/share");
    return base.empty() ? "./ludo-data" : base + "/ludo";
}

std::string defaultCacheDir() {
    std::string base = xdgDir("XDG_CACHE_HOME", ".cache");
    return base.empty() ? "./ludo-data/cache" : base + "/ludo";
}

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    base::ArgReader reader(args, base::ArgReader::EqualsForm::NotAccepted);
    while (reader.next()) {
        const std::string a = reader.arg();
        // On failure the error is already set, so each caller just returns nullopt.
        auto value = [&](std::string& out) {
            if (!reader.value(out)) {
                error = a + " needs a value";
                return false;
            }
            return true;
        };
        std::string v;
        if (a == "--headless") o.headless = true;
        else if (a == "--driver") o.driver = true;
        else if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--data-dir") {
            if (!value(v)) return std::nullopt;
            if (v.empty()) {
                error = "--data-dir needs a folder";
                return std::nullopt;
            }
            o.dataDir = v;
        } else if (a == "--seed") {
            if (!value(v)) return std::nullopt;
            long long n;
            // Parsed as signed so that a negative number is recognised and refused; the largest
            // seed is therefore that of a long long.
            if (!base::parseSigned(v, n) || n < 0) {
                error = "--seed needs a non-negative integer";
                return std::nullopt;
            }
            o.seed = static_cast<std::uint64_t>(n);
        } else if (a == "--screen") {
            if (!value(v)) return std::nullopt;
            size_t x = v.find('x');
            long long w, h;
            // The order matters: w and h are compared only after both have parsed. "1080x1920"
            // splits at index 4, and each side must lie within 64..16384.
            if (x == std::string::npos || !base::parseSigned(v.substr(0, x), w) ||
                !base::parseSigned(v.substr(x + 1), h) || w < 64 || h < 64 || w > 16384 || h > 16384) {
                error = "--screen needs WxH, for example 1080x1920";
                return std::nullopt;
            }
            o.screenW = static_cast<int>(w);
            o.screenH = static_cast<int>(h);
        } else if (a == "--lang") {
            if (!value(v)) return std::nullopt;
            if (v.empty()) {
                error = "--lang needs a language code";
                return std::nullopt;
            }
            o.lang = v;
        } else if (a == "--relay") {
            if (!value(v)) return std::nullopt;
            // Nodes of one lobby, separated by commas: the first is asked first.
            std::vector<std::string> nodes;
            // "a:1,b:2" gives "a:1", then start = 4 gives "b:2" and ends the loop. An empty piece,
            // as after a trailing comma, is kept here and refused below for lack of a colon.
            for (size_t start = 0;;) {
                size_t comma = v.find(',', start);
                nodes.push_back(v.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
                if (comma == std::string::npos) break;
                start = comma + 1;
            }
            // Without this, a second --relay would add to the nodes of the first.
            o.otherRelays.clear();
            for (size_t i = 0; i < nodes.size(); ++i) {
                const std::string& node = nodes[i];
                // Splits at the last colon, so the host may contain colons itself: "::1:7000"
                // gives host "::1" and port 7000. A colon at index 0 means an empty host.
                size_t c = node.rfind(':');
                long long port;
                if (c == std::string::npos || c == 0 || !base::parseSigned(node.substr(c + 1), port) || port < 1 ||
                    port > 65535) {
                    error = "--relay needs HOST:PORT (or several, separated by commas)";
                    return std::nullopt;
                }
                if (i == 0) {
                    o.relayHost = node.substr(0, c);
                    o.relayPort = static_cast<int>(port);
                } else {
                    o.otherRelays.push_back(node);
                }
            }
        } else if (a == "--services") {
            if (!value(v)) return std::nullopt;
            while (!v.empty() && v.back() == '/') v.pop_back();
            bool web = v.rfind("http://", 0) == 0 || v.rfind("https://", 0) == 0;
            if (!web || v.find_first_of(" ?#") != std::string::npos || v.find("://") + 3 >= v.size()) {
                error = "--services needs an http:// or https:// address, for example http://127.0.0.1:8088";
                return std::nullopt;
            }
            o.servicesUrl = v;
        } else if (a == "--frame-ms") {
            if (!value(v)) return std::nullopt;
            char* end = nullptr;
            double ms = std::strtod(v.c_str(), &end);
            // strtod stops at the first character it cannot use, so "16ms" fails on the leftover
            // text. An empty value yields 0 and fails the lower bound, while NaN would pass both
            // comparisons and needs the isfinite test.
            if (!end || *end != '\0' || !std::isfinite(ms) || ms <= 0 || ms > 1000) {
                error = "--frame-ms needs a number of milliseconds above 0";
                return std::nullopt;
            }
            o.frameMs = ms;
        } else {
            error = "unknown option: " + a;
            return std::nullopt;
        }
    }
    // Checked after the loop, so the order of the two flags does not matter.
    if (o.headless && o.driver) {
        error = "--headless and --driver exclude each other";
        return std::nullopt;
    }
    return o;
}

}  // namespace eng

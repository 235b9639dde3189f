#pragma once
// The game's command line:
//   ludo [--headless | --driver] [--data-dir DIR] [--seed N] [--screen WxH]
//        [--lang CODE] [--relay HOST:PORT[,HOST:PORT...]] [--services URL] [--frame-ms MS]
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace eng {

struct Options {
    bool headless = false;  // simulated clock, no window or sound; driver on stdin
    bool driver = false;    // window and sound, driver on stdin as well
    std::string dataDir;    // empty: the user's data folder for the game
    std::optional<std::uint64_t> seed;
    int screenW = 0, screenH = 0;  // 0: headless 1080x1920, window 540x960
    std::string lang;              // empty: stored or system language
    std::string relayHost = "127.0.0.1";
    int relayPort = 0;  // 0: the relay's default port
    // Further nodes of the same relay lobby ("host:port"), tried in turn
    // when the ones before do not answer.
    std::vector<std::string> otherRelays;
    std::string servicesUrl;  // base of the game's web service (http or https, no trailing '/'); empty: settings
    double frameMs = 1000.0 / 60.0;
    bool help = false;
};

// Parses argv (without the program name). On a bad option returns nullopt
// and sets `error` to one line saying why.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);
const char* optionsUsage();
// The user's data folder: $XDG_DATA_HOME/ludo or ~/.local/share/ludo (a
// relative $XDG_DATA_HOME is ignored, as the XDG base directories say).
std::string defaultDataDir();
// What can always be made again (the kept first picture): $XDG_CACHE_HOME/ludo
// or ~/.cache/ludo.
std::string defaultCacheDir();

}  // namespace eng

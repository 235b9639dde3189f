#pragma once
// The news feed's pure parts: the request address, the platform code and
// what an answer of the news endpoint means. `_init` runs the fetch
// (init_news.cpp) and draws the news box on the main menu.
#include <string>

namespace ludo {

// Status texts of the news box.
namespace NewsTexts {
inline constexpr const char* kWelcome = "Welcome!";
inline constexpr const char* kOffline =
    "News disabled! If enabled, news are downloaded once per session.\nA unique ID is used to allow for personalized "
    "messages.";
inline constexpr const char* kLoading = "Loading News...\n\n\n\n\n";
inline constexpr const char* kNoAnswer = "No News, you're offline...\n\n\n\n\n";
inline constexpr const char* kErrorPage = "Downloading News Failed\nPlease try again later!";
inline constexpr const char* kFailed = "Downloading News Failed.\n\n\n\n\n";
}  // namespace NewsTexts

// The code the endpoint knows the platform by: 1 iPhone/iPad, 2 Windows,
// 3 macOS, 4 Android, 0 any other (this desktop build on Linux).
int newsPlatformCode();

// newsURL + "?gid=" + gameID + "&v=" + "&pf=" + platform + "&l=" + launches.
std::string newsRequestAddress(const std::string& newsURL, const std::string& gameID, int platform, int launchCount);

// What an answer body (at least two characters, not an error page) gives.
struct NewsAnswer {
    std::string text;    // the new newsText
    bool store = false;  // store `text` under "News"
    std::string link;    // non-empty: the new link, stored under "NewsLink"
};
NewsAnswer interpretNewsBody(const std::string& body);

// The news text as the box shows it: the padding lines at the end removed.
std::string trimNewsText(const std::string& text);

}  // namespace ludo

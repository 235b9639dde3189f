/*
 * Builds the news request and turns the reply, fields separated by '|', into text, a store flag
 * and an optional link. These functions keep no state, so the caller does the fetching and
 * storing.
 */
#include "shell/news_feed.h"

#include <vector>

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

namespace ludo {

int newsPlatformCode() {
#if defined(__ANDROID__)
    return 4;
#elif defined(__APPLE__)
#if TARGET_OS_IPHONE
    return 1;
#else
    return 3;
#endif
#elif defined(_WIN32)
    return 2;
#else
    return 0;
#endif
}

std::string newsRequestAddress(const std::string& newsURL, const std::string& gameID, int platform, int launchCount) {
    return newsURL + "?gid=" + gameID + "&v=" + "&pf=" + std::to_string(platform) + "&l=" + std::to_string(launchCount);
}

NewsAnswer interpretNewsBody(const std::string& body) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    // At least one field is pushed even for an empty body, and "A|" yields "A" and an empty second
    // field.
    while (true) {
        std::size_t bar = body.find('|', start);
        fields.push_back(body.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    NewsAnswer a;
    // Past this branch there are at least two fields, which makes fields[1] valid below. "A|B"
    // gives text A and link B.
    if (fields.size() == 1) {
        a.text = body;
        a.store = true;
    } else if (fields[0] == "Error") {
        a.text = fields[1];
    } else if (fields[0] == "x") {
        a.text = NewsTexts::kFailed;
    } else {
        a.text = fields[0];
        a.store = true;
        a.link = fields[1];
    }
    return a;
}

std::string trimNewsText(const std::string& text) {
    std::size_t end = text.find_last_not_of(" \n\r\t");
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

}  // namespace ludo

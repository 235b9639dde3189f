// The game's news feed against a real ludo-services: every answer form of
// the news table, the time-out of a server that never answers, an
// unreachable service, the store rule after 20 seconds, the link.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "shell/news_feed.h"
#include "tests/services/service_process.h"
#include "tests/support/driver_process.h"

using ludotest::DriverProcess;
using nlohmann::json;
using servicetest::ServiceProcess;

namespace {

const std::string kLoading = ludo::NewsTexts::kLoading;

// A JSON text literal without spaces, as `until` takes it.
std::string literal(const std::string& text) {
    std::string out;
    for (char c : json(text).dump()) out += c == ' ' ? std::string("\\u0020") : std::string(1, c);
    return out;
}

// Runs frames until the fetch has ended (the loading text is gone).
json newsAfterFetch(DriverProcess& game, double seconds = 15) {
    json r = game.ok("until news.newsText != " + literal(kLoading) + " " + std::to_string(seconds));
    EXPECT_TRUE(r.value("met", false)) << r.dump();
    return game.state();
}

std::string storedText(DriverProcess& game, const std::string& key) {
    json prefs = game.ok("prefs")["prefs"];
    return prefs.contains(key) ? prefs[key]["value"].get<std::string>() : "<absent>";
}

bool logged(const json& state, const std::string& part) {
    for (const auto& e : state["log"])
        if (e[1].get<std::string>().find(part) != std::string::npos) return true;
    return false;
}

TEST(GameNews, EveryAnswerFormOfTheNewsTable) {
    ServiceProcess service;
    ASSERT_TRUE(service.running());
    std::string data = ludotest::makeTempDir("news-forms");
    struct Case {
        std::string text;
        const char* link;  // nullptr: no "|" at all
        std::string newsText, targetURL, storedNews, storedLink;
    } cases[] = {
        {"Welcome to Ludo", nullptr, "Welcome to Ludo", "", "Welcome to Ludo", "<absent>"},
        {"A new board to try", "https://example.com/boards", "A new board to try", "https://example.com/boards",
         "A new board to try", "https://example.com/boards"},
        // An empty link leaves the stored one as it was.
        {"Play a friend tonight", "", "Play a friend tonight", "", "Play a friend tonight",
         "https://example.com/boards"},
        {"Error", "Service down for maintenance", "Service down for maintenance", "", "Play a friend tonight",
         "https://example.com/boards"},
        {"Error", "", "", "", "Play a friend tonight", "https://example.com/boards"},
        // "Error" without "|" is an ordinary news text.
        {"Error", nullptr, "Error", "", "Error", "https://example.com/boards"},
        {"x", "", ludo::NewsTexts::kFailed, "", "Error", "https://example.com/boards"},
        {"<html><body>502 Bad Gateway</body></html>", nullptr, ludo::NewsTexts::kErrorPage, "", "Error",
         "https://example.com/boards"},
        // One character: the fetch has ended, so the loading text goes too.
        {"a", nullptr, ludo::NewsTexts::kFailed, "", "Error", "https://example.com/boards"},
    };
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + (c.link ? std::string("|") + c.link : ""));
        if (id > 0) {
            ASSERT_EQ(service.admin({"news", "remove", std::to_string(id)}).status, 0);
        }
        std::vector<std::string> add{"news", "add", "--text", c.text};
        if (c.link) add.insert(add.end(), {"--link", c.link});
        ASSERT_EQ(service.admin(add).status, 0);
        ++id;
        DriverProcess game({"--headless", "--seed", "1", "--data-dir", data, "--services", service.base()});
        json s = newsAfterFetch(game);
        EXPECT_EQ(s["news"]["newsText"], c.newsText);
        EXPECT_EQ(s["news"]["newsTextTargetURL"], c.targetURL);
        EXPECT_EQ(storedText(game, "News"), c.storedNews);
        EXPECT_EQ(storedText(game, "NewsLink"), c.storedLink);
        // The request names the game, an empty "v", this platform and the launch count.
        EXPECT_TRUE(logged(s, "News request: " + service.base() + "/vip/news.php?gid=org.ludo.board&v=&pf=" +
                                  std::to_string(ludo::newsPlatformCode()) + "&l=" + std::to_string(id)))
            << s["log"].dump();
        EXPECT_EQ(game.finish(), 0);
    }
    EXPECT_EQ(service.requestsTo("/vip/news.php"), id);
}

TEST(GameNews, ServerThatNeverAnswersTimesOutAfterTenSeconds) {
    servicetest::SilentServer silent;
    auto started = std::chrono::steady_clock::now();
    DriverProcess game({"--headless", "--seed", "1", "--services", silent.base()});
    json s = newsAfterFetch(game, 20);
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(s["news"]["newsText"], ludo::NewsTexts::kNoAnswer);
    // The game gives up after 10 s of its time (the request's own time-out
    // may come first on a slow machine, where frames run behind the clock);
    // either way the server really had 10 s.
    EXPECT_LE(s["time"].get<double>(), 10.5);
    EXPECT_GE(wall, 9.8);
    EXPECT_EQ(storedText(game, "News"), "<absent>");
    // The menu is still there to use.
    bool play = false;
    for (const auto& b : s["buttons"]) play = play || b["text"] == "Play";
    EXPECT_TRUE(play);
}

TEST(GameNews, UnreachableServiceShowsTheOfflineTextInTheBox) {
    DriverProcess game({"--headless", "--seed", "1", "--lang", "keys", "--services",
                        "http://127.0.0.1:" + std::to_string(ludotest::closedLoopbackPort())});
    json s = newsAfterFetch(game);
    EXPECT_EQ(s["news"]["newsText"], ludo::NewsTexts::kNoAnswer);
    EXPECT_LT(s["time"].get<double>(), 1.0);
    bool shown = false;
    for (const auto& l : s["labels"]) shown = shown || l["text"] == "No News, you're offline...";
    EXPECT_TRUE(shown) << s["labels"].dump();
}

TEST(GameNews, FetchesWithinTwentySecondsThenServesTheStoredNews) {
    ServiceProcess service;
    ASSERT_TRUE(service.running());
    ASSERT_EQ(service.admin({"news", "add", "--text", "First news", "--link", "https://example.com/1"}).status, 0);
    DriverProcess game({"--headless", "--seed", "1", "--services", service.base()});
    EXPECT_EQ(newsAfterFetch(game)["news"]["newsText"], "First news");
    EXPECT_EQ(service.requestsTo("/vip/news.php"), 1);

    // Before 20 s every fetch goes to the service.
    ASSERT_EQ(service.admin({"news", "remove", "1"}).status, 0);
    ASSERT_EQ(service.admin({"news", "add", "--text", "Second news"}).status, 0);
    game.ok("call _init DownloadNews");
    EXPECT_EQ(newsAfterFetch(game)["news"]["newsText"], "Second news");
    EXPECT_EQ(service.requestsTo("/vip/news.php"), 2);

    // After 20 s the stored news is shown and nothing is requested.
    ASSERT_EQ(service.admin({"news", "add", "--text", "Third news"}).status, 0);
    game.ok("wait 21");
    game.state();
    game.ok("call _init DownloadNews");
    json s = game.state();
    EXPECT_EQ(s["news"]["newsText"], "Second news");
    EXPECT_EQ(s["news"]["newsTextTargetURL"], "https://example.com/1");  // the old link stays with the newer text
    EXPECT_TRUE(logged(s, "News taken from the store")) << s["log"].dump();
    game.ok("frames 30");
    EXPECT_EQ(service.requestsTo("/vip/news.php"), 2);

    // Switched off for a call: the offline text, no link.
    game.ok("call _init DownloadNews false");
    s = game.state();
    EXPECT_EQ(s["news"]["newsText"], ludo::NewsTexts::kOffline);
    EXPECT_EQ(s["news"]["newsTextTargetURL"], "");
}

TEST(GameNews, TheBoxOpensOnlyWebLinks) {
    ServiceProcess service;
    ASSERT_TRUE(service.running());
    ASSERT_EQ(service.admin({"news", "add", "--text", "Rules explained", "--link", "https://example.com/rules"}).status,
              0);
    DriverProcess game({"--headless", "--seed", "1", "--lang", "EN", "--services", service.base()});
    newsAfterFetch(game);
    game.ok("frames 2");
    game.ok("press Read more");
    json s = game.state();
    EXPECT_EQ(s["opened"], json::array({"https://example.com/rules"}));
    EXPECT_EQ(game.state()["opened"], json::array());  // drained by the last state

    // A link of another kind is refused with a log line.
    game.ok("set news.newsTextTargetURL \"javascript:alert(1)\"");
    game.ok("frames 2");
    game.ok("press Read more");
    s = game.state();
    EXPECT_EQ(s["opened"], json::array());
    EXPECT_TRUE(logged(s, "Refused to open")) << s["log"].dump();

    // Without a link the box has no button.
    game.ok("set news.newsTextTargetURL \"\"");
    game.ok("frames 2");
    EXPECT_FALSE(game.send("press Read more").value("ok", true));
}

}  // namespace

namespace {

TEST(GameServicesOption, OnlyWebAddressesAreTaken) {
    for (std::vector<std::string> args :
         std::vector<std::vector<std::string>>{{"--headless", "--services", "ftp://127.0.0.1:8088"},
                                               {"--headless", "--services", "127.0.0.1:8088"},
                                               {"--headless", "--services", "http://"},
                                               {"--headless", "--services", "http://host/?a=1"},
                                               {"--headless", "--services"}}) {
        DriverProcess p(args);
        EXPECT_EQ(p.finish(), 2) << args.back();
    }
    // A trailing "/" is dropped; the news and rating paths follow the base.
    DriverProcess p(
        {"--headless", "--services", "http://127.0.0.1:" + std::to_string(ludotest::closedLoopbackPort()) + "/"});
    json s = newsAfterFetch(p);
    bool seen = false;
    for (const auto& e : s["log"])
        seen = seen || (e[1].get<std::string>().find("/vip/news.php?gid=") != std::string::npos &&
                        e[1].get<std::string>().find("//vip") == std::string::npos);
    EXPECT_TRUE(seen) << s["log"].dump();
}

}  // namespace

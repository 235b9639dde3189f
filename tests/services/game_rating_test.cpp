// The star rating screen against a real ludo-services: the geometry at
// 1080 pixels of width, choosing, Redo, OK, the sounds, a delivered rating,
// a rating sent while the service is down and delivered in a later run, and
// a reply other than "ok".
#include <gtest/gtest.h>
#include <httplib.h>

#include <string>
#include <thread>

#include "tests/services/service_process.h"
#include "tests/support/driver_process.h"

using ludotest::DriverProcess;
using nlohmann::json;
using servicetest::ServiceProcess;

namespace {

// 1080 x 1920 (the headless default) with the stars 96 wide and 10 apart:
// the row starts at x = 280 and steps 106; the stars' middle row is y = 882.
constexpr int kStarsY = 882;

std::string pref(DriverProcess& game, const std::string& key) {
    json prefs = game.ok("prefs")["prefs"];
    return prefs.contains(key) ? prefs[key]["value"].dump() : "<absent>";
}

bool hasLabel(const json& s, const std::string& text) {
    for (const auto& l : s["labels"])
        if (l["text"] == text) return true;
    return false;
}

// Opens the rating screen from the debug button and waits until it takes the pointer.
void openRating(DriverProcess& game) {
    game.ok("frames 2");
    game.ok("set DebugMode true");
    game.ok("frames 2");
    game.ok("press Test Rating");
    game.ok("frames 3");
}

void chooseAt(DriverProcess& game, int x) {
    game.ok("move " + std::to_string(x) + " " + std::to_string(kStarsY));
    game.ok("tap " + std::to_string(x) + " " + std::to_string(kStarsY));
    game.ok("frames 1");
}

std::vector<int> sounds(const json& s) { return s["sounds"].get<std::vector<int>>(); }

TEST(GameRating, PointerChoosesTheStarRedoChoosesAgainOkDelivers) {
    ServiceProcess service;
    ASSERT_TRUE(service.running());
    std::string data = ludotest::makeTempDir("rating-ok");
    {
        DriverProcess game({"--headless", "--seed", "1", "--data-dir", data, "--services", service.base()});
        openRating(game);
        json s = game.state();
        EXPECT_TRUE(s["rating"]["open"].get<bool>());
        EXPECT_TRUE(s["showExternalGUI"].get<bool>());

        // The pointer moves the lit stars until the button comes up.
        struct Pick {
            int x, index;
        } picks[] = {{100, 0}, {280, 0}, {281, 0}, {386, 0}, {387, 1}, {500, 2}, {599, 3}, {1000, 4}};
        for (const Pick& p : picks) {
            game.ok("move " + std::to_string(p.x) + " " + std::to_string(kStarsY));
            EXPECT_EQ(game.state()["rating"]["rating"], p.index) << p.x;
        }
        chooseAt(game, 500);
        s = game.state();
        EXPECT_TRUE(s["rating"]["showRating"].get<bool>());
        EXPECT_TRUE(hasLabel(s, "Your Rating is: 3")) << s["labels"].dump();
        EXPECT_EQ(sounds(s), std::vector<int>{1});
        game.ok("move 1000 " + std::to_string(kStarsY));
        EXPECT_EQ(game.state()["rating"]["rating"], 2);  // fixed while confirming

        game.ok("press Redo");
        game.ok("frames 1");  // choosing resumes one frame later
        s = game.state();
        EXPECT_FALSE(s["rating"]["showRating"].get<bool>());
        EXPECT_EQ(sounds(s), std::vector<int>{0});
        game.ok("move 100 " + std::to_string(kStarsY));
        EXPECT_EQ(game.state()["rating"]["rating"], 0);  // follows the pointer again

        chooseAt(game, 500);
        game.ok("press OK");
        json r = game.ok("until rating.open == false 6");
        EXPECT_TRUE(r["met"].get<bool>());
        s = game.state();
        EXPECT_FALSE(s["showExternalGUI"].get<bool>());
        EXPECT_EQ(pref(game, "rating"), "3");
        EXPECT_EQ(pref(game, "ratingOK"), "\"True\"");
        EXPECT_EQ(game.finish(), 0);
    }
    auto summary = service.admin({"ratings"});
    EXPECT_NE(summary.out.find("stars 3: 1\n"), std::string::npos) << summary.out;
    EXPECT_NE(summary.out.find("app Ludo: 1\n"), std::string::npos) << summary.out;

    // A later run: rated already, so the screen closes as soon as it starts.
    DriverProcess again({"--headless", "--seed", "1", "--data-dir", data, "--services", service.base()});
    openRating(again);
    json s = again.state();
    EXPECT_FALSE(s["rating"]["open"].get<bool>());
    EXPECT_FALSE(s["showExternalGUI"].get<bool>());
    EXPECT_EQ(service.requestsTo("/vip/registerRating.php"), 1);
}

TEST(GameRating, RatingWithTheServiceDownIsDeliveredInALaterRun) {
    std::string data = ludotest::makeTempDir("rating-later");
    {
        std::string down = "http://127.0.0.1:" + std::to_string(ludotest::closedLoopbackPort());
        DriverProcess game({"--headless", "--seed", "1", "--data-dir", data, "--services", down});
        openRating(game);
        chooseAt(game, 500);
        game.ok("press OK");
        json r = game.ok("until rating.open == false 6");
        EXPECT_TRUE(r["met"].get<bool>());
        EXPECT_EQ(pref(game, "ratingOK"), "\"False\"");
        EXPECT_EQ(pref(game, "rating"), "3");
        EXPECT_EQ(game.finish(), 0);
    }
    ServiceProcess service;
    ASSERT_TRUE(service.running());
    DriverProcess game({"--headless", "--seed", "1", "--data-dir", data, "--services", service.base()});
    openRating(game);
    game.ok("until rating.open == false 6");
    EXPECT_EQ(pref(game, "ratingOK"), "\"True\"");
    EXPECT_EQ(pref(game, "rating"), "3");
    auto summary = service.admin({"ratings"});
    EXPECT_NE(summary.out.find("ratings 1\nstars 1: 0\nstars 2: 0\nstars 3: 1\n"), std::string::npos) << summary.out;
}

TEST(GameRating, AReplyOtherThanOkIsAFailure) {
    // A service that answers every post with 200 and a text that is not "ok".
    httplib::Server other;
    std::string received;
    other.Post(".*", [&](const httplib::Request& req, httplib::Response& res) {
        received = req.body;
        res.set_content("OK", "text/plain");
    });
    other.Get(".*", [](const httplib::Request&, httplib::Response& res) { res.set_content("Welcome", "text/plain"); });
    int port = other.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { other.listen_after_bind(); });
    {
        DriverProcess game({"--headless", "--seed", "1", "--services", "http://127.0.0.1:" + std::to_string(port)});
        openRating(game);
        chooseAt(game, 1000);
        game.ok("press OK");
        game.ok("until rating.open == false 6");
        EXPECT_EQ(pref(game, "ratingOK"), "\"False\"");
        EXPECT_EQ(pref(game, "rating"), "5");
    }
    other.stop();
    serving.join();
    EXPECT_EQ(received, "rating=5&id=&app=Ludo");  // the form's fields in their order
}

TEST(GameRating, BackLeavesTheScreenWithoutRating) {
    DriverProcess game({"--headless", "--seed", "1", "--lang", "keys"});
    openRating(game);
    game.ok("key Escape");
    json s = game.state();
    EXPECT_FALSE(s["rating"]["open"].get<bool>());
    EXPECT_FALSE(s["showExternalGUI"].get<bool>());
    EXPECT_EQ(pref(game, "ratingOK"), "<absent>");
    game.ok("frames 2");
    EXPECT_FALSE(game.state()["rating"]["open"].get<bool>());
    // The menu's own back key did not quit the game.
    EXPECT_TRUE(game.send("frames 1").value("ok", false));

    // Shown again, it takes the pointer again (a screen never stays frozen).
    game.ok("press Test Rating");
    game.ok("frames 3");
    chooseAt(game, 400);
    EXPECT_TRUE(game.state()["rating"]["showRating"].get<bool>());
}

}  // namespace

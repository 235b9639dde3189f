// Two ludo-services instances on one PostgreSQL database, as behind a load
// balancer: what is posted to one is stored for both, news added by an admin
// command is served by both within their cache time, the same validation
// holds, and the schema is migrated once however often instances start.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/services/postgres_server.h"
#include "tests/services/raw_client.h"
#include "tests/services/service_process.h"

using servicetest::ServiceProcess;

namespace {

const std::string kNews = "/vip/news.php?gid=org.ludo.board&v=&pf=2&l=4";

std::string newsFrom(const ServiceProcess& s) {
    servicetest::RawClient c(s.port());
    c.send(servicetest::getRequest(kNews, true));
    return servicetest::bodyOf(c.readAnswer());
}

int post(const ServiceProcess& s, const std::string& form) {
    servicetest::RawClient c(s.port());
    c.send(
        "POST /vip/registerRating.php HTTP/1.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
        "Content-Length: " +
        std::to_string(form.size()) + "\r\nConnection: close\r\n\r\n" + form);
    return servicetest::statusOf(c.readAnswer());
}

// Real time: each instance keeps its copy of the news for up to a second.
bool bothServe(const ServiceProcess& a, const ServiceProcess& b, const std::string& answer) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
        if (newsFrom(a) == answer && newsFrom(b) == answer) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

TEST(ServicePostgres, TwoInstancesShareOneDatabase) {
    servicetest::PostgresServer pg;
    if (!pg.running()) GTEST_SKIP() << "PostgreSQL cannot start on this machine: " << pg.why();
    // Programs that open a new database at the same moment migrate it one
    // after the other, never into one another.
    std::vector<std::thread> openers;
    std::vector<int> statuses(4, -1);
    for (int i = 0; i < 4; ++i)
        openers.emplace_back([&, i] {
            statuses[i] =
                servicetest::runProgram(ServiceProcess::programPath(), {"news", "list", "--db", pg.address()}).status;
        });
    for (auto& t : openers) t.join();
    EXPECT_EQ(statuses, std::vector<int>(4, 0));

    const std::vector<std::string> flags{"--news-cache", "1", "--rate", "0"};
    ServiceProcess a(flags, pg.address()), b(flags, pg.address());
    ASSERT_TRUE(a.running());
    ASSERT_TRUE(b.running());
    EXPECT_EQ(newsFrom(a), "Error|No news today.");

    // News added beside the running instances reaches both.
    ASSERT_EQ(a.admin({"news", "add", "--text", "Welcome!"}).status, 0);
    ASSERT_EQ(b.admin({"news", "add", "--text", "Board night", "--link", "https://example.com/n", "--game",
                       "org.ludo.board", "--from", "3"})
                  .status,
              0);
    EXPECT_TRUE(bothServe(a, b, "Board night|https://example.com/n"));
    auto list = b.admin({"news", "list"});
    EXPECT_NE(list.out.find("1\t*\t*\t0..\tWelcome!\n"), std::string::npos) << list.out;
    ASSERT_EQ(a.admin({"news", "remove", "2"}).status, 0);
    EXPECT_TRUE(bothServe(a, b, "Welcome!"));

    // Ratings posted to either are stored once each, byte for byte, with
    // the same refusals as on SQLite.
    EXPECT_EQ(post(a, "rating=5&id=p1&app=Ludo"), 200);
    EXPECT_EQ(post(b, "rating=3&id=%FF%FE&app=L%FCdo"), 200);  // not UTF-8
    EXPECT_EQ(post(b, "rating=3&id=x'); DROP TABLE ratings;--&app=Ludo"), 200);
    EXPECT_EQ(post(a, "rating=6&id=&app=Ludo"), 400);
    EXPECT_EQ(post(b, "rating=3&id=&app="), 400);
    auto summary = a.admin({"ratings"});
    EXPECT_NE(summary.out.find("ratings 3\n"), std::string::npos) << summary.out;
    EXPECT_NE(summary.out.find("stars 3: 2\n"), std::string::npos) << summary.out;
    EXPECT_NE(summary.out.find("app Ludo: 2\n"), std::string::npos) << summary.out;
    EXPECT_NE(summary.out.find("app L\xfc"
                               "do: 1\n"),
              std::string::npos)
        << summary.out;

    // Starting again migrates nothing twice and keeps every row.
    a.stop();
    ASSERT_TRUE(a.start());
    EXPECT_TRUE(bothServe(a, b, "Welcome!"));
    EXPECT_NE(b.admin({"ratings"}).out.find("ratings 3\n"), std::string::npos);
}

// The database goes away under running instances and comes back: news is
// served from the copy meanwhile, a rating is refused (not claimed as
// stored), and the pool's connections are made again afterwards.
TEST(ServicePostgres, InstancesOutliveTheDatabaseGoingAway) {
    servicetest::PostgresServer pg;
    if (!pg.running()) GTEST_SKIP() << "PostgreSQL cannot start on this machine: " << pg.why();
    ServiceProcess a({"--news-cache", "1", "--rate", "0"}, pg.address());
    ASSERT_TRUE(a.running());
    ASSERT_EQ(a.admin({"news", "add", "--text", "Still here"}).status, 0);
    ASSERT_TRUE(bothServe(a, a, "Still here"));

    pg.stop();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // past the copy's second
    EXPECT_EQ(newsFrom(a), "Still here");
    EXPECT_EQ(post(a, "rating=5&id=&app=Ludo"), 500);

    ASSERT_TRUE(pg.start());
    // Each pooled connection is found broken once and made again.
    bool stored = false;
    for (int i = 0; i < 20 && !stored; ++i) stored = post(a, "rating=4&id=&app=Ludo") == 200;
    EXPECT_TRUE(stored);
    EXPECT_NE(a.admin({"ratings"}).out.find("stars 5: 0\n"), std::string::npos);
    EXPECT_EQ(newsFrom(a), "Still here");
}

}  // namespace

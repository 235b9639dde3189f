// How ludo-services treats connections: slow and silent clients beside a
// valid request, the deadlines that close them, the bound per address, and
// requests on one kept-alive connection. Real time throughout (these are
// real sockets and a real server process).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "tests/services/raw_client.h"
#include "tests/services/service_process.h"

using servicetest::RawClient;
using servicetest::ServiceProcess;
using Clock = std::chrono::steady_clock;

namespace {

const std::string kNews = "/vip/news.php?gid=org.ludo.board&v=&pf=2&l=1";

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// Connections that send a request line and then one header byte every
// 200 ms, never finishing, for as long as they live.
class Tricklers {
public:
    Tricklers(int port, const std::string& from, int count) {
        for (int i = 0; i < count; ++i) {
            clients_.push_back(std::make_unique<RawClient>(port, from));
            clients_.back()->send("GET " + kNews + " HTTP/1.1\r\nX-Slow: ");
        }
        thread_ = std::thread([this] {
            while (!stop_) {
                for (auto& c : clients_) c->send("a");
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
        });
    }
    ~Tricklers() {
        stop_ = true;
        thread_.join();
    }
    RawClient& operator[](std::size_t i) { return *clients_[i]; }

private:
    std::vector<std::unique_ptr<RawClient>> clients_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST(ServiceConnections, SlowAndSilentClientsCostOnlyThemselves) {
    ServiceProcess s;
    ASSERT_TRUE(s.running());
    // More of each than the server has threads or than one address may hold.
    std::vector<std::unique_ptr<RawClient>> silent;
    for (int i = 0; i < 40; ++i) silent.push_back(std::make_unique<RawClient>(s.port(), "127.0.0.1"));
    Tricklers slow(s.port(), "127.0.0.3", 40);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        RawClient valid(s.port(), "127.0.0.2");
        auto start = Clock::now();
        ASSERT_TRUE(valid.send(servicetest::getRequest(kNews)));
        std::string answer = valid.readAnswer(1000);
        EXPECT_EQ(servicetest::statusOf(answer), 200) << "no answer within 1 s (" << msSince(start) << " ms)";
        EXPECT_EQ(servicetest::bodyOf(answer), "Error|No news today.");
    }
}

TEST(ServiceConnections, DeadlinesCloseIdleAndUnfinishedConnections) {
    ServiceProcess s({"--idle-timeout", "2", "--request-timeout", "3"});
    ASSERT_TRUE(s.running());
    auto start = Clock::now();
    RawClient silent(s.port());
    RawClient keptAlive(s.port());
    ASSERT_TRUE(keptAlive.send(servicetest::getRequest(kNews)));
    ASSERT_EQ(servicetest::statusOf(keptAlive.readAnswer()), 200);
    Tricklers slow(s.port(), "127.0.0.1", 1);

    // Nothing is cut early (a second of margin for a busy machine)...
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_FALSE(silent.closedWithin(0));
    EXPECT_FALSE(keptAlive.closedWithin(0));
    // ...the idle ones go after their two seconds, the trickling request
    // after its three, however many bytes it still sends.
    EXPECT_TRUE(silent.closedWithin(3000)) << msSince(start) << " ms";
    EXPECT_TRUE(keptAlive.closedWithin(3000)) << msSince(start) << " ms";
    EXPECT_FALSE(slow[0].closedWithin(0));
    std::string timedOut = slow[0].readAnswer(3000);
    EXPECT_EQ(servicetest::statusOf(timedOut), 408) << msSince(start) << " ms";
    EXPECT_TRUE(slow[0].closedWithin(1000));
    EXPECT_LT(msSince(start), 6500);
}

TEST(ServiceConnections, OneAddressHoldsABoundedNumberOfConnections) {
    ServiceProcess s({"--max-per-address", "4"});
    ASSERT_TRUE(s.running());
    std::vector<std::unique_ptr<RawClient>> held;
    for (int i = 0; i < 4; ++i) {
        held.push_back(std::make_unique<RawClient>(s.port(), "127.0.0.1"));
        ASSERT_TRUE(held.back()->send(servicetest::getRequest(kNews)));
        ASSERT_EQ(servicetest::statusOf(held.back()->readAnswer()), 200) << i;
    }
    RawClient fifth(s.port(), "127.0.0.1");
    EXPECT_TRUE(fifth.closedWithin(2000));
    RawClient other(s.port(), "127.0.0.2");
    other.send(servicetest::getRequest(kNews));
    EXPECT_EQ(servicetest::statusOf(other.readAnswer()), 200);

    held.pop_back();  // one closes: its place is free again
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    RawClient again(s.port(), "127.0.0.1");
    again.send(servicetest::getRequest(kNews));
    EXPECT_EQ(servicetest::statusOf(again.readAnswer()), 200);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

TEST(ServiceConnections, RequestsOnAKeptAliveConnectionAreNoSlowerThanOnNewOnes) {
    ServiceProcess s({"--rate", "0"});
    ASSERT_TRUE(s.running());
    constexpr int kRequests = 15;
    std::vector<double> fresh, kept;
    for (int i = 0; i < kRequests; ++i) {
        RawClient c(s.port());
        auto start = Clock::now();
        c.send(servicetest::getRequest(kNews, true));
        ASSERT_EQ(servicetest::statusOf(c.readAnswer()), 200);
        fresh.push_back(msSince(start));
    }
    RawClient c(s.port());
    for (int i = 0; i < kRequests; ++i) {
        auto start = Clock::now();
        c.send(servicetest::getRequest(kNews));
        ASSERT_EQ(servicetest::statusOf(c.readAnswer()), 200) << i;
        kept.push_back(msSince(start));
    }
    // Waiting for the client's delayed acknowledgement costs tens of
    // milliseconds; the slack covers a busy machine.
    EXPECT_LE(median(kept), 2 * median(fresh) + 2.0)
        << "new connections " << median(fresh) << " ms, kept alive " << median(kept) << " ms";
}

// As curl posts a larger body: the head first, the body once told to go on.
TEST(ServiceConnections, APostThatExpectsContinueIsToldOnceThenAnswered) {
    ServiceProcess s({"--rate", "0"});
    ASSERT_TRUE(s.running());
    RawClient c(s.port());
    ASSERT_TRUE(
        c.send("POST /vip/registerRating.php HTTP/1.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
               "Expect: 100-continue\r\nContent-Length: 21\r\n\r\n"));
    EXPECT_EQ(servicetest::statusOf(c.readAnswer(1000)), 100);
    ASSERT_TRUE(c.send("rating=4&id=&app=Ludo"));
    std::string answer = c.readAnswer();
    EXPECT_EQ(servicetest::statusOf(answer), 200) << answer;
    EXPECT_EQ(servicetest::bodyOf(answer), "ok");
    EXPECT_NE(s.admin({"ratings"}).out.find("ratings 1\n"), std::string::npos);
}

TEST(ServiceConnections, PipelinedRequestsAreAnsweredInOrder) {
    ServiceProcess s({"--rate", "0"});
    ASSERT_TRUE(s.running());
    RawClient c(s.port());
    ASSERT_TRUE(c.send(servicetest::getRequest(kNews) + servicetest::getRequest("/elsewhere") +
                       "POST /vip/registerRating.php HTTP/1.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                       "Content-Length: 21\r\n\r\nrating=4&id=&app=Ludo" +
                       servicetest::getRequest(kNews, true)));
    EXPECT_EQ(servicetest::statusOf(c.readAnswer()), 200);
    EXPECT_EQ(servicetest::statusOf(c.readAnswer()), 404);
    std::string rated = c.readAnswer();
    EXPECT_EQ(servicetest::statusOf(rated), 200);
    EXPECT_EQ(servicetest::bodyOf(rated), "ok");
    std::string last = c.readAnswer();
    EXPECT_EQ(servicetest::statusOf(last), 200);
    EXPECT_NE(last.find("Connection: close"), std::string::npos) << last;
    EXPECT_TRUE(c.closedWithin(2000));
    EXPECT_NE(s.admin({"ratings"}).out.find("ratings 1\n"), std::string::npos);
}

}  // namespace

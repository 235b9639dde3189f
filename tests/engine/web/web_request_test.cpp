// Web requests against a local server: bodies, forms, HTTP errors, time-outs,
// refused connections and addresses that must not be fetched.
#include "engine/web/web_request.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "engine/core/log.h"
#include "tests/engine/web/test_http_server.h"

using eng::WebRequest;

namespace web_test {
namespace {

// Gives each test its own server and a clean request layer. The server is a member, so it is built
// before SetUp() and destroyed after TearDown(), and is still running during both resets.
class WebRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Requests are driven through static calls, so their state would otherwise carry over from
        // one test to the next.
        WebRequest::reset();
        eng::Log::setEchoToStderr(false);
        // An empty log ensures that logHasError() finds only entries written during this test.
        eng::Log::clear();
    }
    void TearDown() override {
        WebRequest::reset();
        eng::Log::setEchoToStderr(true);
    }

    // Polls like the frame loop would, for at most `seconds`.
    static bool pollUntil(const std::function<bool()>& done, double seconds = 5.0) {
        // The steady clock keeps the limit right even if the system time is changed during the
        // wait.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        // The condition is tested before the deadline and before polling, so one that already
        // holds returns true without a poll.
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            WebRequest::pollAll();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    static bool finish(const WebRequest::Handle& r, double seconds = 5.0) {
        return pollUntil([&] { return r->isDone(); }, seconds);
    }
    static bool logHasError(const std::string& part) {
        auto entries = eng::Log::peek();
        return std::any_of(entries.begin(), entries.end(), [&](const eng::LogEntry& e) {
            // Both the level and the text must match; a warning with the same words does not
            // count.
            return e.level == eng::LogLevel::Error && e.text.find(part) != std::string::npos;
        });
    }

    TestHttpServer server_;
};

TEST_F(WebRequestTest, GetDeliversTheBody) {
    auto r = WebRequest::get(server_.url("/news"));
    // Nothing has polled since get(), so the request must still count as active however fast the
    // server answers.
    EXPECT_FALSE(r->isDone());
    EXPECT_EQ(WebRequest::activeCount(), 1u);
    ASSERT_TRUE(finish(r));
    EXPECT_EQ(r->error(), "");
    EXPECT_EQ(r->text(), kNewsBody);
    EXPECT_EQ(r->responseCode(), 200);
    EXPECT_EQ(r->url(), server_.url("/news"));
    EXPECT_EQ(WebRequest::activeCount(), 0u);
    // Exactly one entry shows that the request was not sent twice.
    ASSERT_EQ(server_.seen().size(), 1u);
    EXPECT_EQ(server_.seen()[0].method, "GET");
}

TEST_F(WebRequestTest, PostFormSendsTheFieldsEncodedInOrder) {
    // The server echoes the raw body, so text() shows the exact bytes sent: an empty value keeps
    // its "id=", and a space becomes %20, not a plus sign.
    auto r = WebRequest::postForm(server_.url("/echo"), {{"rating", "3"}, {"id", ""}, {"app", "Ludo & Co = 1"}});
    ASSERT_TRUE(finish(r));
    EXPECT_EQ(r->error(), "");
    EXPECT_EQ(r->text(), "rating=3&id=&app=Ludo%20%26%20Co%20%3D%201");
    auto seen = server_.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_NE(seen[0].head.find("application/x-www-form-urlencoded"), std::string::npos);
    // A client that sends "Expect: 100-continue" may hold its body back for an interim reply,
    // which this server does not give.
    EXPECT_EQ(seen[0].head.find("Expect:"), std::string::npos);

    // A large form arrives whole.
    std::string big(200000, 'q');
    // The body of 200,005 bytes needs at least 49 reads of the server's 4096-byte buffer, so it
    // can only match if sending continues across many partial transfers.
    auto large = WebRequest::postForm(server_.url("/echo"), {{"blob", big}});
    ASSERT_TRUE(finish(large));
    EXPECT_EQ(large->text(), "blob=" + big);
}

TEST_F(WebRequestTest, FormEncoding) {
    struct Case {
        WebRequest::Fields fields;
        std::string expected;
    };
    // Letters, digits and "-._~" pass unchanged; other characters become one upper-case %XX per
    // UTF-8 byte, so "ç" gives %C3%A7. Keys follow the same rule as values, or a key such as
    // "n&m=" would split the form.
    const Case cases[] = {
        {{}, ""},
        {{{"a", "b"}}, "a=b"},
        {{{"z", "1"}, {"a", "2"}}, "z=1&a=2"},  // order kept, not sorted
        {{{"k", "a+b/c?d#e%f"}}, "k=a%2Bb%2Fc%3Fd%23e%25f"},
        {{{"k", "Français ✓"}}, "k=Fran%C3%A7ais%20%E2%9C%93"},
        {{{"un-re_se.rv~ed", "AZaz09-._~"}}, "un-re_se.rv~ed=AZaz09-._~"},
        {{{"n&m=", "line\nbreak"}}, "n%26m%3D=line%0Abreak"},
    };
    for (const auto& c : cases) EXPECT_EQ(WebRequest::encodeForm(c.fields), c.expected);
}

TEST_F(WebRequestTest, HttpErrorStatusIsAnError) {
    auto r = WebRequest::get(server_.url("/missing"));
    ASSERT_TRUE(finish(r));
    EXPECT_EQ(r->error(), "HTTP 404");
    EXPECT_EQ(r->responseCode(), 404);
    // The body is kept although the request counts as failed, so callers must look at error()
    // rather than at an empty text.
    EXPECT_EQ(r->text(), "no such page");
}

TEST_F(WebRequestTest, SilentServerTimesOut) {
    // The request's limit of 1 second is well below the 5 seconds finish() waits, and the server
    // keeps the connection open, so only the time-out can end the request in time.
    auto r = WebRequest::get(server_.url("/hang"), 1.0);
    ASSERT_TRUE(finish(r, 5.0)) << "the time-out did not end the request";
    EXPECT_NE(r->error(), "");
    EXPECT_NE(r->error().find("timed out"), std::string::npos) << r->error();
    // The code stays 0 because no status line ever arrived.
    EXPECT_EQ(r->responseCode(), 0);
    EXPECT_EQ(WebRequest::activeCount(), 0u);
}

TEST_F(WebRequestTest, RefusedConnectionIsAnError) {
    // The port was released again, so the connection is refused rather than left waiting.
    auto r = WebRequest::get("http://127.0.0.1:" + std::to_string(TestHttpServer::closedPort()) + "/news");
    ASSERT_TRUE(finish(r));
    EXPECT_NE(r->error(), "");
    EXPECT_EQ(r->responseCode(), 0);
    EXPECT_EQ(r->text(), "");
}

TEST_F(WebRequestTest, OtherSchemesFailAtOnce) {
    // The ftp address carries the live server's port, so an attempt to fetch it would reach a
    // listening socket instead of failing for lack of one.
    const std::string urls[] = {
        "file:///etc/passwd",
        "ftp://127.0.0.1:" + std::to_string(server_.port()) + "/news",
        "gopher://127.0.0.1/x",
        "dict://127.0.0.1/x",
        "127.0.0.1/news",  // no scheme: not guessed
        "not a url",
        "",
    };
    for (const auto& url : urls) {
        // Clearing for each address makes the logged error prove something about this one and not
        // about an earlier one.
        eng::Log::clear();
        auto r = WebRequest::get(url);
        EXPECT_TRUE(r->isDone()) << url;  // before any poll
        EXPECT_NE(r->error(), "") << url;
        EXPECT_EQ(r->text(), "") << url;
        EXPECT_TRUE(logHasError("WebRequest")) << url;
        auto p = WebRequest::postForm(url, {{"a", "1"}});
        EXPECT_TRUE(p->isDone()) << url;
        EXPECT_NE(p->error(), "") << url;
    }
    EXPECT_EQ(WebRequest::activeCount(), 0u);
    // One poll gives a request that was wrongly queued the chance to start before the server's
    // list is checked.
    WebRequest::pollAll();
    EXPECT_TRUE(server_.seen().empty());

    // Upper-case schemes are still http.
    auto upper = WebRequest::get("HTTP://127.0.0.1:" + std::to_string(server_.port()) + "/news");
    ASSERT_TRUE(finish(upper));
    EXPECT_EQ(upper->text(), kNewsBody);
}

TEST_F(WebRequestTest, RedirectsAreFollowedOnlyToHttp) {
    auto r = WebRequest::get(server_.url("/redirect"));
    ASSERT_TRUE(finish(r));
    EXPECT_EQ(r->error(), "");
    EXPECT_EQ(r->text(), kNewsBody);

    auto bad = WebRequest::get(server_.url("/redirect-file"));
    ASSERT_TRUE(finish(bad));
    EXPECT_NE(bad->error(), "");
    // Unix password files normally have an entry starting with "root:", so its absence shows that
    // the local file was not delivered as the response.
    EXPECT_EQ(bad->text().find("root:"), std::string::npos);
}

TEST_F(WebRequestTest, ProxyVariablesOfTheEnvironmentAreIgnored) {
    std::string deadProxy = "http://127.0.0.1:" + std::to_string(TestHttpServer::closedPort());
    // Nothing listens on the proxy's port, so a request that obeyed any of these variables would
    // fail. The final 1 replaces a value that is already set.
    setenv("http_proxy", deadProxy.c_str(), 1);
    setenv("HTTP_PROXY", deadProxy.c_str(), 1);
    setenv("all_proxy", deadProxy.c_str(), 1);
    auto r = WebRequest::get(server_.url("/news"));
    bool done = finish(r);
    // The variables are removed before the first assertion, because a failing ASSERT leaves the
    // function and would pass the dead proxy on to later tests.
    unsetenv("http_proxy");
    unsetenv("HTTP_PROXY");
    unsetenv("all_proxy");
    ASSERT_TRUE(done);
    EXPECT_EQ(r->error(), "");
    EXPECT_EQ(r->text(), kNewsBody);
}

TEST_F(WebRequestTest, ManyRequestsAtOnce) {
    std::vector<WebRequest::Handle> requests;
    // Odd numbers fetch the news and even ones post their own number, so swapped answers would
    // show: request 3 expects the news body, request 4 expects "n=4".
    for (int i = 0; i < 20; ++i)
        requests.push_back(i % 2 ? WebRequest::get(server_.url("/news"))
                                 : WebRequest::postForm(server_.url("/echo"), {{"n", std::to_string(i)}}));
    ASSERT_TRUE(pollUntil([] { return WebRequest::activeCount() == 0; }));
    for (int i = 0; i < 20; ++i) {
        EXPECT_TRUE(requests[i]->isDone());
        EXPECT_EQ(requests[i]->error(), "");
        EXPECT_EQ(requests[i]->text(), i % 2 ? std::string(kNewsBody) : "n=" + std::to_string(i));
    }
}

TEST_F(WebRequestTest, DroppedHandleIsStillFinished) {
    // With no handle left, the request layer itself must keep the request alive; activeCount() and
    // the server's list are the only ways to watch it here.
    WebRequest::get(server_.url("/news"));  // handle not kept
    EXPECT_EQ(WebRequest::activeCount(), 1u);
    ASSERT_TRUE(pollUntil([] { return WebRequest::activeCount() == 0; }));
    EXPECT_EQ(server_.seen().size(), 1u);
}

TEST_F(WebRequestTest, ShutdownAbortsRequestsInFlight) {
    auto hanging = WebRequest::get(server_.url("/hang"));
    auto other = WebRequest::get(server_.url("/hang"));
    // The server records a request before leaving it unanswered, so two entries prove that both
    // are really in flight when shutdown() is called.
    ASSERT_TRUE(pollUntil([&] { return server_.seen().size() == 2; }));
    WebRequest::shutdown();
    EXPECT_TRUE(hanging->isDone());
    // Handles outlive the shutdown and must end up done with an error, or code waiting on isDone()
    // would wait forever.
    EXPECT_EQ(hanging->error(), "Aborted");
    EXPECT_EQ(other->error(), "Aborted");
    EXPECT_EQ(WebRequest::activeCount(), 0u);
    WebRequest::pollAll();  // nothing left to do, and no crash

    // Requests made after the shutdown work again.
    auto later = WebRequest::get(server_.url("/news"));
    ASSERT_TRUE(finish(later));
    EXPECT_EQ(later->text(), kNewsBody);
}

}  // namespace
}  // namespace web_test

namespace web_test {

// A simulated frame passes its length for the network too: while a request
// is in flight, a waiting poll holds for its time (a loaded machine can only
// make that longer); with nothing in flight it returns at once.
TEST_F(WebRequestTest, WaitingPollHoldsWhileARequestIsInFlight) {
    // The 5-second limit is far above the 0.15 seconds measured, so the request should not time
    // out while the polls are being timed.
    auto hung = WebRequest::get(server_.url("/hang"), 5.0);
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 3; ++i) WebRequest::pollAll(0.05);
    double held = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // Three polls of 0.05 seconds each must add up to at least 0.15; there is no upper bound,
    // since a slow machine may take longer.
    EXPECT_GE(held, 0.15);
    EXPECT_FALSE(hung->isDone());

    auto news = WebRequest::get(server_.url("/news"));
    // The hung request is still open here, so this also checks that a waiting poll moves other
    // requests forward instead of only sleeping.
    ASSERT_TRUE(pollUntil([&] {
        WebRequest::pollAll(0.02);
        return news->isDone();
    }));
    EXPECT_EQ(news->text(), kNewsBody);
}

}  // namespace web_test

#pragma once
// Asynchronous web requests (a text fetched by address, a web form posted).
//
// A request starts when it is made and proceeds in the background; the
// engine's frame loop calls WebRequest::pollAll() once per frame, which
// advances every transfer without ever waiting, and a finished request then
// reports isDone(). Callers keep the returned handle and look at it from
// their own per-frame code or routines; a handle they drop is still finished
// and freed by pollAll().
//
// Only http:// and https:// addresses are fetched (redirects included); any
// other address fails at once with an error text and a log line. Proxy
// settings of the environment are ignored. Main thread only.
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace eng {

class WebRequest {
public:
    static constexpr double kDefaultTimeoutSeconds = 10.0;

    using Fields = std::vector<std::pair<std::string, std::string>>;
    using Handle = std::shared_ptr<WebRequest>;

    // GET of `url`. The whole request (connection, answer) must end within
    // `timeoutSeconds`, else it fails with a time-out error.
    static Handle get(const std::string& url, double timeoutSeconds = kDefaultTimeoutSeconds);
    // POST of a web form (application/x-www-form-urlencoded): `fields` are
    // URL-encoded and sent in their order, "name=value&name=value".
    static Handle postForm(const std::string& url, const Fields& fields,
                           double timeoutSeconds = kDefaultTimeoutSeconds);

    // Advances every request and completes those that finished. With
    // `waitSeconds` 0 it never blocks. Otherwise, while requests are in
    // flight, it waits for them up to that long: a simulated clock (headless)
    // passes the frame's length this way, so that its seconds never run
    // ahead of the network's and a time-out counted in frames means the
    // server really had that time. It returns early once nothing is in flight.
    static void pollAll(double waitSeconds = 0);
    // Aborts every request in flight (they end with the error "Aborted") and
    // frees the transfer machinery; requests made later start it again.
    static void shutdown();
    // shutdown() plus the class-wide state back to its initial values (tests).
    static void reset();
    // Requests in flight (not yet done).
    static size_t activeCount();

    // The form body postForm() sends for `fields`.
    static std::string encodeForm(const Fields& fields);

    const std::string& url() const { return url_; }
    // True once the request ended, with success or with an error.
    bool isDone() const { return done_; }
    // Empty on success; otherwise why the request failed. An answer with an
    // HTTP status of 400 or more is an error "HTTP <status>" (its body is
    // still in text()).
    const std::string& error() const { return error_; }
    // The body of the answer (complete once isDone()).
    const std::string& text() const { return body_; }
    // HTTP status of the answer; 0 when no answer arrived.
    long responseCode() const { return responseCode_; }

    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;
    ~WebRequest();

private:
    struct Transfer;
    friend struct WebRequestAccess;

    explicit WebRequest(std::string url);

    std::string url_;
    bool done_ = false;
    std::string error_;
    std::string body_;
    long responseCode_ = 0;
    std::unique_ptr<Transfer> transfer_;  // libcurl state while in flight
};

}  // namespace eng

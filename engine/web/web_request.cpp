/*
 * Runs HTTP and HTTPS requests side by side on libcurl's multi interface, driven by the caller.
 * get and postForm go through start, which puts the request on the active list; pollAll has to be
 * called repeatedly to move data and to let finish record the outcome. The list holds its own
 * handle to each request, so a transfer goes on even if the caller drops his. The shared state has
 * no lock, so these calls belong on one thread.
 */
#include "engine/web/web_request.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "engine/core/log.h"

namespace eng {

struct WebRequest::Transfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        // The easy handle goes first because it refers to the header list until it is cleaned up.
        // It must already be out of the multi handle by then.
        if (easy) curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
    }
};

// Gives the helpers below access to the request's private state.
struct WebRequestAccess {
    using Transfer = WebRequest::Transfer;
    static void fail(WebRequest& r, std::string error) {
        r.error_ = std::move(error);
        r.done_ = true;
    }
    static std::unique_ptr<Transfer>& transfer(WebRequest& r) { return r.transfer_; }
    static std::string& body(WebRequest& r) { return r.body_; }
    static void setResponseCode(WebRequest& r, long code) { r.responseCode_ = code; }
    static WebRequest::Handle make(const std::string& url) { return WebRequest::Handle(new WebRequest(url)); }
};

namespace {
using Access = WebRequestAccess;

struct State {
    CURLM* multi = nullptr;
    std::vector<WebRequest::Handle> active;

    ~State() { abortAll(); }
    void abortAll();
};

State& state() {
    static State s;
    return s;
}

CURLM* multiHandle() {
    State& s = state();
    if (!s.multi) {
        // The global setup runs once and its result is remembered, while the multi handle is made
        // anew after a shutdown, so requests can be started again.
        static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        if (!initialised) return nullptr;
        s.multi = curl_multi_init();
    }
    return s.multi;
}

size_t onBody(char* data, size_t size, size_t count, void* user) {
    Access::body(*static_cast<WebRequest*>(user)).append(data, size * count);
    // Any other count would make libcurl abort the transfer. The body may arrive in many pieces.
    return size * count;
}

// Empty when `url` may be fetched, else the error text.
std::string checkScheme(const std::string& url) {
    CURLU* parsed = curl_url();
    if (!parsed) return "Out of memory";
    std::string scheme;
    // The flag lets the parser accept unknown schemes, so an ftp URL is reported as unsupported
    // rather than malformed.
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
        char* part = nullptr;
        if (curl_url_get(parsed, CURLUPART_SCHEME, &part, 0) == CURLUE_OK && part) {
            scheme = part;
            curl_free(part);
        }
    }
    curl_url_cleanup(parsed);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (scheme == "http" || scheme == "https") return "";
    if (scheme.empty()) return "Malformed URL";
    return "Unsupported URL scheme \"" + scheme + "\" (only http and https are allowed)";
}

// The caller gets a request that is already done and was never on the active list, so a refusal is
// handled like any other failed request.
WebRequest::Handle failAtOnce(WebRequest::Handle request, const std::string& error) {
    Access::fail(*request, error);
    Log::error("WebRequest: " + error + ": " + request->url());
    return request;
}

void setProtocols(CURL* easy) {
#if LIBCURL_VERSION_NUM >= 0x075500  // 7.85: the string forms
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects need their own limit, since checkScheme sees only the first URL.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS, CURLPROTO_HTTP | CURLPROTO_HTTPS);
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS, CURLPROTO_HTTP | CURLPROTO_HTTPS);
#endif
}

WebRequest::Handle start(const std::string& url, const std::string* formBody, double timeoutSeconds) {
    WebRequest::Handle request = Access::make(url);
    std::string refused = checkScheme(url);
    if (!refused.empty()) return failAtOnce(request, refused);

    CURLM* multi = multiHandle();
    auto transfer = std::make_unique<Access::Transfer>();
    transfer->easy = multi ? curl_easy_init() : nullptr;
    if (!transfer->easy) return failAtOnce(request, "Cannot start a web request");
    CURL* easy = transfer->easy;

    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, request.get());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
    // The raw pointer stays valid because the active list holds the request until its easy handle
    // is detached.
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, request.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorBuffer);
    // Signals would interrupt the game's main thread; the environment's
    // proxy variables must not redirect the game's traffic.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
    setProtocols(easy);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    // libcurl takes 0 as no timeout at all, so zero and negative values are raised to 1 ms; 2.5
    // seconds give 2500.
    long timeoutMs = static_cast<long>(std::max(timeoutSeconds, 0.001) * 1000.0);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeoutMs);
    if (formBody) {
        // The size must be set before the copy is made, as it tells libcurl how many bytes to
        // take. The copy is needed because the form body is a local of postForm.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(formBody->size()));
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, formBody->c_str());
        // No "Expect: 100-continue" round trip for larger forms.
        transfer->headers = curl_slist_append(nullptr, "Expect:");
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);
    }
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) return failAtOnce(request, "Cannot start a web request");
    // Only the owning pointer moves; the Transfer stays in place, so the error buffer address
    // given to libcurl holds.
    Access::transfer(*request) = std::move(transfer);
    state().active.push_back(request);
    return request;
}

// Completes a transfer that libcurl reported as finished.
void finish(CURL* easy, CURLcode result) {
    State& s = state();
    auto it = std::find_if(s.active.begin(), s.active.end(), [easy](const auto& r) {
        const auto& t = Access::transfer(*r);
        return t && t->easy == easy;
    });
    if (it == s.active.end()) return;
    // This handle keeps the request alive after the erase, even if the caller has let go of it.
    WebRequest::Handle request = *it;
    s.active.erase(it);

    auto& transfer = Access::transfer(*request);
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    Access::setResponseCode(*request, status);
    std::string error;
    // The error buffer has the more specific text but may be empty. A completed response of 400 or
    // above also counts as an error, such as "HTTP 404", and its body is kept.
    if (result != CURLE_OK) error = transfer->errorBuffer[0] ? transfer->errorBuffer : curl_easy_strerror(result);
    else if (status >= 400) error = "HTTP " + std::to_string(status);
    // libcurl wants the easy handle removed from the multi handle before it is cleaned up, which
    // reset does.
    curl_multi_remove_handle(s.multi, easy);
    transfer.reset();
    Access::fail(*request, error);  // done, with an empty error on success
}
}  // namespace

WebRequest::WebRequest(std::string url) : url_(std::move(url)) {}

WebRequest::~WebRequest() = default;

WebRequest::Handle WebRequest::get(const std::string& url, double timeoutSeconds) {
    return start(url, nullptr, timeoutSeconds);
}

WebRequest::Handle WebRequest::postForm(const std::string& url, const Fields& fields, double timeoutSeconds) {
    std::string body = encodeForm(fields);
    return start(url, &body, timeoutSeconds);
}

namespace {
void performOnce(State& s) {
    int running = 0;
    curl_multi_perform(s.multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(s.multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        // The message is invalid once its handle is removed: copy it first.
        CURL* easy = msg->easy_handle;
        CURLcode result = msg->data.result;
        finish(easy, result);
    }
}
}  // namespace

void WebRequest::pollAll(double waitSeconds) {
    State& s = state();
    if (!s.multi || s.active.empty()) return;
    // One step is taken without waiting, so a call with 0 seconds from a frame loop still makes
    // progress.
    performOnce(s);
    if (waitSeconds <= 0) return;
    using Clock = std::chrono::steady_clock;
    auto deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(waitSeconds));
    while (s.multi && !s.active.empty()) {
        // Worked out anew each round, because the poll returns early when a socket has activity.
        auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
        if (left <= 0) break;
        // Rounded up: the wait must never come out shorter than asked.
        curl_multi_poll(s.multi, nullptr, 0, static_cast<int>((left + 999) / 1000), nullptr);
        performOnce(s);
    }
}

void State::abortAll() {
    std::vector<WebRequest::Handle> aborted;
    // The list is emptied first, then each easy handle is detached and freed before the multi
    // handle goes. Holders of a handle see a finished request with the error "Aborted".
    aborted.swap(active);
    for (const WebRequest::Handle& request : aborted) {
        auto& transfer = Access::transfer(*request);
        if (transfer && multi) curl_multi_remove_handle(multi, transfer->easy);
        transfer.reset();
        Access::fail(*request, "Aborted");
    }
    if (multi) curl_multi_cleanup(multi);
    multi = nullptr;
}

void WebRequest::shutdown() { state().abortAll(); }

void WebRequest::reset() { shutdown(); }

size_t WebRequest::activeCount() { return state().active.size(); }

std::string WebRequest::encodeForm(const Fields& fields) {
    static const char* hex = "0123456789ABCDEF";
    auto escape = [](std::string& out, const std::string& text) {
        // Unsigned, so that bytes above 127 give indices from 0 to 15: 0xC3 becomes "%C3". A space
        // becomes "%20", not '+'.
        for (unsigned char c : text) {
            bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                              c == '.' || c == '_' || c == '~';
            if (unreserved) {
                out += static_cast<char>(c);
            } else {
                out += '%';
                out += hex[c >> 4];
                out += hex[c & 0xf];
            }
        }
    };
    std::string out;
    for (const auto& [name, value] : fields) {
        // Each pair writes at least its '=', so the output is empty only before the first one. The
        // pairs a = "1 2" and b = "" give "a=1%202&b=".
        if (!out.empty()) out += '&';
        escape(out, name);
        out += '=';
        escape(out, value);
    }
    return out;
}

}  // namespace eng

#include "services/server.h"

#include <httplib.h>

#include <cstdio>
#include <ctime>
#include <mutex>

#include "services/form.h"
#include "services/rate_limiter.h"
#include "services/store.h"

namespace services {

void logLine(const std::string& text) {
    static std::mutex m;
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
    std::lock_guard<std::mutex> lock(m);
    std::fprintf(stderr, "%s %s\n", stamp, text.c_str());
    std::fflush(stderr);
}

struct Server::Impl {
    httplib::Server http;
    RateLimiter limiter;
    explicit Impl(unsigned perMinute) : limiter(perMinute) {}
};

namespace {
void answer(httplib::Response& res, int status, const std::string& text) {
    res.status = status;
    res.set_content(text, "text/plain; charset=utf-8");
}

std::string queryOf(const std::string& target) {
    std::size_t q = target.find('?');
    if (q == std::string::npos) return "";
    std::string query = target.substr(q + 1);
    std::size_t hash = query.find('#');
    if (hash != std::string::npos) query.resize(hash);
    return query;
}

// Keeps a log line on one line whatever a client put into its path.
std::string printable(const std::string& s, std::size_t max = 200) {
    std::string out;
    for (unsigned char c : s) {
        if (out.size() >= max) {
            out += "...";
            break;
        }
        out += (c < 0x20 || c == 0x7f) ? '?' : static_cast<char>(c);
    }
    return out;
}
}  // namespace

Server::Server(ServerConfig config, Store& store)
    : config_(std::move(config)), store_(store), impl_(std::make_unique<Impl>(config_.ratePerMinute)) {
    httplib::Server& http = impl_->http;
    http.set_payload_max_length(config_.maxBody);
    http.set_read_timeout(5, 0);
    http.set_write_timeout(5, 0);
    http.set_keep_alive_max_count(20);

    http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        if (impl_->limiter.allow(req.remote_addr)) return httplib::Server::HandlerResponse::Unhandled;
        answer(res, 429, "too many requests");
        return httplib::Server::HandlerResponse::Handled;
    });

    auto route = [this](const httplib::Request& req, httplib::Response& res) {
        const bool news = req.path == config_.newsPath, rating = req.path == config_.ratingPath;
        if (!news && !rating) return answer(res, 404, "not found");
        if (news && req.method != "GET") return answer(res, 405, "use GET");
        if (rating && req.method != "POST") return answer(res, 405, "use POST");
        std::string error;
        if (news) {
            auto q = parseNewsQuery(queryOf(req.target), error);
            if (!q) return answer(res, 400, "bad request: " + error);
            auto m = store_.chooseNews(q->gameId, q->platform, q->launchCount);
            return answer(res, 200, m ? m->answer() : "Error|No news today.");
        }
        std::string type = req.get_header_value("Content-Type");
        if (type.rfind("application/x-www-form-urlencoded", 0) != 0) return answer(res, 400, "expected a web form");
        auto form = parseRatingForm(req.body, error);
        if (!form) return answer(res, 400, "bad form: " + error);
        if (!store_.addRating(form->rating, form->id, form->app, static_cast<std::int64_t>(std::time(nullptr)), error)) {
            logLine("database error: " + error);
            return answer(res, 500, "database error");
        }
        answer(res, 200, "ok");
    };
    http.Get(".*", route);
    http.Post(".*", route);
    http.Put(".*", route);
    http.Delete(".*", route);
    http.Patch(".*", route);
    http.Options(".*", route);

    http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty()) answer(res, res.status, res.status == 413 ? "request too large" : "bad request");
    });
    http.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        answer(res, 500, "internal error");
    });
    http.set_logger([](const httplib::Request& req, const httplib::Response& res) {
        logLine(printable(req.remote_addr) + " " + printable(req.method, 16) + " " + printable(req.path) + " " +
                std::to_string(res.status) + " " + std::to_string(res.body.size()));
    });
}

Server::~Server() { stop(); }

bool Server::bind(std::string& error) {
    httplib::Server& http = impl_->http;
    if (config_.port == 0) {
        port_ = http.bind_to_any_port(config_.bindAddress);
        if (port_ <= 0) {
            error = "cannot bind " + config_.bindAddress;
            return false;
        }
        return true;
    }
    if (!http.bind_to_port(config_.bindAddress, config_.port)) {
        error = "cannot bind " + config_.bindAddress + ":" + std::to_string(config_.port);
        return false;
    }
    port_ = config_.port;
    return true;
}

void Server::run() { impl_->http.listen_after_bind(); }

void Server::stop() {
    if (impl_) impl_->http.stop();
}

}  // namespace services

#include "services/cli.h"

#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <thread>

#include "services/form.h"
#include "services/server.h"
#include "services/store.h"

namespace services {
namespace {

const char* kDefaultDb = "ludo-services.sqlite";

bool number(const CommandLine& cl, const std::string& flag, long long min, long long max, long long& out,
            std::string& error) {
    auto it = cl.flags.find(flag);
    if (it == cl.flags.end()) return true;
    const std::string& v = it->second;
    bool negative = !v.empty() && v[0] == '-';
    auto n = parseDecimal(negative ? std::string_view(v).substr(1) : std::string_view(v), 10);
    if (!n || (negative ? -*n : *n) < min || (negative ? -*n : *n) > max) {
        error = "--" + flag + " needs a number from " + std::to_string(min) + " to " + std::to_string(max);
        return false;
    }
    out = negative ? -*n : *n;
    return true;
}

bool onlyFlags(const CommandLine& cl, std::initializer_list<const char*> allowed, std::string& error) {
    for (const auto& [name, value] : cl.flags) {
        bool known = name == "db";
        for (const char* a : allowed) known = known || name == a;
        if (!known) {
            error = "unknown flag --" + name;
            return false;
        }
    }
    return true;
}

bool openStore(const CommandLine& cl, Store& store) {
    auto it = cl.flags.find("db");
    std::string path = it == cl.flags.end() ? kDefaultDb : it->second;
    std::string error;
    if (store.open(path, error)) return true;
    std::fprintf(stderr, "ludo-services: cannot open the database %s: %s\n", path.c_str(), error.c_str());
    return false;
}

int fail(const std::string& error) {
    std::fprintf(stderr, "ludo-services: %s\n%s", error.c_str(), usage());
    return 2;
}

int serve(const CommandLine& cl) {
    std::string error;
    if (!onlyFlags(cl, {"port", "bind", "max-body", "rate"}, error)) return fail(error);
    ServerConfig config;
    long long port = config.port, maxBody = static_cast<long long>(config.maxBody), rate = config.ratePerMinute;
    if (!number(cl, "port", 0, 65535, port, error) || !number(cl, "max-body", 16, 1 << 20, maxBody, error) ||
        !number(cl, "rate", 0, 1000000, rate, error))
        return fail(error);
    if (auto it = cl.flags.find("bind"); it != cl.flags.end()) config.bindAddress = it->second;
    config.port = static_cast<int>(port);
    config.maxBody = static_cast<std::size_t>(maxBody);
    config.ratePerMinute = static_cast<unsigned>(rate);

    Store store;
    if (!openStore(cl, store)) return 1;
    // The stop signals are taken by this thread alone (sigwait below), so
    // they never interrupt a worker in the middle of a request.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    Server server(config, store);
    if (!server.bind(error)) {
        std::fprintf(stderr, "ludo-services: %s\n", error.c_str());
        return 1;
    }
    std::printf("listening on %s:%d\n", config.bindAddress.c_str(), server.port());
    std::fflush(stdout);
    logLine("serving news at " + config.newsPath + " and ratings at " + config.ratingPath);
    std::thread worker([&server] { server.run(); });
    int sig = 0;
    sigwait(&stopSignals, &sig);
    logLine("stopping");
    server.stop();
    worker.join();
    return 0;
}

int newsAdd(const CommandLine& cl) {
    std::string error;
    if (!onlyFlags(cl, {"text", "link", "game", "platform", "from", "to"}, error)) return fail(error);
    NewsMessage m;
    auto text = cl.flags.find("text");
    if (text == cl.flags.end() || text->second.empty()) return fail("news add needs --text");
    m.text = text->second;
    if (auto link = cl.flags.find("link"); link != cl.flags.end()) m.link = link->second;
    if (auto game = cl.flags.find("game"); game != cl.flags.end()) m.gameId = game->second;
    long long platform = -1, from = 0, to = -1;
    if (!number(cl, "platform", -1, 99, platform, error) || !number(cl, "from", 0, 999999999, from, error) ||
        !number(cl, "to", -1, 999999999, to, error))
        return fail(error);
    if (to != -1 && to < from) return fail("--to must not be below --from");
    // A "|" would split the answer in the wrong place.
    if (m.text.find('|') != std::string::npos || (m.link && m.link->find('|') != std::string::npos))
        return fail("texts and links must not contain '|'");
    if (m.gameId.size() > kMaxGameIdLength) return fail("--game is too long");
    m.platform = static_cast<int>(platform);
    m.fromLaunch = from;
    m.toLaunch = to;
    Store store;
    if (!openStore(cl, store)) return 1;
    std::int64_t id = store.addNews(m, error);
    if (!id) {
        std::fprintf(stderr, "ludo-services: %s\n", error.c_str());
        return 1;
    }
    std::printf("added news %lld\n", static_cast<long long>(id));
    return 0;
}

int newsList(const CommandLine& cl) {
    std::string error;
    if (!onlyFlags(cl, {}, error)) return fail(error);
    Store store;
    if (!openStore(cl, store)) return 1;
    std::printf("id\tgame\tplatform\tlaunches\tanswer\n");
    for (const NewsMessage& m : store.listNews()) {
        std::string launches = std::to_string(m.fromLaunch) + ".." + (m.toLaunch < 0 ? "" : std::to_string(m.toLaunch));
        std::printf("%lld\t%s\t%s\t%s\t%s\n", static_cast<long long>(m.id), m.gameId.empty() ? "*" : m.gameId.c_str(),
                    m.platform < 0 ? "*" : std::to_string(m.platform).c_str(), launches.c_str(), m.answer().c_str());
    }
    return 0;
}

int newsRemove(const CommandLine& cl) {
    std::string error;
    if (!onlyFlags(cl, {}, error)) return fail(error);
    auto id = parseDecimal(cl.words[2], 18);
    if (!id) return fail("news remove needs a message id");
    Store store;
    if (!openStore(cl, store)) return 1;
    if (!store.removeNews(*id)) {
        std::fprintf(stderr, "ludo-services: no news %lld\n", *id);
        return 1;
    }
    std::printf("removed news %lld\n", *id);
    return 0;
}

int ratings(const CommandLine& cl) {
    std::string error;
    if (!onlyFlags(cl, {}, error)) return fail(error);
    Store store;
    if (!openStore(cl, store)) return 1;
    RatingSummary r = store.ratings();
    std::printf("ratings %lld\n", r.total);
    for (int star = 1; star <= 5; ++star) std::printf("stars %d: %lld\n", star, r.perStar[star]);
    for (const auto& [app, n] : r.perApp) std::printf("app %s: %lld\n", app.c_str(), n);
    return 0;
}

}  // namespace

const char* usage() {
    return "usage: ludo-services [serve] [--db PATH] [--port N] [--bind ADDR] [--max-body BYTES] [--rate N]\n"
           "       ludo-services news add --text TEXT [--link LINK] [--game ID] [--platform N] [--from N] [--to N]\n"
           "       ludo-services news list | news remove ID | ratings\n"
           "  --db PATH        the database (default ludo-services.sqlite)\n"
           "  --port N         TCP port, 0 for any free one (default 8088)\n"
           "  --bind ADDR      address to listen on (default 127.0.0.1)\n"
           "  --max-body N     largest request body in bytes (default 4096)\n"
           "  --rate N         requests per minute per client address, 0 = no limit (default 120)\n"
           "  news add: --game and --platform (-1) default to every game and platform; --from and --to\n"
           "            bound the launch count (--to -1: no end); an empty --link still adds the \"|\"\n";
}

bool splitCommandLine(int argc, char** argv, CommandLine& out, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            out.words = {"help"};
            return true;
        }
        if (a.rfind("--", 0) != 0) {
            out.words.push_back(a);
            continue;
        }
        std::string name = a.substr(2), value;
        std::size_t eq = name.find('=');
        if (eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.resize(eq);
        } else if (i + 1 < argc) {
            value = argv[++i];
        } else {
            error = "missing value for " + a;
            return false;
        }
        out.flags[name] = value;
    }
    return true;
}

int runCommand(const CommandLine& cl) {
    const auto& w = cl.words;
    if (w.size() == 1 && w[0] == "help") {
        std::fputs(usage(), stdout);
        return 0;
    }
    if (w.empty() || (w.size() == 1 && w[0] == "serve")) return serve(cl);
    if (w.size() == 2 && w[0] == "news" && w[1] == "add") return newsAdd(cl);
    if (w.size() == 2 && w[0] == "news" && w[1] == "list") return newsList(cl);
    if (w.size() == 3 && w[0] == "news" && w[1] == "remove") return newsRemove(cl);
    if (w.size() == 1 && w[0] == "ratings") return ratings(cl);
    return fail("unknown command");
}

}  // namespace services

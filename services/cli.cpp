/*
 * Turns a command line into one run of the server or one admin task. splitCommandLine sorts the
 * arguments into words and flags, and runCommand chooses the command by its words. Each command
 * checks its flags before it opens the database, then returns 0 for success, 1 when the work
 * failed or 2 for a wrong command line. The server command keeps running until a stop signal
 * arrives, and for that blockStopSignals has to be called before any thread starts.
 */
#include "services/cli.h"

#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#include <thread>

#include "base/flags.h"
#include "services/form.h"
#include "services/server.h"
#include "services/store.h"

namespace services {
namespace {

const char* kDefaultDb = "ludo-services.sqlite";

// The one list of stop signals, used to block, unblock and wait for them. A signal added here is
// therefore handled alike in all three places.
sigset_t stopSignalSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

// Reads an optional numeric flag. When the flag is absent, out keeps what the caller put there,
// which is how defaults work; on an error out is unchanged as well. A minus sign is cut off before
// parsing and applied afterwards: "-1" parses as 1 and is compared with the bounds as -1.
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
        // Every command accepts --db, so callers list just their own flags.
        bool known = name == "db";
        for (const char* a : allowed) known = known || name == a;
        if (!known) {
            error = "unknown flag --" + name;
            return false;
        }
    }
    return true;
}

// Returns null after printing the reason, so callers simply return 1. Admin commands work one step
// at a time and keep the default of a single connection; serve passes its own size.
std::unique_ptr<Store> openStoreOf(const CommandLine& cl, unsigned poolSize = 1) {
    auto it = cl.flags.find("db");
    std::string where = it == cl.flags.end() ? kDefaultDb : it->second;
    std::string error;
    if (auto store = openStore(where, poolSize, error)) return store;
    // A server address may carry a password: name only the kind of database.
    std::string shown = isPostgresAddress(where) ? std::string("(PostgreSQL)") : where;
    std::fprintf(stderr, "ludo-services: cannot open the database %s: %s\n", shown.c_str(), error.c_str());
    return nullptr;
}

// For mistakes in the command line alone, since it prints the whole usage text after the error.
// Failures of the database or the network are printed without it and return 1.
int fail(const std::string& error) {
    std::fprintf(stderr, "ludo-services: %s\n%s", error.c_str(), usage());
    return 2;
}

// Raises the limit of open descriptors to what the system allows: every
// parked connection holds one.
void raiseDescriptorLimit() {
    rlimit r{};
    // A process may raise its soft limit up to the hard one without special rights. If either call
    // fails, the server goes on with the limit it had.
    if (getrlimit(RLIMIT_NOFILE, &r) == 0 && r.rlim_cur < r.rlim_max) {
        r.rlim_cur = r.rlim_max;
        setrlimit(RLIMIT_NOFILE, &r);
    }
}

// Expects SIGINT and SIGTERM to be blocked already in the calling thread: the threads started
// below inherit that mask, and sigwait needs it.
int serve(const CommandLine& cl) {
    const sigset_t stopSignals = stopSignalSet();
    std::string error;
    if (!onlyFlags(cl,
                   {"port", "bind", "max-body", "rate", "threads", "workers", "request-timeout", "idle-timeout",
                    "max-per-address", "max-connections", "news-cache", "db-pool"},
                   error))
        return fail(error);
    ServerConfig config;
    HttpServerConfig& http = config.http;
    // Each variable starts with the configured default, which number() replaces if the flag is
    // given. Timeouts are in seconds here and in milliseconds in the config. The flag --db-pool
    // starts at 1, so a pool of 0 can stand for "not given"; with 4 workers it then becomes 5.
    long long port = http.port, maxBody = static_cast<long long>(http.limits.maxBody), rate = config.ratePerMinute,
              loops = http.loops, workers = http.workers, requestTimeout = http.requestTimeoutMs / 1000,
              idleTimeout = http.idleTimeoutMs / 1000, perAddress = http.maxPerAddress,
              maxConnections = http.maxConnections, pool = 0, newsCache = config.newsMaxAge.count() / 1000;
    // All ranges are checked before the casts below narrow the values. The upper bounds make them
    // fit: the longest timeout, 3600 s, becomes 3600000 ms, well inside an int. Checking stops at
    // the first bad flag, and the error names that one.
    if (!number(cl, "port", 0, 65535, port, error) || !number(cl, "max-body", 16, 1 << 20, maxBody, error) ||
        !number(cl, "rate", 0, 1000000, rate, error) || !number(cl, "threads", 1, 64, loops, error) ||
        !number(cl, "workers", 1, 256, workers, error) ||
        !number(cl, "request-timeout", 1, 3600, requestTimeout, error) ||
        !number(cl, "idle-timeout", 1, 3600, idleTimeout, error) ||
        !number(cl, "max-per-address", 1, 1000000, perAddress, error) ||
        !number(cl, "max-connections", 1, 1000000, maxConnections, error) ||
        !number(cl, "db-pool", 1, 256, pool, error) || !number(cl, "news-cache", 0, 3600, newsCache, error))
        return fail(error);
    if (auto it = cl.flags.find("bind"); it != cl.flags.end()) http.bindAddress = it->second;
    http.port = static_cast<int>(port);
    http.limits.maxBody = static_cast<std::size_t>(maxBody);
    http.loops = static_cast<unsigned>(loops);
    http.workers = static_cast<unsigned>(workers);
    http.requestTimeoutMs = static_cast<int>(requestTimeout * 1000);
    http.idleTimeoutMs = static_cast<int>(idleTimeout * 1000);
    http.maxPerAddress = static_cast<unsigned>(perAddress);
    http.maxConnections = static_cast<unsigned>(maxConnections);
    config.ratePerMinute = static_cast<unsigned>(rate);
    config.newsMaxAge = std::chrono::seconds(newsCache);
    // One connection per worker, and one more for the news copy's checks, so
    // that an event loop never waits for a worker's connection.
    if (pool == 0) pool = workers + 1;

    auto store = openStoreOf(cl, static_cast<unsigned>(pool));
    if (!store) return 1;
    // Done before the server exists, so that its sockets already fall under the raised limit.
    raiseDescriptorLimit();
    // Declared after the store, so it is destroyed first and the store outlives it.
    Server server(config, *store);
    // Binding comes before the thread starts: a failure can return at once with no thread to join,
    // and the port is settled before it is announced.
    if (!server.bind(error)) {
        std::fprintf(stderr, "ludo-services: %s\n", error.c_str());
        return 1;
    }
    // The stop signals stay blocked in every thread and wait for the sigwait
    // below, so one that comes at any moment (before the address is
    // announced too) is never lost; a stop() that comes before run() has
    // begun makes it return at once.
    std::thread worker([&server] { server.run(); });
    // Programs that start the server read this line. The bench takes the number after the last
    // colon as the port, so this has to stay the first line on stdout, with the port at its end.
    std::printf("listening on %s:%d\n", http.bindAddress.c_str(), server.port());
    // Output to a pipe is held back in a buffer; without the flush a parent waiting for the line
    // would not see it while the server runs.
    std::fflush(stdout);
    logLine("serving news at " + config.newsPath + " and ratings at " + config.ratingPath);
    int sig = 0;
    sigwait(&stopSignals, &sig);
    logLine("stopping");
    // The stop has to come before the join, which waits for run() to return. Leaving without the
    // join would end the program, as a std::thread must not be destroyed while joinable.
    server.stop();
    worker.join();
    return 0;
}

// Checks everything before opening the database, so a refused message never reaches it.
int newsAdd(const CommandLine& cl) {
    std::string error;
    if (!onlyFlags(cl, {"text", "link", "game", "platform", "from", "to"}, error)) return fail(error);
    NewsMessage m;
    auto text = cl.flags.find("text");
    if (text == cl.flags.end() || text->second.empty()) return fail("news add needs --text");
    m.text = text->second;
    if (auto link = cl.flags.find("link"); link != cl.flags.end()) m.link = link->second;
    if (auto game = cl.flags.find("game"); game != cl.flags.end()) m.gameId = game->second;
    // These are the values without flags: any platform, from launch 0, no end. With --from 10
    // alone, to stays -1 and the range check below is skipped; --from 10 --to 5 is refused.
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
    auto store = openStoreOf(cl);
    if (!store) return 1;
    std::int64_t id = store->addNews(m, error);
    // An id of 0 means that nothing was added, with the reason in error.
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
    auto store = openStoreOf(cl);
    if (!store) return 1;
    std::vector<NewsMessage> news;
    if (!store->listNews(news, error)) {
        std::fprintf(stderr, "ludo-services: %s\n", error.c_str());
        return 1;
    }
    std::printf("id\tgame\tplatform\tlaunches\tanswer\n");
    for (const NewsMessage& m : news) {
        // A range from 10 to 20 prints as "10..20", and one without an end as "10..".
        std::string launches = std::to_string(m.fromLaunch) + ".." + (m.toLaunch < 0 ? "" : std::to_string(m.toLaunch));
        std::printf("%lld\t%s\t%s\t%s\t%s\n", static_cast<long long>(m.id), m.gameId.empty() ? "*" : m.gameId.c_str(),
                    m.platform < 0 ? "*" : std::to_string(m.platform).c_str(), launches.c_str(), m.answer().c_str());
    }
    return 0;
}

int newsRemove(const CommandLine& cl) {
    std::string error;
    if (!onlyFlags(cl, {}, error)) return fail(error);
    // runCommand comes here with exactly three words, so words[2] exists.
    auto id = parseDecimal(cl.words[2], 18);
    if (!id) return fail("news remove needs a message id");
    auto store = openStoreOf(cl);
    if (!store) return 1;
    if (!store->removeNews(*id)) {
        std::fprintf(stderr, "ludo-services: no news %lld\n", *id);
        return 1;
    }
    std::printf("removed news %lld\n", *id);
    return 0;
}

int ratings(const CommandLine& cl) {
    std::string error;
    if (!onlyFlags(cl, {}, error)) return fail(error);
    auto store = openStoreOf(cl);
    if (!store) return 1;
    RatingSummary r = store->ratings();
    // The bench parses the count from the start of this output with "ratings %ld"; changing the
    // wording or printing something before it breaks that check.
    std::printf("ratings %lld\n", r.total);
    // perStar is indexed by the star itself, so index 0 is not printed.
    for (int star = 1; star <= 5; ++star) std::printf("stars %d: %lld\n", star, r.perStar[star]);
    for (const auto& [app, n] : r.perApp) std::printf("app %s: %lld\n", app.c_str(), n);
    return 0;
}

}  // namespace

// Goes to stdout for help and to stderr after a command-line error. The defaults named here are
// plain text, not read from the config, so a changed default has to be changed here too.
const char* usage() {
    return "usage: ludo-services [serve] [--db PATH|URL] [--port N] [--bind ADDR] [--max-body BYTES] [--rate N] ...\n"
           "       ludo-services news add --text TEXT [--link LINK] [--game ID] [--platform N] [--from N] [--to N]\n"
           "       ludo-services news list | news remove ID | ratings\n"
           "  --db PATH|URL          a SQLite file (default ludo-services.sqlite) or a PostgreSQL\n"
           "                         address postgresql://USER@HOST:PORT/DB that several instances share\n"
           "  --port N               TCP port, 0 for any free one (default 8088)\n"
           "  --bind ADDR            address to listen on (default 127.0.0.1)\n"
           "  --max-body N           largest request body in bytes (default 4096)\n"
           "  --rate N               requests per minute per client address, 0 = no limit (default 120)\n"
           "  --threads N            event-loop threads (default 2)\n"
           "  --workers N            threads that write ratings (default 4)\n"
           "  --request-timeout S    seconds a request may take to arrive whole (default 10)\n"
           "  --idle-timeout S       seconds a kept-alive connection may sit idle (default 5)\n"
           "  --max-per-address N    open connections per client address (default 32)\n"
           "  --max-connections N    open connections in all (default 10000)\n"
           "  --news-cache S         with PostgreSQL: seconds a served copy of the news lives (default 3)\n"
           "  --db-pool N            with PostgreSQL: connections to the database (default workers + 1)\n"
           "  news add: --game and --platform (-1) default to every game and platform; --from and --to\n"
           "            bound the launch count (--to -1: no end); an empty --link still adds the \"|\"\n";
}

// Words and flags may come in any order: "--db x news list" and "news list --db x" give the same
// result. Flag names are not checked here, as each command knows its own.
bool splitCommandLine(int argc, char** argv, CommandLine& out, std::string& error) {
    base::ArgReader args(argc, argv, base::ArgReader::EqualsForm::Accepted);
    while (args.next()) {
        const std::string a = args.arg();
        if (a == "--help" || a == "-h") {
            // Help replaces the words collected so far and ends the parsing, so later arguments
            // are not looked at, not even a flag without its value.
            out.words = {"help"};
            return true;
        }
        // An argument with a single dash, such as "-x", counts as a word too, and alone it ends as
        // an unknown command.
        if (a.rfind("--", 0) != 0) {
            out.words.push_back(a);
            continue;
        }
        std::string name = args.name().substr(2), value;
        if (!args.value(value)) {
            error = "missing value for " + a;
            return false;
        }
        // A flag given twice keeps its last value.
        out.flags[name] = value;
    }
    return true;
}

// A new thread inherits the signal mask of the one that creates it, so this must run first; a
// thread started earlier could still take a stop signal and end the process. With SIGPIPE ignored,
// writing to a connection the client has closed returns an error instead of killing the server.
void blockStopSignals() {
    sigset_t set = stopSignalSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    signal(SIGPIPE, SIG_IGN);
}

// The number of words has to match exactly: "news list extra" is an unknown command, not a list
// with something ignored.
int runCommand(const CommandLine& cl) {
    const auto& w = cl.words;
    if (!(w.empty() || (w.size() == 1 && w[0] == "serve"))) {
        // An admin command stops at a signal as any program does.
        sigset_t set = stopSignalSet();
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    }
    if (w.size() == 1 && w[0] == "help") {
        std::fputs(usage(), stdout);
        return 0;
    }
    // No words at all means serve, so "ludo-services --port 0" starts the server.
    if (w.empty() || (w.size() == 1 && w[0] == "serve")) return serve(cl);
    if (w.size() == 2 && w[0] == "news" && w[1] == "add") return newsAdd(cl);
    if (w.size() == 2 && w[0] == "news" && w[1] == "list") return newsList(cl);
    if (w.size() == 3 && w[0] == "news" && w[1] == "remove") return newsRemove(cl);
    if (w.size() == 1 && w[0] == "ratings") return ratings(cl);
    return fail("unknown command");
}

}  // namespace services

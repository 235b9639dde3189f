// services-bench: the real ludo-services under load, each figure printed
// beside its goal.
//
//   services-bench [--server PATH] [--server-cores 0,1] [--client-cores 2-9]
//                  [--seconds 3] [--extra ARG,...]
//
// The server runs as its own process pinned to the server cores, with its
// defaults (two event loops, 5 s idle and 10 s request deadlines, 32
// connections per address) and no rate limit, on a SQLite file in a
// temporary folder. Clients are threads of this program pinned to the
// client cores, each on one kept-alive connection from a loopback address
// of its own group (127.0.0.x count as different clients to the bound per
// address). Rows:
//
//   news, 1 client            GET of the news, one request at a time
//   news, 32 clients          the same from 32 connections at once
//   news, 32 clients beside 64 slow and 500 idle connections: the slow ones
//                             send one header byte per second, the idle
//                             ones nothing, opened just before the row
//   ratings, 32 clients       POST of a rating; afterwards the rows in the
//                             database are counted against the "ok" answers
//
// Server CPU is the sum over its threads of the scheduler's nanosecond
// account, over the row's time and the server's cores; "preempted" counts
// the times the scheduler gave the server's cores to other work while a
// server thread could run (on a shared machine, the cause of a long tail). Resident memory is
// sampled every 50 ms through every row; the peak is printed.
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/child_process.h"
#include "services/bench/bench_process.h"

using namespace servicesbench;
namespace fs = std::filesystem;

namespace {

struct Options {
    std::string server;
    std::vector<int> serverCores{0, 1}, clientCores{2, 3, 4, 5, 6, 7, 8, 9};
    double seconds = 3;
    std::vector<std::string> extra;
};

struct Row {
    double perSecond = 0, p50ms = 0, p99ms = 0, cpuPerCore = 0;
    long answered = 0, failed = 0, preempted = 0;
};

const std::string kNewsRequest =
    "GET /vip/news.php?gid=org.ludo.board&v=1.0&pf=2&l=12 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

std::string ratingRequest(int i) {
    std::string body = "rating=" + std::to_string(1 + i % 5) + "&id=player" + std::to_string(i) + "&app=Ludo";
    return "POST /vip/registerRating.php HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
           "application/x-www-form-urlencoded\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

// `clients` threads, each on its own connection from `from`, sending
// requests back to back for the options' time.
Row runClients(const Options& o, const Server& s, int clients, const std::string& from, bool ratings) {
    std::atomic<bool> go{false}, stop{false};
    std::vector<std::vector<double>> latencies(static_cast<std::size_t>(clients));
    std::vector<long> ok(static_cast<std::size_t>(clients), 0), failed(static_cast<std::size_t>(clients), 0);
    std::vector<std::thread> threads;
    std::atomic<int> ready{0};
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            base::pinToCores(o.clientCores);
            Connection conn(s.port, from);
            auto& lat = latencies[static_cast<std::size_t>(c)];
            // Touched before the row, so that page faults of the record do
            // not show as the server's latency.
            lat.resize(1 << 20);
            lat.clear();
            ++ready;
            while (!go) std::this_thread::yield();
            int i = c * 10000000;
            while (!stop && conn.ok()) {
                std::string request = ratings ? ratingRequest(i++) : kNewsRequest;
                auto t0 = Clock::now();
                int status = conn.exchange(request);
                lat.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                (status == 200 ? ok : failed)[static_cast<std::size_t>(c)]++;
            }
        });
    }
    while (ready < clients) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    double cpu0 = cpuSeconds(s.pid);
    long preempted0 = preemptions(s.pid);
    auto t0 = Clock::now();
    go = true;
    std::this_thread::sleep_for(std::chrono::duration<double>(o.seconds));
    stop = true;
    for (auto& t : threads) t.join();
    double elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
    Row r;
    std::vector<double> all;
    for (std::size_t c = 0; c < latencies.size(); ++c) {
        all.insert(all.end(), latencies[c].begin(), latencies[c].end());
        r.answered += ok[c];
        r.failed += failed[c];
    }
    r.perSecond = static_cast<double>(r.answered) / elapsed;
    r.p50ms = percentile(all, 0.50);
    r.p99ms = percentile(all, 0.99);
    r.preempted = preemptions(s.pid) - preempted0;
    r.cpuPerCore =
        (cpuSeconds(s.pid) - cpu0) / elapsed / static_cast<double>(std::max<std::size_t>(1, o.serverCores.size()));
    return r;
}

// 64 connections that trickle one header byte per second and 500 that
// send nothing, spread over addresses so that none passes the bound.
class Bystanders {
public:
    Bystanders(int port) {
        for (int i = 0; i < 64; ++i) {
            slow_.push_back(std::make_unique<Connection>(port, "127.0.1." + std::to_string(1 + i / 16)));
            const std::string start = "GET /vip/news.php?gid=&v=&pf=2&l=1 HTTP/1.1\r\nX-Slow: ";
            if (slow_.back()->ok()) send(slow_.back()->fd(), start.data(), start.size(), MSG_NOSIGNAL);
        }
        for (int i = 0; i < 500; ++i)
            idle_.push_back(std::make_unique<Connection>(port, "127.0.2." + std::to_string(1 + i / 25)));
        thread_ = std::thread([this] {
            while (!stop_) {
                for (auto& c : slow_)
                    if (c->ok()) send(c->fd(), "a", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
                for (int i = 0; i < 10 && !stop_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
    }
    ~Bystanders() {
        stop_ = true;
        thread_.join();
    }
    // Connections the server has not closed.
    int open() const {
        int n = 0;
        for (const auto* group : {&slow_, &idle_})
            for (const auto& c : *group) {
                char b;
                if (c->ok() && recv(c->fd(), &b, 1, MSG_DONTWAIT | MSG_PEEK) < 0 && errno == EAGAIN) ++n;
            }
        return n;
    }

private:
    std::vector<std::unique_ptr<Connection>> slow_, idle_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Samples the server's resident memory while it lives.
class MemoryWatch {
public:
    explicit MemoryWatch(pid_t pid)
        : thread_([this, pid] {
              while (!stop_) {
                  peak_ = std::max(peak_.load(), rssKiB(pid));
                  std::this_thread::sleep_for(std::chrono::milliseconds(50));
              }
          }) {}
    ~MemoryWatch() {
        stop_ = true;
        thread_.join();
    }
    long peakKiB() const { return peak_; }

private:
    std::atomic<bool> stop_{false};
    std::atomic<long> peak_{0};
    std::thread thread_;
};

const char* verdict(bool met) { return met ? "met" : "NOT met"; }

void printRow(const char* name, const Row& r, const std::string& goal, bool met) {
    std::printf(
        "%-42s %9.0f req/s  p50 %6.3f ms  p99 %6.3f ms  server cpu/core %3.0f%%  preempted %ld  (%ld ok, %ld failed)\n",
        name, r.perSecond, r.p50ms, r.p99ms, r.cpuPerCore * 100, r.preempted, r.answered, r.failed);
    std::printf("%-42s goal: %s  -> %s\n", "", goal.c_str(), verdict(met));
}

Options parse(int argc, char** argv) {
    Options o;
    o.server = (fs::path(argv[0]).parent_path() / "ludo-services").string();
    for (int i = 1; i < argc; i += 2) {
        std::string f = argv[i];
        if (f == "--help" || f == "-h") {
            std::printf(
                "services-bench: the real ludo-services under load, each figure beside its goal\n"
                "usage: services-bench [--server PATH] [--server-cores 0,1] [--client-cores 2-9]\n"
                "                      [--seconds 3] [--extra ARG,...]\n"
                "  --server        the ludo-services to run (default: the one beside this program)\n"
                "  --server-cores  the cores the server is pinned to\n"
                "  --client-cores  the cores of the client threads\n"
                "  --seconds       measured time per row\n"
                "  --extra         more arguments for `ludo-services serve`, comma-separated\n"
                "Rows: news with 1 and 32 kept-alive clients, 32 beside 64 slow and 500 idle connections,\n"
                "ratings with 32 clients (stored rows counted); the server's peak memory.\n");
            std::exit(0);
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "services-bench: %s needs a value (--help lists the flags)\n", f.c_str());
            std::exit(2);
        }
        std::string v = argv[i + 1];
        if (f == "--server") o.server = v;
        else if (f == "--server-cores") o.serverCores = parseCores(v);
        else if (f == "--client-cores") o.clientCores = parseCores(v);
        else if (f == "--seconds") o.seconds = std::atof(v.c_str());
        else if (f == "--extra") {
            std::size_t pos = 0;
            while (pos <= v.size()) {
                std::size_t comma = v.find(',', pos);
                if (comma == std::string::npos) comma = v.size();
                if (comma > pos) o.extra.push_back(v.substr(pos, comma - pos));
                pos = comma + 1;
            }
        } else {
            std::fprintf(stderr, "services-bench: unknown flag %s\n", f.c_str());
            std::exit(2);
        }
    }
    return o;
}

// "ratings N" from the admin command's summary.
long storedRatings(const std::string& server, const std::string& db) {
    std::string command = "'" + server + "' ratings --db '" + db + "'";
    FILE* p = popen(command.c_str(), "r");
    long n = -1;
    if (p && std::fscanf(p, "ratings %ld", &n) != 1) n = -1;
    if (p) pclose(p);
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    signal(SIGPIPE, SIG_IGN);
    setvbuf(stdout, nullptr, _IOLBF, 0);
    Options o = parse(argc, argv);
    std::string dir = (fs::temp_directory_path() / ("services-bench-" + std::to_string(getpid()))).string();
    fs::create_directories(dir);
    std::string db = dir + "/bench.sqlite";
    std::vector<std::string> args{o.server, "serve", "--db", db, "--port", "0", "--rate", "0"};
    args.insert(args.end(), o.extra.begin(), o.extra.end());
    // The request log goes where a deployment would send it: here, nowhere.
    int devnull = open("/dev/null", O_WRONLY);
    int savedErr = dup(STDERR_FILENO);
    dup2(devnull, STDERR_FILENO);
    Server s = startServer(args, o.serverCores);
    dup2(savedErr, STDERR_FILENO);
    // Every thread of the bench (clients, watchers) stays off the server's cores.
    base::pinToCores(o.clientCores);
    if (s.port == 0) {
        std::fprintf(stderr, "services-bench: the server did not start (%s)\n", o.server.c_str());
        return 1;
    }
    std::string add = "'" + o.server + "' news add --db '" + db +
                      "' --text 'Board night on Friday' --link "
                      "https://example.com/news --game org.ludo.board --from 10 > /dev/null";
    if (std::system(add.c_str()) != 0) return 1;

    std::printf("ludo-services bench: server %s pinned to cores %s, clients on cores %s, %.1f s per row\n",
                o.server.c_str(), coresText(o.serverCores).c_str(), coresText(o.clientCores).c_str(), o.seconds);
    MemoryWatch memory(s.pid);

    Row one = runClients(o, s, 1, "127.0.0.1", false);
    printRow("news, 1 kept-alive client", one, ">= 10000 req/s", one.perSecond >= 10000);
    Row many = runClients(o, s, 32, "127.0.0.2", false);
    printRow("news, 32 kept-alive clients", many, ">= 50000 req/s, p99 <= 5 ms",
             many.perSecond >= 50000 && many.p99ms <= 5);
    Row beside;
    int stillOpen = 0;
    {
        Bystanders bystanders(s.port);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        beside = runClients(o, s, 32, "127.0.0.3", false);
        stillOpen = bystanders.open();
    }
    char goal[96];
    std::snprintf(goal, sizeof goal, ">= 80%% of the row above (%.0f req/s): %.0f%%", 0.8 * many.perSecond,
                  100 * beside.perSecond / std::max(1.0, many.perSecond));
    printRow("news, 32 clients + 64 slow + 500 idle", beside, goal, beside.perSecond >= 0.8 * many.perSecond);
    std::printf("%-42s %d of 564 slow and idle connections still open at the end of the row\n", "", stillOpen);

    Row rated = runClients(o, s, 32, "127.0.0.4", true);
    long stored = storedRatings(o.server, db);
    printRow("ratings, 32 kept-alive clients (SQLite)", rated, ">= 2000 posts/s, every row stored",
             rated.perSecond >= 2000 && stored == rated.answered);
    std::printf("%-42s %ld rows stored for %ld \"ok\" answers\n", "", stored, rated.answered);

    long peak = std::max(memory.peakKiB(), peakRssKiB(s.pid));
    std::printf("%-42s %.1f MB peak resident (VmHWM %.1f MB)\n", "server memory", peak / 1024.0,
                peakRssKiB(s.pid) / 1024.0);
    std::printf("%-42s goal: <= 30 MB  -> %s\n", "", verdict(peak <= 30 * 1024));
    stopServer(s);
    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
}

/*
 * Serves HTTP connections from a few epoll threads, each the sole user of the connections it has
 * adopted, so these need no lock. Bytes go from recv into `in`, through parseRequest to the
 * handler, and come back as text in `out`, which flush sends. Work that may block goes to the
 * WorkQueue; its answer returns through a mutex-guarded list and an eventfd that wakes the owning
 * loop. The loops share Impl: listener, address bound, stop flag and the list of loops. bind must
 * succeed before run, which otherwise returns at once; run then blocks until stop is called and
 * the loops have drained.
 */
#include "services/http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "services/address_bound.h"
#include "services/work_queue.h"

namespace services {
namespace {

using Clock = std::chrono::steady_clock;

// Answers waiting to be sent beyond this stop the reading of further
// requests from that connection until the client reads them.
constexpr std::size_t kMaxPendingOut = 64 * 1024;
// How often the loops look for connections past their deadlines.
constexpr int kSweepMs = 100;
// How long a refused connection may take to read its answer before it is cut.
constexpr int kLingerMs = 1000;

// A deferred answer takes a connection from Reading to Busy and back; Closing is final. One
// request per connection is with a worker at a time, which keeps pipelined answers in request
// order.
enum class Phase {
    Reading,  // between requests or inside one
    Busy,     // a worker is answering the last request
    Closing,  // the answer is out and the write side shut; draining to EOF
};

struct Connection {
    int fd = -1;
    // The kernel reuses descriptor numbers, so `fd` alone cannot tell this connection from a later
    // one; the id can.
    std::uint64_t id = 0;
    std::string client;
    std::string in, out;
    // Offset of the first unsent byte of `out`. With 1000 bytes in `out` and `sent` at 400,
    // pending() is 600 and the next send starts at byte 400.
    std::size_t sent = 0;
    Phase phase = Phase::Reading;
    // True while `in` holds the start of an unfinished request. It decides whether sweep applies
    // the request deadline or the idle one.
    bool requestStarted = false;
    bool continueSent = false;  // "100 Continue" for the request being read
    bool closeAfterWrite = false;
    Clock::time_point requestStart, lastActivity, closingSince;
    // The event mask last given to epoll, so that settle makes a system call only when the mask
    // changes.
    std::uint32_t interest = 0;
    std::size_t pending() const { return out.size() - sent; }
};

// Names the connection by fd and id, not by pointer, because it may be dropped while the worker
// runs. The request travels along because answer() needs its keepAlive and the logger is given it.
struct Done {
    int fd;
    std::uint64_t id;
    HttpRequest request;
    HttpAnswer answer;
};

// A connection accepted by one loop for another.
struct Handover {
    int fd;
    std::string client;
};

class Loop;

}  // namespace

struct HttpServer::Impl {
    HttpServerConfig config;
    RequestHandler handler;
    AnswerLogger logger;
    // accept() takes a place for a connection, and whichever loop ends up closing it gives the
    // place back. A close without the release would use up the limit for good.
    AddressBound bound;
    int listener = -1;
    int stopFd = -1;  // never drained: once written, every loop sees it
    std::atomic<bool> stopping{false};
    std::atomic<std::uint64_t> nextId{1};
    // Accepted connections go to the loops in turn, so that a burst of
    // connections (all seen by whichever loop woke first) is shared out.
    std::vector<Loop*> loops;
    // Taken modulo the number of loops: with two loops the values 0, 1, 2 pick loops 0, 1, 0.
    std::atomic<unsigned> nextLoop{0};
    std::mutex refusalLogMutex;
    Clock::time_point lastRefusalLog;

    // `bound` reads the member `config`, not the parameter it was moved from; this works because
    // `config` is declared, and so initialised, first.
    Impl(HttpServerConfig c, RequestHandler h, AnswerLogger l)
        : config(std::move(c)),
          handler(std::move(h)),
          logger(std::move(l)),
          bound(config.maxPerAddress, config.maxConnections) {
        // Made here and not in run(), so that a stop() that comes before run() has a descriptor to
        // write to.
        stopFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    }
    ~Impl() {
        if (listener >= 0) ::close(listener);
        if (stopFd >= 0) ::close(stopFd);
    }

    // Logs at most one refusal a second across all loops, so that a flood of connections does not
    // flood the log. The 503 is for the log alone: the socket is already closed and the client was
    // sent nothing.
    void noteRefusal(const std::string& client) {
        std::lock_guard<std::mutex> lock(refusalLogMutex);
        auto now = Clock::now();
        if (now - lastRefusalLog < std::chrono::seconds(1)) return;
        lastRefusalLog = now;
        logger(client, nullptr, 503, 0);
    }
};

namespace {

// One epoll instance and the connections it watches. Other threads reach it in two ways,
// handOver() and the job pushed in process(); both add to a list under doneMutex_ and then write
// doneFd_.
class Loop {
public:
    Loop(HttpServer::Impl& server, WorkQueue& work) : s_(server), work_(work) {
        epoll_ = epoll_create1(EPOLL_CLOEXEC);
        doneFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        // Every loop watches the same listener; EPOLLEXCLUSIVE keeps one new connection from
        // waking them all.
        watch(s_.listener, EPOLLIN | EPOLLEXCLUSIVE, kListenerTag);
        watch(s_.stopFd, EPOLLIN, kStopTag);
        watch(doneFd_, EPOLLIN, kDoneTag);
    }
    ~Loop() {
        // No erase here: removing entries would invalidate the iterator of this very loop.
        for (auto& [fd, c] : conns_) drop(*c, false);
        for (Handover& h : incoming_) {  // handed over after this loop had stopped
            ::close(h.fd);
            s_.bound.release(h.client);
        }
        ::close(doneFd_);
        ::close(epoll_);
    }

    // Runs on the loop's own thread until the drain ends. epoll_wait sleeps at most kSweepMs, so
    // deadlines and the end of the drain are noticed within about 100 ms even when no event comes.
    void run() {
        epoll_event events[128];
        Clock::time_point lastSweep = Clock::now(), drainUntil{};
        bool draining = false;
        for (;;) {
            if (s_.stopping && !draining) {
                draining = true;
                drainUntil = Clock::now() + std::chrono::milliseconds(s_.config.drainMs);
                epoll_ctl(epoll_, EPOLL_CTL_DEL, s_.listener, nullptr);
                // Seen; left in, it would wake every wait of the drain at once.
                epoll_ctl(epoll_, EPOLL_CTL_DEL, s_.stopFd, nullptr);
                // Connections with no answer under way go at once; those with a worker or with
                // unsent bytes get until drainUntil.
                closeAllBut([](const Connection& c) { return c.phase == Phase::Busy || c.pending() > 0; });
            }
            if (draining && (conns_.empty() || Clock::now() >= drainUntil)) break;
            int n = epoll_wait(epoll_, events, 128, kSweepMs);
            Clock::time_point now = Clock::now();
            for (int i = 0; i < n; ++i) {
                std::uint64_t tag = events[i].data.u64;
                if (tag == kListenerTag) accept(now);
                else if (tag == kStopTag) continue;
                else if (tag == kDoneTag) finishDone(now);
                else onEvent(static_cast<int>(tag), events[i].events, now);
            }
            // Measured by the clock and not by epoll_wait timing out, because a busy loop may
            // never time out.
            if (now - lastSweep >= std::chrono::milliseconds(kSweepMs)) {
                sweep(now);
                lastSweep = now;
            }
            if (draining)  // what was answered is out: nothing more will come
                closeAllBut([](const Connection& c) { return c.phase == Phase::Busy || c.pending() > 0; });
        }
    }

private:
    // A connection's tag is its descriptor, a small number, so tags at the top of the 64-bit range
    // cannot collide with one.
    static constexpr std::uint64_t kListenerTag = ~0ull, kStopTag = ~0ull - 1, kDoneTag = ~0ull - 2;

    void watch(int fd, std::uint32_t events, std::uint64_t tag) {
        epoll_event e{};
        e.events = events;
        e.data.u64 = tag;
        epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &e);
    }

    void accept(Clock::time_point now) {
        // At most 64 per wake, so that a burst does not hold up this loop's other connections. The
        // listener is level-triggered: what is left over wakes a loop again.
        for (int i = 0; i < 64; ++i) {
            sockaddr_storage addr{};
            socklen_t len = sizeof addr;
            int fd = accept4(s_.listener, reinterpret_cast<sockaddr*>(&addr), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) return;  // EAGAIN, or out of descriptors: the next wake tries again
            // The buffer is sized for IPv6, which leaves room for IPv4 too. A peer of any other
            // family is counted and logged as "?".
            char host[INET6_ADDRSTRLEN] = "?";
            if (addr.ss_family == AF_INET)
                inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&addr)->sin_addr, host, sizeof host);
            else if (addr.ss_family == AF_INET6)
                inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(&addr)->sin6_addr, host, sizeof host);
            std::string client = host;
            if (!s_.bound.take(client)) {
                ::close(fd);
                s_.noteRefusal(client);
                continue;
            }
            int one = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            Loop* target = s_.loops[s_.nextLoop++ % s_.loops.size()];
            // A connection this loop keeps needs neither the lock nor the wake-up, since accept()
            // already runs on its thread.
            if (target == this) adopt(fd, std::move(client), now);
            else target->handOver(fd, std::move(client));
        }
    }

public:
    // From another loop's thread: a connection for this loop.
    void handOver(int fd, std::string client) {
        {
            std::lock_guard<std::mutex> lock(doneMutex_);
            incoming_.push_back(Handover{fd, std::move(client)});
        }
        // Written after the push: a wake before it could find the list empty and leave the
        // connection waiting. Several writes add up in the eventfd, and one finishDone() takes
        // everything queued by then.
        std::uint64_t one = 1;
        ssize_t ignored = write(doneFd_, &one, sizeof one);
        (void)ignored;
    }

private:
    // Must run on this loop's thread, because conns_ has no lock. Bytes that came before the watch
    // are not lost: level-triggered epoll reports them at the next wait.
    void adopt(int fd, std::string client, Clock::time_point now) {
        auto c = std::make_unique<Connection>();
        c->fd = fd;
        c->id = s_.nextId++;
        c->client = std::move(client);
        c->lastActivity = now;
        c->interest = EPOLLIN;
        watch(fd, EPOLLIN, static_cast<std::uint64_t>(fd));
        conns_.emplace(fd, std::move(c));
    }

    // flush() and readFrom() return false once they have destroyed the connection, so `c` must not
    // be touched after that.
    void onEvent(int fd, std::uint32_t events, Clock::time_point now) {
        auto it = conns_.find(fd);
        // An earlier event of the same batch, such as a finished answer whose send failed, may
        // have dropped it.
        if (it == conns_.end()) return;
        Connection& c = *it->second;
        if (events & EPOLLOUT) {
            if (!flush(c, now)) return;
        }
        // epoll reports hang-ups and errors even when they were not asked for; recv then tells
        // what happened, and readFrom() drops the connection if it is gone.
        if (events & (EPOLLIN | EPOLLHUP | EPOLLERR)) {
            if (!readFrom(c, now)) return;
        }
        settle(c, now);
    }

    // Reads what the socket holds; false when the connection is gone.
    bool readFrom(Connection& c, Clock::time_point now) {
        char buf[16384];
        for (;;) {
            ssize_t n = recv(c.fd, buf, sizeof buf, 0);
            if (n > 0) {
                if (c.phase == Phase::Closing) continue;  // discarded: the answer is out
                c.in.append(buf, static_cast<std::size_t>(n));
                // A short read means the socket is most likely empty, which saves a recv that
                // would return EAGAIN. If more does come, epoll reports it.
                if (static_cast<std::size_t>(n) < sizeof buf) break;
                // Enough to refuse an oversized request: stop reading for now.
                if (c.in.size() > s_.config.limits.maxHeadBytes + s_.config.limits.maxBody + sizeof buf) break;
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
            if (n < 0 && errno == EINTR) continue;
            // The client has gone (or closed its side): nothing more to answer.
            drop(c);
            return false;
        }
        // While a worker is busy the bytes are just kept; finishDone() parses them once the answer
        // is there.
        if (c.phase == Phase::Reading) process(c, now);
        return true;
    }

    // Answers every complete request in the buffer, in order.
    void process(Connection& c, Clock::time_point now) {
        // Ends when a request goes to a worker, when an answer will close the connection, or when
        // 64 KiB of answers are unsent.
        while (c.phase == Phase::Reading && !c.closeAfterWrite && c.pending() < kMaxPendingOut) {
            if (c.in.empty()) {
                c.requestStarted = false;
                return;
            }
            HttpRequest request;
            ParseResult r = parseRequest(c.in, s_.config.limits, request);
            if (r.state == ParseState::Incomplete) {
                // Set at the first incomplete parse and left alone by later ones, so that a client
                // sending byte by byte cannot push its deadline back.
                if (!c.requestStarted) {
                    c.requestStarted = true;
                    c.requestStart = now;
                }
                if (r.wantsContinue && !c.continueSent) {
                    c.out += kContinue;
                    c.continueSent = true;
                }
                return;
            }
            if (r.state == ParseState::Refused) {
                // After a malformed request nobody can tell where the next one begins, so the rest
                // of the buffer is discarded.
                c.in.clear();
                s_.logger(c.client, nullptr, r.status, r.reason.size());
                c.out += httpResponse(r.status, r.reason, false);
                c.closeAfterWrite = true;
                return;
            }
            c.in.erase(0, r.consumed);
            c.continueSent = false;
            // The next request's clock starts with its first byte.
            c.requestStarted = !c.in.empty();
            c.requestStart = now;
            Dispatch d = s_.handler(request, c.client);
            if (d.now) {
                answer(c, request, *d.now);
                continue;
            }
            c.phase = Phase::Busy;
            // The job copies fd and id because `c` may be gone before it runs. `this` stays valid,
            // since HttpServer::run() ends the workers before it destroys the loops.
            int fd = c.fd;
            std::uint64_t id = c.id;
            work_.push([this, fd, id, request = std::move(request), job = std::move(d.later)]() mutable {
                HttpAnswer a = job();
                {
                    std::lock_guard<std::mutex> lock(doneMutex_);
                    done_.push_back(Done{fd, id, std::move(request), std::move(a)});
                }
                std::uint64_t one = 1;
                ssize_t ignored = write(doneFd_, &one, sizeof one);
                (void)ignored;
            });
        }
    }

    // Appends to `out` without sending, so that the answers to several pipelined requests can
    // leave together in the flush that settle() makes. Once the server is stopping, every answer
    // closes its connection.
    void answer(Connection& c, const HttpRequest& request, const HttpAnswer& a) {
        bool keep = request.keepAlive && !s_.stopping;
        s_.logger(c.client, &request, a.status, a.body.size());
        c.out += httpResponse(a.status, a.body, keep);
        if (!keep) c.closeAfterWrite = true;
    }

    void finishDone(Clock::time_point now) {
        std::uint64_t count;
        // The counter is reset before the lists are taken. In the other order, an entry added in
        // between would lose its wake-up.
        ssize_t ignored = read(doneFd_, &count, sizeof count);
        (void)ignored;
        std::vector<Done> done;
        std::vector<Handover> incoming;
        {
            std::lock_guard<std::mutex> lock(doneMutex_);
            // Swapped out so that the lock is held briefly: workers and other loops need not wait
            // while the answers are handled.
            done.swap(done_);
            incoming.swap(incoming_);
        }
        for (Handover& h : incoming) {
            // Another loop accepted it just before the stop. It was already counted, so it must be
            // released as well as closed.
            if (s_.stopping) {
                ::close(h.fd);
                s_.bound.release(h.client);
            } else {
                adopt(h.fd, std::move(h.client), now);
            }
        }
        for (Done& d : done) {
            auto it = conns_.find(d.fd);
            // If fd 7 had id 12 when the job began and now belongs to id 31, the answer is
            // discarded and not sent to a stranger.
            if (it == conns_.end() || it->second->id != d.id) continue;  // the client left meanwhile
            Connection& c = *it->second;
            // Must come before process(), whose loop runs only in this phase; it then takes up the
            // requests that arrived during the wait.
            c.phase = Phase::Reading;
            answer(c, d.request, d.answer);
            process(c, now);
            settle(c, now);
        }
    }

    // Writes what is pending; false when the connection is gone.
    bool flush(Connection& c, Clock::time_point now) {
        while (c.pending() > 0) {
            // MSG_NOSIGNAL turns a write to a closed peer into an error return; the default
            // SIGPIPE would end the process.
            ssize_t n = send(c.fd, c.out.data() + c.sent, c.pending(), MSG_NOSIGNAL);
            if (n > 0) {
                c.sent += static_cast<std::size_t>(n);
                // Any progress restarts the write timeout, so a slow reader is kept and a stalled
                // one is not. Reading does not move this time.
                c.lastActivity = now;
                continue;
            }
            // The socket is full but the connection lives: settle() will ask for EPOLLOUT.
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
            if (n < 0 && errno == EINTR) continue;
            drop(c);
            return false;
        }
        c.out.clear();
        c.sent = 0;
        return true;
    }

    // After reading or writing: send what is ready, then wait for the right events.
    void settle(Connection& c, Clock::time_point now) {
        if (c.phase == Phase::Reading && c.pending() == 0 && !c.in.empty() && !c.closeAfterWrite) process(c, now);
        if (!flush(c, now)) return;
        // The phase test makes this happen once; a second pass would restart closingSince and put
        // off the cut.
        if (c.closeAfterWrite && c.pending() == 0 && c.phase != Phase::Closing) {
            // Shut the write side and read to EOF, so that unread request
            // bytes do not turn the close into a reset that loses the answer.
            shutdown(c.fd, SHUT_WR);
            c.phase = Phase::Closing;
            c.closingSince = now;
            c.in.clear();
        }
        // While a worker is busy and nothing is unsent, the mask stays 0, so TCP holds the client
        // back and `in` does not grow. With 70000 bytes unsent, above the 65536 limit, a Reading
        // connection waits for EPOLLOUT alone.
        std::uint32_t want = 0;
        if (c.pending() > 0) want |= EPOLLOUT;
        if (c.phase == Phase::Closing || (c.phase == Phase::Reading && c.pending() < kMaxPendingOut)) want |= EPOLLIN;
        if (want != c.interest) {
            epoll_event e{};
            e.events = want;
            e.data.u64 = static_cast<std::uint64_t>(c.fd);
            epoll_ctl(epoll_, EPOLL_CTL_MOD, c.fd, &e);
            c.interest = want;
        }
    }

    // Picks one deadline per connection: linger when closing, then write, request and idle in that
    // order. A busy one has none, since the delay is the worker's and not the client's.
    void sweep(Clock::time_point now) {
        const auto ms = [](int v) { return std::chrono::milliseconds(v); };
        // Collected first and dropped afterwards, because drop() erases from the map being walked.
        // The pointers stay good while other entries go.
        std::vector<Connection*> expired, timedOut;
        for (auto& [fd, ptr] : conns_) {
            Connection& c = *ptr;
            if (c.phase == Phase::Busy) continue;
            if (c.phase == Phase::Closing) {
                if (now - c.closingSince >= ms(kLingerMs)) expired.push_back(&c);
            } else if (c.pending() > 0) {
                if (now - c.lastActivity >= ms(s_.config.writeTimeoutMs)) expired.push_back(&c);
            } else if (c.requestStarted) {
                if (now - c.requestStart >= ms(s_.config.requestTimeoutMs)) timedOut.push_back(&c);
            } else if (now - c.lastActivity >= ms(s_.config.idleTimeoutMs)) {
                expired.push_back(&c);
            }
        }
        for (Connection* c : expired) drop(*c);
        for (Connection* c : timedOut) {
            // Told once, without waiting for the client to read it.
            s_.logger(c->client, nullptr, 408, 0);
            std::string a = httpResponse(408, "request timeout", false);
            // Sent directly, past `out`. That cannot cut into another answer, because this branch
            // is reached only with nothing pending.
            ssize_t ignored = send(c->fd, a.data(), a.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            (void)ignored;
            drop(*c);
        }
    }

    template <typename Keep>
    void closeAllBut(Keep keep) {
        std::vector<Connection*> gone;
        for (auto& [fd, c] : conns_)
            if (!keep(*c)) gone.push_back(c.get());
        for (Connection* c : gone) drop(*c);
    }

    // Destroys `c` unless `erase` is false, so fd is copied and the client released beforehand. A
    // job still running for it is left alone; finishDone() ignores its result.
    void drop(Connection& c, bool erase = true) {
        int fd = c.fd;
        epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
        ::close(fd);
        s_.bound.release(c.client);
        if (erase) conns_.erase(fd);
    }

    HttpServer::Impl& s_;
    WorkQueue& work_;
    int epoll_ = -1, doneFd_ = -1;
    std::unordered_map<int, std::unique_ptr<Connection>> conns_;
    std::mutex doneMutex_;  // guards done_ and incoming_
    std::vector<Done> done_;
    std::vector<Handover> incoming_;
};

}  // namespace

HttpServer::HttpServer(HttpServerConfig config, RequestHandler handler, AnswerLogger logger)
    : impl_(std::make_unique<Impl>(std::move(config), std::move(handler), std::move(logger))) {}

// Defaulted here, where Impl is complete, because unique_ptr needs the full type to delete it.
HttpServer::~HttpServer() = default;

// Tries the first address that the name resolves to, and no other. On success Impl owns the socket
// and closes it in its destructor.
bool HttpServer::bind(std::string& error) {
    const HttpServerConfig& cfg = impl_->config;
    addrinfo hints{}, *found = nullptr;
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    std::string port = std::to_string(cfg.port);
    if (getaddrinfo(cfg.bindAddress.c_str(), port.c_str(), &hints, &found) != 0 || !found) {
        error = "cannot resolve " + cfg.bindAddress;
        return false;
    }
    int fd = socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int one = 1;
    // Lets a restarted server bind again while connections of the previous run are still in
    // TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    bool ok = fd >= 0 && ::bind(fd, found->ai_addr, found->ai_addrlen) == 0 && listen(fd, 1024) == 0;
    freeaddrinfo(found);
    if (!ok) {
        error = "cannot bind " + cfg.bindAddress + ":" + port + ": " + std::strerror(errno);
        if (fd >= 0) ::close(fd);
        return false;
    }
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    // Asks the kernel for the real port, which differs from the configured one when that was 0.
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port
                                             : reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
    impl_->listener = fd;
    return true;
}

// The calling thread runs loop 0, so `loops` = 2 starts one more thread; 0 counts as 1. All loops
// exist before any of them runs, so accept() can read s.loops without a lock.
void HttpServer::run() {
    Impl& s = *impl_;
    if (s.stopping || s.listener < 0) return;
    auto work = std::make_unique<WorkQueue>(s.config.workers);
    std::vector<std::unique_ptr<Loop>> loops;
    for (unsigned i = 0; i < (s.config.loops ? s.config.loops : 1); ++i) {
        loops.push_back(std::make_unique<Loop>(s, *work));
        s.loops.push_back(loops.back().get());
    }
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < loops.size(); ++i) threads.emplace_back([&loops, i] { loops[i]->run(); });
    loops[0]->run();
    for (auto& t : threads) t.join();
    // The workers finish what is queued (a rating is stored even when its
    // client is no longer answered) while the loops they report to still exist.
    work.reset();
    s.loops.clear();
    loops.clear();
}

void HttpServer::stop() {
    Impl& s = *impl_;
    // Set before the write, so that a loop woken by stopFd already sees the flag.
    s.stopping = true;
    std::uint64_t one = 1;
    ssize_t ignored = write(s.stopFd, &one, sizeof one);
    (void)ignored;
}

}  // namespace services

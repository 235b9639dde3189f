// relay-bench: load generator for ludo-relay on loopback.
//
//   relay-bench [--rooms 1,100,10000] [--seconds 3] [--window 16]
//               [--server PATH] [--base-port 28100] [--rooms-per-server 2000]
//
// For every room count it starts ludo-relay processes (one ENet host
// addresses at most 4095 peers, so rooms are spread over several servers of
// `rooms-per-server` rooms each), opens that many rooms of two clients
// (creator and joiner; the clients are spread over client hosts of at most
// 4000 peers), then measures:
//   - round-trip latency: the creator sends "ping", the joiner answers
//     "pong", one exchange in flight per room; p50 and p99 over all rooms;
//   - throughput: the same with `window` exchanges in flight per room;
//     relayed messages per second counted at the receiving clients;
//   - server memory: resident size of the server processes before the
//     clients connect and once every room is full, per room.
// The client side uses one thread per client host.
// Each server is its own process.
#include <enet/enet.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/net/enet_init.h"
#include "engine/net/relay_wire.h"

namespace wire = eng::wire;
using Clock = std::chrono::steady_clock;

namespace {

// Has to stay even: clients 2r and 2r+1 form room r, and an even slice keeps both on one host and
// so in one thread.
constexpr std::size_t kPeersPerClientHost = 4000;

struct Options {
    std::vector<int> rooms = {1, 100, 10000};
    double seconds = 3.0;
    int window = 16;
    std::string server;
    int basePort = 28100;
    int roomsPerServer = 2000;
};

// A running server process and the read end of the pipe on its standard output. stopServer closes
// the pipe and reaps the process.
struct ServerProc {
    pid_t pid = -1;
    int out = -1;  // its standard output (the stats line)
    int port = 0;
};

// Resident memory from the VmRSS line of the process status, in KiB; -1 when the file or the line
// is missing.
long rssKiB(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (in >> key) {
        if (key == "VmRSS:") {
            long kb = 0;
            in >> kb;
            return kb;
        }
        // Skips the rest of the line, so the next word read is again a key.
        in.ignore(4096, '\n');
    }
    return -1;
}

// Starts one server on loopback with its standard output going into a pipe. The rate limit is
// switched off so that the load is not throttled.
ServerProc spawnServer(const Options& o, int port) {
    int pipeFd[2];
    if (pipe(pipeFd) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFd[1], STDOUT_FILENO);
        close(pipeFd[0]);
        close(pipeFd[1]);
        std::string p = std::to_string(port);
        // Two clients per room plus 16 spare, capped at the server's own limit: 2000 rooms ask for
        // 4016 clients.
        std::string clients = std::to_string(std::min<int>(4079, 2 * o.roomsPerServer + 16));
        std::string rooms = std::to_string(o.roomsPerServer);
        execl(o.server.c_str(), o.server.c_str(), "--port", p.c_str(), "--bind", "127.0.0.1",
              "--max-clients", clients.c_str(), "--max-rooms", rooms.c_str(), "--rate", "0",
              "--timeout", "120", "--log-level", "warning", static_cast<char*>(nullptr));
        // Reached when exec fails. _exit ends the child without flushing stdio buffers copied from
        // the parent.
        std::perror("relay-bench: exec ludo-relay");
        _exit(127);
    }
    // The parent has to drop its write end, or stopServer would wait forever for the end of the
    // output. Dropping it before the next fork also keeps it out of later servers.
    close(pipeFd[1]);
    return ServerProc{pid, pipeFd[0], port};
}

// Asks the server to end, reads its output to the end and then reaps it. Reading comes before
// waitpid because a server blocked on a full pipe could not exit.
std::string stopServer(ServerProc& s) {
    kill(s.pid, SIGTERM);
    std::string out;
    char buf[512];
    ssize_t n;
    while ((n = read(s.out, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    close(s.out);
    waitpid(s.pid, nullptr, 0);
    // The last "stats " counts, so earlier output is skipped.
    std::size_t at = out.rfind("stats ");
    std::string line = at == std::string::npos ? std::string("(no stats line)") : out.substr(at);
    while (!line.empty() && line.back() == '\n') line.pop_back();
    return line;
}

struct Client {
    ENetPeer* peer = nullptr;
};

// One creator and joiner pair with the send times of its open exchanges. Sequence numbers index
// sent modulo the window, so sent needs at least window entries before the first ping.
struct Room {
    Client creator, joiner;
    std::int32_t nextSeq = 0;
    std::vector<Clock::time_point> sent;  // by seq % window
};

// One benchmark at a single room count. run starts the servers, connects the clients, measures and
// tears down; its servers, client hosts and rooms belong to this object.
class Bench {
public:
    Bench(const Options& o, int rooms) : o_(o), rooms_(static_cast<std::size_t>(rooms)) {}

    bool run() {
        // Rounded up: 10000 rooms at 2000 per server need 5 servers, and a single room still needs
        // one.
        int shards = (static_cast<int>(rooms_.size()) + o_.roomsPerServer - 1) / o_.roomsPerServer;
        for (int k = 0; k < shards; ++k) servers_.push_back(spawnServer(o_, o_.basePort + k));
        // Gives the servers time to start before the memory baseline is read and clients connect.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        long baseline = totalRss();

        std::size_t clients = rooms_.size() * 2;
        // Rounded up as well: 20000 clients fill 5 hosts of 4000.
        std::size_t hosts = (clients + kPeersPerClientHost - 1) / kPeersPerClientHost;
        for (std::size_t i = 0; i < hosts; ++i) {
            ENetHost* h = enet_host_create(nullptr, kPeersPerClientHost, 1, 0, 0);
            if (h == nullptr) return fail("cannot create a client host");
            // One socket carries the traffic of up to 4000 clients, so larger buffers are
            // requested to absorb bursts.
            enet_socket_set_option(h->socket, ENET_SOCKOPT_RCVBUF, 4 * 1024 * 1024);
            enet_socket_set_option(h->socket, ENET_SOCKOPT_SNDBUF, 4 * 1024 * 1024);
            hosts_.push_back(h);
        }
        auto t0 = Clock::now();
        if (!setUp()) return fail("set-up failed or timed out");
        double setup = seconds(Clock::now() - t0);
        // Read before any ping is sent, so the difference to the baseline covers connections and
        // rooms, not measurement traffic.
        long full = totalRss();

        // Sized for the larger window; the latency run with window 1 uses slot 0 alone.
        for (Room& r : rooms_) r.sent.assign(static_cast<std::size_t>(o_.window), Clock::time_point{});
        auto latency = measure(1, std::min(o_.seconds, 2.0));
        auto throughput = measure(o_.window, o_.seconds);

        std::printf("rooms=%zu servers=%zu client_hosts=%zu setup_s=%.2f lost_clients=%zu\n", rooms_.size(),
                    servers_.size(), hosts_.size(), setup, lost_.load());
        std::printf("  latency (1 in flight per room): rtt_p50_us=%.0f rtt_p99_us=%.0f relayed_per_s=%.0f\n",
                    latency.p50, latency.p99, latency.rate);
        std::printf("  throughput (%d in flight per room): relayed_per_s=%.0f rtt_p50_us=%.0f rtt_p99_us=%.0f\n",
                    o_.window, throughput.rate, throughput.p50, throughput.p99);
        std::printf("  server rss: before_clients_kib=%ld rooms_full_kib=%ld per_room_bytes=%.0f\n", baseline, full,
                    rooms_.empty() ? 0.0 : (full - baseline) * 1024.0 / static_cast<double>(rooms_.size()));
        // Called after the results are printed, so the servers' own statistics follow them.
        teardown();
        return true;
    }

    ~Bench() { teardown(); }

private:
    struct Result {
        double rate = 0, p50 = 0, p99 = 0;
    };

    static double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

    // Reports, releases servers and hosts, and returns false so that callers can return its result
    // directly.
    bool fail(const char* why) {
        std::fprintf(stderr, "relay-bench: %zu rooms: %s\n", rooms_.size(), why);
        teardown();
        return false;
    }

    long totalRss() const {
        long sum = 0;
        for (const ServerProc& s : servers_) sum += rssKiB(s.pid);
        return sum;
    }

    // Can run repeatedly, because both lists are emptied: run or fail calls it first and the
    // destructor finds nothing left. The client hosts go before the servers they talk to.
    void teardown() {
        for (ENetHost* h : hosts_) enet_host_destroy(h);
        hosts_.clear();
        for (std::size_t k = 0; k < servers_.size(); ++k)
            std::printf("  server %zu: %s\n", k, stopServer(servers_[k]).c_str());
        servers_.clear();
    }

    // Maps a client index to its room: even is the creator, odd the joiner, so index 7 is the
    // joiner of room 3.
    Client& client(std::size_t index) {
        Room& r = rooms_[index / 2];
        return index % 2 == 0 ? r.creator : r.joiner;
    }

    // Queues a reliable packet on channel 0; it leaves when the host is next serviced or flushed.
    // ENet copies the bytes, so the local buffer may end here.
    void send(ENetPeer* peer, const wire::ClientMessage& m) {
        std::vector<std::uint8_t> b = wire::encode(m);
        enet_peer_send(peer, 0, enet_packet_create(b.data(), b.size(), ENET_PACKET_FLAG_RELIABLE));
    }

    // Services the client hosts [first, last); `onMessage` sees each decoded
    // server message. One socket read per host and round, then what it
    // brought: every service call walks all peers of the host.
    template <class F>
    void serviceHosts(std::size_t first, std::size_t last, F&& onMessage) {
        ENetEvent e;
        for (std::size_t k = first; k < last; ++k) {
            ENetHost* h = hosts_[k];
            for (int got = enet_host_service(h, &e, 0); got > 0; got = enet_host_check_events(h, &e)) {
                // Undoes the +1 that setUpSlice stored in the peer.
                std::size_t index = reinterpret_cast<std::uintptr_t>(e.peer->data) - 1;
                if (e.type == ENET_EVENT_TYPE_CONNECT) {
                    // The greeting goes out once the ENet connection stands; waitFor then counts
                    // the Welcome that answers it.
                    send(e.peer, wire::Hello{wire::kProtocol, "bench", "c" + std::to_string(index)});
                } else if (e.type == ENET_EVENT_TYPE_RECEIVE) {
                    if (auto m = wire::decodeServer(e.packet->data, e.packet->dataLength)) onMessage(index, *m);
                    // A received packet belongs to the receiver and has to be freed after
                    // decoding.
                    enet_packet_destroy(e.packet);
                } else if (e.type == ENET_EVENT_TYPE_DISCONNECT) {
                    // During set-up a lost client ends the wait; during measurement it is just
                    // counted and reported.
                    ++lost_;
                }
            }
            // Sends what the callbacks queued now instead of at the next service call, which would
            // add to the measured round trip.
            enet_host_flush(h);
        }
    }
    template <class F>
    void service(F&& onMessage) {
        serviceHosts(0, hosts_.size(), onMessage);
    }

    // Set-up of one client host's slice of clients (and so of rooms), run in
    // its own thread: connect in batches, then create the rooms, then join.
    struct Progress {
        // Totals for one slice over all its phases. They are not reset between waits, so later
        // targets include earlier events.
        std::size_t welcomed = 0, joined = 0, entered = 0, failed = 0;
    };

    // Services host k until done holds. It gives up at the time limit, on a Failed message in this
    // slice, or on a lost client of any host, since lost_ is shared.
    bool waitFor(std::size_t k, const std::function<bool()>& done, double limitSeconds, Progress& p) {
        auto on = [&](std::size_t index, const wire::ServerMessage& m) {
            if (std::holds_alternative<wire::Welcome>(m)) ++p.welcomed;
            else if (std::holds_alternative<wire::RoomJoined>(m)) ++p.joined;
            else if (std::holds_alternative<wire::PlayerEntered>(m)) ++p.entered;
            else if (std::holds_alternative<wire::Failed>(m)) ++p.failed;
            (void)index;
        };
        auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(limitSeconds));
        while (!done()) {
            if (Clock::now() > until || lost_ > 0 || p.failed > 0) return false;
            serviceHosts(k, k + 1, on);
        }
        return true;
    }

    bool setUpSlice(std::size_t k) {
        // Slice 1 holds clients 4000 to 7999, which are rooms 2000 to 3999.
        std::size_t first = k * kPeersPerClientHost;
        std::size_t last = std::min(rooms_.size() * 2, first + kPeersPerClientHost);
        Progress p;
        // Small batches, so that the handshakes do not overrun the socket buffers.
        const std::size_t batch = 400;
        for (std::size_t start = first; start < last; start += batch) {
            std::size_t end = std::min(last, start + batch);
            for (std::size_t i = start; i < end; ++i) {
                ENetAddress a{};
                enet_address_set_host_ip(&a, "127.0.0.1");
                // The server is chosen by room, so both clients of a room meet on the same one:
                // with 2000 rooms per server, room 2500 is on server 1.
                a.port = static_cast<enet_uint16>(servers_[(i / 2) / static_cast<std::size_t>(o_.roomsPerServer)].port);
                ENetPeer* peer = enet_host_connect(hosts_[k], &a, 1, 0);
                if (peer == nullptr) return false;
                // Set before the host is serviced again, because the event handler reads the index
                // from here.
                peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(i + 1));
                client(i).peer = peer;
            }
            if (!waitFor(k, [&] { return p.welcomed >= end - first; }, 60, p)) return false;
        }
        std::size_t rooms = (last - first) / 2;
        for (std::size_t r = first / 2; r < last / 2; ++r)
            send(rooms_[r].creator.peer, wire::CreateRoom{"b" + std::to_string(r), 2, true, false});
        // Joining starts after the slice's creators are in, so that the rooms exist by then.
        if (!waitFor(k, [&] { return p.joined >= rooms; }, 60, p)) return false;
        for (std::size_t r = first / 2; r < last / 2; ++r)
            send(rooms_[r].joiner.peer, wire::JoinRoom{"b" + std::to_string(r)});
        // The creators' joins are already in the count, hence two per room. One PlayerEntered per
        // room is awaited too, so both sides are known before pings start.
        return waitFor(k, [&] { return p.joined >= 2 * rooms && p.entered >= rooms; }, 60, p);
    }

    bool setUp() {
        std::vector<std::thread> threads;
        // char rather than bool: vector<bool> packs neighbours into one word, and threads writing
        // their own entries would race.
        std::vector<char> ok(hosts_.size(), 0);
        for (std::size_t k = 0; k < hosts_.size(); ++k) threads.emplace_back([&, k] { ok[k] = setUpSlice(k); });
        for (auto& t : threads) t.join();
        return std::all_of(ok.begin(), ok.end(), [](char c) { return c != 0; });
    }

    // Starts one exchange and notes its send time. With window 16, ping 16 reuses slot 0, which is
    // free because it is sent on the pong for ping 0.
    void ping(Room& r, int window) {
        std::int32_t seq = r.nextSeq++;
        r.sent[static_cast<std::size_t>(seq % window)] = Clock::now();
        send(r.creator.peer, wire::Call{wire::Target::Others, "ping", {seq}});
    }

    // One thread per client host; a room's two clients share a host, so the
    // threads touch disjoint rooms and peers.
    Result measure(int window, double duration) {
        // Each thread writes its own record, and the records are merged after the join, so no lock
        // is needed.
        struct PerHost {
            std::vector<double> rtts;
            std::uint64_t relayed = 0;
        };
        std::vector<PerHost> per(hosts_.size());
        std::atomic<int> phase{0};  // 0 warm-up, 1 counting, 2 draining, 3 done
        // Fills every window before the threads start; afterwards each pong triggers one new ping,
        // which keeps the number in flight constant. Restarting at 0 fits the numbering to this
        // run's window.
        for (Room& r : rooms_) {
            r.nextSeq = 0;
            for (int i = 0; i < window; ++i) ping(r, window);
        }
        auto worker = [&](std::size_t k) {
            PerHost& mine = per[k];
            // The reserved 262144 entries are also the sample limit below, so the loop does not
            // reallocate. Messages beyond it still count towards the rate.
            mine.rtts.reserve(1 << 18);
            auto on = [&](std::size_t index, const wire::ServerMessage& m) {
                const auto* d = std::get_if<wire::Delivered>(&m);
                if (d == nullptr || d->args.empty()) return;
                // Read once, so one message is treated by a single phase even if it changes
                // meanwhile.
                int now = phase.load(std::memory_order_relaxed);
                // Pings at joiners and pongs at creators both count, so a round trip adds two
                // relayed messages.
                if (now == 1) ++mine.relayed;
                if (now >= 2) return;  // let the exchanges in flight die out
                std::int32_t seq = std::get<std::int32_t>(d->args[0]);
                Room& r = rooms_[index / 2];
                if (index % 2 == 1) {  // joiner: answer
                    send(r.joiner.peer, wire::Call{wire::Target::Others, "pong", {seq}});
                } else {  // creator: a round trip is complete
                    // The send time has to be read before ping below, since the new ping
                    // overwrites the same slot.
                    if (now == 1 && mine.rtts.size() < mine.rtts.capacity())
                        mine.rtts.push_back(std::chrono::duration<double, std::micro>(
                                                Clock::now() - r.sent[static_cast<std::size_t>(seq % window)])
                                                .count());
                    ping(r, window);
                }
            };
            while (phase.load() < 3) serviceHosts(k, k + 1, on);
        };
        std::vector<std::thread> threads;
        for (std::size_t k = 0; k < hosts_.size(); ++k) threads.emplace_back(worker, k);
        // Warm-up: traffic settles before anything is counted.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        auto start = Clock::now();
        phase = 1;
        std::this_thread::sleep_for(std::chrono::duration<double>(duration));
        phase = 2;
        // The measured time is used for the rate because sleep_for may last longer than asked.
        double elapsed = seconds(Clock::now() - start);
        // The threads keep servicing without answering, so leftover messages can drain before the
        // next run restarts the numbering.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        phase = 3;
        for (auto& t : threads) t.join();

        Result res;
        std::vector<double> rtts;
        std::uint64_t relayed = 0;
        for (const PerHost& p : per) {
            relayed += p.relayed;
            rtts.insert(rtts.end(), p.rtts.begin(), p.rtts.end());
        }
        res.rate = static_cast<double>(relayed) / elapsed;
        if (!rtts.empty()) {
            std::sort(rtts.begin(), rtts.end());
            // Indexes into the sorted samples: 200 samples give entry 100 for p50 and entry 198
            // for p99.
            res.p50 = rtts[rtts.size() / 2];
            res.p99 = rtts[std::min(rtts.size() - 1, rtts.size() * 99 / 100)];
        }
        return res;
    }

    Options o_;
    // Sized once in the constructor, so references to rooms stay valid while threads use them.
    std::vector<Room> rooms_;
    std::vector<ServerProc> servers_;
    std::vector<ENetHost*> hosts_;
    std::atomic<std::size_t> lost_{0};
};

// Keeps the positive numbers and drops the rest: "1,,x,100" gives 1 and 100, an empty text gives
// an empty list.
std::vector<int> parseList(const std::string& s) {
    std::vector<int> out;
    std::size_t pos = 0;
    while (pos <= s.size()) {
        std::size_t comma = s.find(',', pos);
        if (comma == std::string::npos) comma = s.size();
        int v = std::atoi(s.substr(pos, comma - pos).c_str());
        if (v > 0) out.push_back(v);
        pos = comma + 1;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    std::string self = argv[0];
    std::size_t slash = self.rfind('/');
    // By default the server binary is looked for in the directory this program was started from.
    o.server = (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/ludo-relay";
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string f = argv[i], v = argv[i + 1];
        if (f == "--rooms") o.rooms = parseList(v);
        else if (f == "--seconds") o.seconds = std::atof(v.c_str());
        else if (f == "--window") o.window = std::max(1, std::atoi(v.c_str()));
        else if (f == "--server") o.server = v;
        else if (f == "--base-port") o.basePort = std::atoi(v.c_str());
        else if (f == "--rooms-per-server") o.roomsPerServer = std::clamp(std::atoi(v.c_str()), 1, 2000);
        else {
            std::fprintf(stderr, "relay-bench: unknown flag %s\n", f.c_str());
            return 2;
        }
    }
    if (!eng::ensureEnetInitialized()) return 1;
    // Writing to a closed pipe then fails instead of killing the process, which would leave its
    // servers running.
    signal(SIGPIPE, SIG_IGN);
    bool ok = true;
    for (int rooms : o.rooms) {
        // Lives for one round, so its servers are gone before the next count uses the same ports.
        Bench bench(o, rooms);
        // run stands first so that a failed count does not skip the later ones.
        ok = bench.run() && ok;
        std::fflush(stdout);
    }
    return ok ? 0 : 1;
}

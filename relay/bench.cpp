// relay-bench: room ping-pong through ludo-relay on loopback, beside the same
// ping-pong over MQTT through Debian's mosquitto, in one run on the same cores.
//
//   relay-bench [--rooms 1,100,2000,9990] [--seconds 5] [--pace 80]
//               [--server-cores 0,1] [--client-cores 2,3,4,5] [--modes one,three,mqtt]
//               [--server PATH] [--mosquitto PATH] [--redis-server PATH]
//               [--delivery confirmed|reliable]   (--help)
//
// Every room has two clients; the first sends "ping", the second answers
// "pong", one exchange in flight per room, each client at most `pace`
// messages per second: under the server's real rate limit (100 per second,
// as the game runs it), which disconnects clients that keep exceeding it.
// Ping and pong travel as the game's master message and its receipt do:
// unacknowledged (wire::Delivery::ConfirmedByGame), a ping without its pong
// sent again after 1.5 s; --delivery reliable sends both through ENet's
// acknowledged channel instead, as the game did before.
// Modes: "one" = one ludo-relay process with a thread per server core
// (--threads); "three" = three single-threaded ludo-relay nodes
// sharing a lobby through a redis-server that the bench starts (rooms spread
// over the nodes); "mqtt" = mosquitto, each room a pair of topics, QoS 0.
// Per mode and room count: relayed messages per second, the added latency of
// one pass through the server (half the round trip, p50 and p99), server
// memory per room, server CPU per core, messages per server CPU second.
// Server CPU is every thread's scheduler time. Every exchange must complete
// (and, reliable, every message sent must arrive); otherwise the run fails
// (exit 1). `repeated` counts the pings sent again: datagrams the kernel
// dropped on the way (full socket buffers of a saturated server).
//
// Client CPU is the client threads' (or processes') scheduler time over the
// client cores: a row whose clients use 90% of their cores or more is
// marked, as it may measure the clients rather than the server.
// The verdict per row: messages per server CPU second against mosquitto's
// (goal 2x on every row), and relayed/s (goal 2x from 2,000 rooms; where
// both servers carry at least 90% of the paced ceiling, 2 * pace messages
// per second per room, relayed/s is ~1.0x by construction and is marked so).
//
// Results, and what stands in the way of 2x: bench/RESULTS.md.
#include <enet/enet.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/loopback_port.h"
#include "engine/net/enet_init.h"
#include "engine/net/relay_wire.h"
#include "relay/bench_mqtt.h"
#include "relay/bench_support.h"

namespace wire = eng::wire;
using namespace relaybench;

namespace {

// Clients per client socket. Small, as real players have a socket each: the
// server spreads peers over its ENet hosts by the kernel's hash of the source
// address and port, so one socket's peers all land on one host.
constexpr std::size_t kPeersPerClientHost = 16;

struct Options {
    std::vector<int> rooms = {1, 100, 2000, 9990};
    double seconds = 5.0;
    double pace = 80.0;
    std::vector<int> serverCores = {0, 1};
    // Enough for the clients not to be the bottleneck at 9,990 rooms (each
    // row prints the clients' CPU beside the server's to show it).
    std::vector<int> clientCores = {2, 3, 4, 5};
    std::vector<std::string> modes = {"one", "three", "mqtt"};
    // How ping and pong travel: the game's receipted calls go unacknowledged
    // (ConfirmedByGame) and are repeated until answered; "reliable" sends
    // them as the game did before, acknowledged by ENet.
    wire::Delivery delivery = wire::Delivery::ConfirmedByGame;
    std::string server, mosquitto = "/usr/sbin/mosquitto", redisServer = "redis-server";
};

// A ping without its pong after this long is sent again, as the game's
// channel repeats a master message that has no receipt yet.
constexpr auto kPingRepeat = std::chrono::milliseconds(1500);

struct Room {
    ENetPeer* creator = nullptr;
    ENetPeer* joiner = nullptr;
    int node = 0;
    std::int32_t seq = 0;
    bool waiting = false;
    Clock::time_point pingAt, lastSent, nextDue;
};

class RelayBench {
public:
    RelayBench(const Options& o, std::size_t rooms, int nodes) : o_(o), rooms_(rooms), nodes_(nodes) {}
    ~RelayBench() { teardown(); }

    Figures run() {
        Figures f;
        f.rooms = rooms_.size();
        if (nodes_ > 1 && !startRedis()) return failed(f, "redis-server did not start");
        for (int k = 0; k < nodes_; ++k) {
            std::uint16_t port = base::unusedLoopbackPort(base::Transport::Udp);
            std::size_t here = (rooms_.size() + nodes_ - 1 - k) / nodes_;
            std::vector<std::string> argv = {o_.server,
                                             "--port",
                                             std::to_string(port),
                                             "--bind",
                                             "127.0.0.1",
                                             "--max-clients",
                                             std::to_string(2 * here + 64),
                                             "--max-rooms",
                                             std::to_string(here + 16),
                                             "--max-per-address",
                                             std::to_string(2 * here + 64),
                                             "--timeout",
                                             "120",
                                             "--log-level",
                                             "warning"};
            // One node uses every server core with a thread each; three
            // nodes share the cores as processes.
            if (nodes_ == 1 && o_.serverCores.size() > 1)
                argv.insert(argv.end(), {"--threads", std::to_string(o_.serverCores.size())});
            if (nodes_ > 1) {
                argv.insert(argv.end(), {"--redis", "127.0.0.1:" + std::to_string(redisPort_), "--public",
                                         "127.0.0.1:" + std::to_string(port)});
            }
            servers_.push_back(base::startChild(argv, o_.serverCores, base::ChildOutput::Piped,
                                                base::ProgramLookup::OnPath, "relay-bench"));
            ports_.push_back(port);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        long before = totalRss();
        std::size_t clients = rooms_.size() * 2;
        for (std::size_t i = 0; i < (clients + kPeersPerClientHost - 1) / kPeersPerClientHost; ++i) {
            ENetHost* h = enet_host_create(nullptr, kPeersPerClientHost, 1, 0, 0);
            if (h == nullptr) return failed(f, "cannot create a client host");
            enet_socket_set_option(h->socket, ENET_SOCKOPT_RCVBUF, 256 * 1024);
            enet_socket_set_option(h->socket, ENET_SOCKOPT_SNDBUF, 256 * 1024);
            hosts_.push_back(h);
        }
        for (std::size_t r = 0; r < rooms_.size(); ++r) rooms_[r].node = static_cast<int>(r % nodes_);
        if (!setUp()) return failed(f, "set-up failed or timed out");
        long full = totalRss();
        f.bytesPerRoom = (full - before) * 1024.0 / static_cast<double>(rooms_.size());
        measure(f);
        teardown();
        return f;
    }

private:
    Figures& failed(Figures& f, const std::string& why) {
        f.ok = false;
        f.why = why;
        return f;
    }

    bool startRedis() {
        char dir[] = "/tmp/relay-bench-redis-XXXXXX";
        if (mkdtemp(dir) == nullptr) return false;
        redisDir_ = dir;
        redisPort_ = base::unusedLoopbackPort(base::Transport::Tcp);
        redis_ =
            base::startChild({o_.redisServer, "--port", std::to_string(redisPort_), "--bind", "127.0.0.1", "--dir",
                              redisDir_, "--save", "", "--appendonly", "no", "--logfile", redisDir_ + "/log"},
                             o_.serverCores, base::ChildOutput::Inherited, base::ProgramLookup::OnPath, "relay-bench");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return redis_.pid > 0;
    }

    long totalRss() const {
        long sum = 0;
        for (const Child& s : servers_) sum += rssKiB(s.pid);
        return sum;
    }
    double totalCpu() const {
        double sum = 0;
        for (const Child& s : servers_) sum += cpuSeconds(s.pid);
        return sum;
    }

    void teardown() {
        for (ENetHost* h : hosts_) enet_host_destroy(h);
        hosts_.clear();
        for (Child& s : servers_) {
            std::string out = base::stopChild(s);
            std::size_t at = out.rfind("stats ");
            if (at != std::string::npos) {
                std::string line = out.substr(at);
                while (!line.empty() && line.back() == '\n') line.pop_back();
                statsLines_.push_back(line);
            }
        }
        servers_.clear();
        if (redis_.pid > 0) base::stopChild(redis_);
        if (!redisDir_.empty()) std::filesystem::remove_all(redisDir_);
        redisDir_.clear();
    }

    static void send(ENetPeer* peer, const wire::ClientMessage& m, wire::Delivery delivery = wire::Delivery::Reliable) {
        std::vector<std::uint8_t> b = wire::encode(m);
        enet_uint32 flags = delivery == wire::Delivery::Reliable ? ENET_PACKET_FLAG_RELIABLE : 0;
        enet_peer_send(peer, 0, enet_packet_create(b.data(), b.size(), flags));
    }

    // Index of the client behind a peer: room * 2 (+1 for the joiner).
    static std::size_t indexOf(ENetPeer* p) { return reinterpret_cast<std::uintptr_t>(p->data) - 1; }

    template <class F>
    void serviceHost(std::size_t k, int waitMs, F&& onMessage) {
        ENetHost* h = hosts_[k];
        ENetEvent e;
        for (int got = enet_host_service(h, &e, static_cast<enet_uint32>(waitMs)); got > 0;
             got = enet_host_check_events(h, &e)) {
            if (e.type == ENET_EVENT_TYPE_CONNECT) {
                eng::keepUnreliableSends(e.peer);
                send(e.peer, wire::Hello{wire::kProtocol, "bench", "c" + std::to_string(indexOf(e.peer)), false});
            } else if (e.type == ENET_EVENT_TYPE_RECEIVE) {
                if (auto m = wire::decodeServer(e.packet->data, e.packet->dataLength)) onMessage(indexOf(e.peer), *m);
                enet_packet_destroy(e.packet);
            } else if (e.type == ENET_EVENT_TYPE_DISCONNECT) {
                ++lost_;
            }
        }
        enet_host_flush(h);
    }

    void serviceRange(std::size_t h0, std::size_t h1, int waitMs,
                      const std::function<void(std::size_t, const wire::ServerMessage&)>& on) {
        for (std::size_t k = h0; k < h1; ++k) serviceHost(k, k + 1 == h1 ? waitMs : 0, on);
    }

    // Set-up of the clients of client hosts [h0, h1), in one thread: connect
    // in batches, create the rooms, then join.
    bool setUpSlice(std::size_t h0, std::size_t h1) {
        std::size_t first = h0 * kPeersPerClientHost;
        std::size_t last = std::min(rooms_.size() * 2, h1 * kPeersPerClientHost);
        std::size_t welcomed = 0, joined = 0, failedOps = 0;
        auto on = [&](std::size_t index, const wire::ServerMessage& m) {
            if (std::holds_alternative<wire::Welcome>(m)) ++welcomed;
            if (std::holds_alternative<wire::Failed>(m)) ++failedOps;
            if (std::holds_alternative<wire::RoomJoined>(m)) {
                ++joined;
                if (index % 2 == 0) send(rooms_[index / 2].joiner, wire::JoinRoom{"b" + std::to_string(index / 2)});
            }
        };
        auto waitFor = [&](const std::function<bool()>& done) {
            auto until = Clock::now() + std::chrono::seconds(90);
            while (!done()) {
                if (Clock::now() > until || lost_ > 0 || failedOps > 0) return false;
                serviceRange(h0, h1, 1, on);
            }
            return true;
        };
        const std::size_t batch = 400;  // so that the handshakes do not overrun the socket buffers
        for (std::size_t start = first; start < last; start += batch) {
            std::size_t end = std::min(last, start + batch);
            for (std::size_t i = start; i < end; ++i) {
                ENetAddress a{};
                enet_address_set_host_ip(&a, "127.0.0.1");
                a.port = ports_[static_cast<std::size_t>(rooms_[i / 2].node)];
                ENetPeer* peer = enet_host_connect(hosts_[i / kPeersPerClientHost], &a, 1, 0);
                if (peer == nullptr) return false;
                peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(i + 1));
                (i % 2 == 0 ? rooms_[i / 2].creator : rooms_[i / 2].joiner) = peer;
            }
            if (!waitFor([&] { return welcomed >= end - first; })) return false;
        }
        for (std::size_t r = first / 2; r < last / 2; ++r)
            send(rooms_[r].creator, wire::CreateRoom{"b" + std::to_string(r), 2, true, false});
        return waitFor([&] { return joined >= last - first; });
    }

    // Client threads: two per client core, each with a contiguous range of hosts.
    std::vector<std::pair<std::size_t, std::size_t>> slices() const {
        std::size_t threads = std::min(hosts_.size(), std::max<std::size_t>(1, 2 * o_.clientCores.size()));
        std::vector<std::pair<std::size_t, std::size_t>> out;
        for (std::size_t t = 0; t < threads; ++t)
            out.emplace_back(t * hosts_.size() / threads, (t + 1) * hosts_.size() / threads);
        return out;
    }

    bool setUp() {
        std::vector<std::thread> threads;
        auto parts = slices();
        std::vector<char> ok(parts.size(), 0);
        for (std::size_t t = 0; t < parts.size(); ++t)
            threads.emplace_back([&, t] {
                base::pinToCores(o_.clientCores);
                ok[t] = setUpSlice(parts[t].first, parts[t].second);
            });
        for (auto& t : threads) t.join();
        return std::all_of(ok.begin(), ok.end(), [](char c) { return c != 0; });
    }

    // The set-up's threads again; a room's two clients share a host.
    void measure(Figures& f) {
        struct PerHost {
            std::vector<double> rtts;
            std::uint64_t sent = 0, received = 0, counted = 0, repeated = 0;
            std::atomic<std::size_t> waitingAtomic{0};  // rooms waiting for a pong, for the drain
        };
        auto parts = slices();
        std::vector<PerHost> per(parts.size());
        std::atomic<int> phase{0};  // 0 warm-up, 1 counting, 2 draining, 3 done
        auto gap = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / o_.pace));
        std::vector<std::atomic<pid_t>> tids(parts.size());
        auto worker = [&](std::size_t t) {
            base::pinToCores(o_.clientCores);
            tids[t] = threadId();
            PerHost& mine = per[t];
            mine.rtts.reserve(1 << 20);
            std::size_t firstRoom = parts[t].first * kPeersPerClientHost / 2;
            std::size_t lastRoom = std::min(rooms_.size(), parts[t].second * kPeersPerClientHost / 2);
            auto on = [&](std::size_t index, const wire::ServerMessage& m) {
                const auto* d = std::get_if<wire::Delivered>(&m);
                if (d == nullptr || d->args.empty()) return;
                ++mine.received;
                int now = phase.load(std::memory_order_relaxed);
                if (now == 1) ++mine.counted;
                Room& r = rooms_[index / 2];
                std::int32_t seq = std::get<std::int32_t>(d->args[0]);
                if (index % 2 == 1) {  // the joiner answers every ping (repeats too), also while draining
                    send(r.joiner, wire::Call{wire::Target::Others, "pong", {seq}}, o_.delivery);
                    ++mine.sent;
                } else if (seq == r.seq) {
                    r.waiting = false;
                    if (now == 1 && mine.rtts.size() < mine.rtts.capacity())
                        mine.rtts.push_back(std::chrono::duration<double, std::micro>(Clock::now() - r.pingAt).count());
                }
            };
            while (phase.load() < 3) {
                auto now = Clock::now();
                bool pinging = phase.load() < 2;
                std::size_t waiting = 0;
                for (std::size_t ri = firstRoom; ri < lastRoom; ++ri) {
                    Room& r = rooms_[ri];
                    if (r.waiting && now - r.lastSent >= kPingRepeat) {
                        r.lastSent = now;
                        send(r.creator, wire::Call{wire::Target::Others, "ping", {r.seq}}, o_.delivery);
                        ++mine.sent;
                        ++mine.repeated;
                    }
                    if (!r.waiting && pinging && now >= r.nextDue) {
                        r.waiting = true;
                        r.pingAt = r.lastSent = now;
                        r.nextDue = now + gap;
                        send(r.creator, wire::Call{wire::Target::Others, "ping", {++r.seq}}, o_.delivery);
                        ++mine.sent;
                    }
                    waiting += r.waiting ? 1 : 0;
                }
                serviceRange(parts[t].first, parts[t].second, 1, on);
                mine.waitingAtomic.store(waiting, std::memory_order_relaxed);
            }
        };
        std::vector<std::thread> threads;
        for (std::size_t t = 0; t < parts.size(); ++t) threads.emplace_back(worker, t);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        auto clientCpu = [&] {
            double sum = 0;
            for (const auto& tid : tids) sum += tid.load() > 0 ? threadCpuSeconds(tid.load()) : 0;
            return sum;
        };
        double cpu0 = totalCpu(), client0 = clientCpu();
        auto start = Clock::now();
        phase = 1;
        std::this_thread::sleep_for(std::chrono::duration<double>(o_.seconds));
        phase = 2;
        double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        double cpu = totalCpu() - cpu0;
        f.clientCpuPerCore =
            (clientCpu() - client0) / elapsed / static_cast<double>(std::max<std::size_t>(1, o_.clientCores.size()));
        // Every exchange in flight completes (a saturated server may take a
        // while); one still waiting for its pong after 30 s is lost.
        auto drainUntil = Clock::now() + std::chrono::seconds(30);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::size_t unanswered = 0;
        while (Clock::now() < drainUntil) {
            unanswered = 0;
            for (const PerHost& p : per) unanswered += p.waitingAtomic.load();
            if (unanswered == 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        // The answers to repeats that were in flight when the last pong came.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        phase = 3;
        for (auto& t : threads) t.join();

        std::vector<double> rtts;
        std::uint64_t counted = 0;
        for (const PerHost& p : per) {
            f.sent += p.sent;
            f.received += p.received;
            f.repeated += p.repeated;
            counted += p.counted;
            rtts.insert(rtts.end(), p.rtts.begin(), p.rtts.end());
        }
        f.relayedPerSecond = static_cast<double>(counted) / elapsed;
        f.hopP50us = percentile(rtts, 0.5) / 2;
        f.hopP99us = percentile(rtts, 0.99) / 2;
        f.cpuPerCore = cpu / elapsed / static_cast<double>(std::max<std::size_t>(1, o_.serverCores.size()));
        f.messagesPerCpuSecond = cpu > 0 ? static_cast<double>(counted) / cpu : 0;
        // Reliable sends must all arrive; unacknowledged ones may be lost
        // on the way (a full socket buffer), and the ping's repeat must then
        // complete the exchange, as the game's channel does.
        bool reliable = o_.delivery == wire::Delivery::Reliable;
        f.ok = unanswered == 0 && lost_ == 0 && (!reliable || f.sent == f.received);
        if (!f.ok)
            f.why = "sent " + std::to_string(f.sent) + ", received " + std::to_string(f.received) + ", " +
                    std::to_string(unanswered) + " pings unanswered, " + std::to_string(lost_.load()) +
                    " clients disconnected";
    }

public:
    std::vector<std::string> statsLines_;

private:
    Options o_;
    std::vector<Room> rooms_;
    int nodes_;
    std::vector<Child> servers_;
    std::vector<std::uint16_t> ports_;
    std::vector<ENetHost*> hosts_;
    Child redis_;
    std::uint16_t redisPort_ = 0;
    std::string redisDir_;
    std::atomic<std::size_t> lost_{0};
};

// Clients using this share of their cores or more may be what limits a row.
constexpr double kClientsBusy = 0.9;

void print(const char* mode, const Figures& f) {
    if (!f.ok && f.relayedPerSecond == 0) {
        std::printf("  %-16s FAILED: %s\n", mode, f.why.c_str());
        return;
    }
    std::printf(
        "  %-16s relayed/s=%9.0f hop_p50_us=%7.1f hop_p99_us=%8.1f bytes/room=%7.0f server cpu/core=%5.1f%% "
        "client cpu/core=%5.1f%% msgs/server_cpu_s=%9.0f sent=%llu received=%llu repeated=%llu%s%s%s\n",
        mode, f.relayedPerSecond, f.hopP50us, f.hopP99us, f.bytesPerRoom, 100 * f.cpuPerCore, 100 * f.clientCpuPerCore,
        f.messagesPerCpuSecond, static_cast<unsigned long long>(f.sent), static_cast<unsigned long long>(f.received),
        static_cast<unsigned long long>(f.repeated),
        f.clientCpuPerCore >= kClientsBusy ? "  (clients busy: this row may measure the clients)" : "",
        f.ok ? "" : "  LOSS: ", f.ok ? "" : f.why.c_str());
}

// Every row is judged by messages per server CPU second (goal: at least
// twice mosquitto's on every row) and by relayed messages per second (goal:
// twice mosquitto's where the paced offer exceeds what a server carries, at
// 2,000 rooms and more; there also the hop's p99, goal: at most mosquitto's). The paced ceiling is one exchange in flight per
// room, each client at most `pace` messages per second, so a room relays at
// most 2 * pace per second: where both servers carry nearly all of it
// (1 and 100 rooms), relayed/s is ~1.0x by construction and says nothing
// about either server; it is printed, marked so.
constexpr double kCarried = 0.9;
constexpr double kGoalRatio = 2.0;
constexpr int kRelayedGoalFromRooms = 2000;

void ratio(const char* what, const Figures& ours, const Figures& mqtt, double pace) {
    if (!ours.ok || !mqtt.ok || mqtt.relayedPerSecond <= 0 || mqtt.messagesPerCpuSecond <= 0) return;
    double rate = ours.relayedPerSecond / mqtt.relayedPerSecond;
    double efficiency = ours.messagesPerCpuSecond / mqtt.messagesPerCpuSecond;
    double ceiling = 2.0 * pace * static_cast<double>(ours.rooms);
    bool paced = ours.relayedPerSecond >= kCarried * ceiling && mqtt.relayedPerSecond >= kCarried * ceiling;
    std::printf("  %s / mosquitto: msgs per server CPU second %.2fx (goal >= %.0fx: %s)", what, efficiency, kGoalRatio,
                efficiency >= kGoalRatio ? "met" : "NOT met");
    if (static_cast<int>(ours.rooms) >= kRelayedGoalFromRooms)
        std::printf("; relayed/s %.2fx (goal >= %.0fx: %s)%s\n", rate, kGoalRatio,
                    rate >= kGoalRatio ? "met" : "NOT met", paced ? " -- both carry the paced load" : "");
    else
        std::printf("; relayed/s %.2fx (no goal below %d rooms%s)\n", rate, kRelayedGoalFromRooms,
                    paced ? ": both carry the paced load" : "");
    if (static_cast<int>(ours.rooms) >= kRelayedGoalFromRooms)
        std::printf("    hop p99 %.1f ms against mosquitto's %.1f ms (goal: at most mosquitto's: %s)\n",
                    ours.hopP99us / 1000, mqtt.hopP99us / 1000, ours.hopP99us <= mqtt.hopP99us ? "met" : "NOT met");
    if (ours.clientCpuPerCore >= kClientsBusy || mqtt.clientCpuPerCore >= kClientsBusy)
        std::printf("    the clients were busy (%.0f%% / %.0f%% of their cores): give them more with --client-cores\n",
                    100 * ours.clientCpuPerCore, 100 * mqtt.clientCpuPerCore);
}

void usage(FILE* to) {
    std::fprintf(to,
                 "relay-bench: room ping-pong through ludo-relay beside mosquitto, in one run on the same cores\n"
                 "usage: relay-bench [--rooms 1,100,2000,9990] [--seconds 5] [--pace 80]\n"
                 "                   [--server-cores 0,1] [--client-cores 2,3,4,5] [--modes one,three,mqtt]\n"
                 "                   [--server PATH] [--mosquitto PATH] [--redis-server PATH]\n"
                 "  --rooms         room counts, one row each (two clients a room)\n"
                 "  --seconds       measured time per row\n"
                 "  --pace          messages per second per client at most (the server's limit is 100)\n"
                 "  --server-cores  the cores the servers are pinned to (one relay thread per core)\n"
                 "  --client-cores  the cores of the clients (two client threads or processes per core)\n"
                 "  --modes         one: one ludo-relay; three: three nodes behind a Redis; mqtt: mosquitto\n"
                 "  --delivery      how ping and pong travel: confirmed (default: unacknowledged, the ping\n"
                 "                  repeated after 1.5 s without its pong, as the game's channel does) or\n"
                 "                  reliable (acknowledged and resent by ENet)\n"
                 "  --server, --mosquitto, --redis-server  the programs to run\n"
                 "Each row prints relayed/s, the hop latency, memory per room, the server's and the clients' CPU\n"
                 "and messages per server CPU second, then both ratios to mosquitto beside their goals.\n"
                 "sent/received count every message; repeated counts the pings sent again.\n"
                 "Exit status 1 when a ludo-relay row lost a message (reliable) or an exchange (confirmed).\n");
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    std::string self = argv[0];
    std::size_t slash = self.rfind('/');
    o.server = (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/ludo-relay";
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") {
            usage(stdout);
            return 0;
        }
    for (int i = 1; i < argc; i += 2) {
        std::string f = argv[i];
        if (i + 1 >= argc) {
            std::fprintf(stderr, "relay-bench: %s needs a value\n", f.c_str());
            usage(stderr);
            return 2;
        }
        std::string v = argv[i + 1];
        if (f == "--rooms") o.rooms = parseInts(v);
        else if (f == "--seconds") o.seconds = std::atof(v.c_str());
        else if (f == "--pace") o.pace = std::max(1.0, std::atof(v.c_str()));
        else if (f == "--server-cores") o.serverCores = parseInts(v);
        else if (f == "--client-cores") o.clientCores = parseInts(v);
        else if (f == "--server") o.server = v;
        else if (f == "--mosquitto") o.mosquitto = v;
        else if (f == "--redis-server") o.redisServer = v;
        else if (f == "--delivery" && (v == "confirmed" || v == "reliable"))
            o.delivery = v == "reliable" ? wire::Delivery::Reliable : wire::Delivery::ConfirmedByGame;
        else if (f == "--modes") {
            o.modes.clear();
            std::size_t pos = 0;
            while (pos <= v.size()) {
                std::size_t c = v.find(',', pos);
                if (c == std::string::npos) c = v.size();
                o.modes.push_back(v.substr(pos, c - pos));
                pos = c + 1;
            }
        } else {
            std::fprintf(stderr, "relay-bench: unknown flag %s\n", f.c_str());
            usage(stderr);
            return 2;
        }
    }
    if (!eng::ensureEnetInitialized()) return 1;
    signal(SIGPIPE, SIG_IGN);
    auto has = [&](const char* m) { return std::find(o.modes.begin(), o.modes.end(), m) != o.modes.end(); };
    std::printf(
        "relay-bench: %.1f s per row, %.0f messages/s per client at most (server rate limit 100/s), "
        "server cores %s, client cores %s; goals: msgs per server CPU second at least 2x mosquitto's on every "
        "row, relayed/s at least 2x from 2,000 rooms\n",
        o.seconds, o.pace,
        [&] {
            std::string s;
            for (int c : o.serverCores) s += (s.empty() ? "" : ",") + std::to_string(c);
            return s;
        }()
            .c_str(),
        [&] {
            std::string s;
            for (int c : o.clientCores) s += (s.empty() ? "" : ",") + std::to_string(c);
            return s;
        }()
            .c_str());
    // The cores really granted: a core this process may not use (a cpuset,
    // a core that does not exist) is left out by the kernel when pinning.
    auto granted = [](const std::vector<int>& asked) {
        std::vector<int> allowed = allowedCores(), out;
        for (int c : asked)
            if (std::find(allowed.begin(), allowed.end(), c) != allowed.end()) out.push_back(c);
        std::string s;
        for (int c : out) s += (s.empty() ? "" : ",") + std::to_string(c);
        return s.empty() ? std::string("none") : s;
    };
    std::printf("  running on: server cores %s, client cores %s (as granted)\n", granted(o.serverCores).c_str(),
                granted(o.clientCores).c_str());
    bool ok = true;
    for (int rooms : o.rooms) {
        std::printf("rooms=%d (%d clients)\n", rooms, 2 * rooms);
        Figures one, three, mqtt;
        auto relayRun = [&](int nodes, const char* label) {
            RelayBench b(o, static_cast<std::size_t>(rooms), nodes);
            Figures f = b.run();
            print(label, f);
            for (const std::string& l : b.statsLines_) std::printf("    %s\n", l.c_str());
            ok = ok && f.ok;
            return f;
        };
        if (has("one")) one = relayRun(1, "ludo-relay x1");
        if (has("three")) three = relayRun(3, "ludo-relay x3");
        if (has("mqtt")) {
            MqttOptions mo{o.mosquitto, o.serverCores, o.clientCores, o.seconds, o.pace};
            mqtt = runMqtt(mo, static_cast<std::size_t>(rooms));
            print("mosquitto", mqtt);
            // The reference losing messages is reported, not a failure of ours.
        }
        if (has("one") && has("mqtt")) ratio("1 node", one, mqtt, o.pace);
        if (has("three") && has("mqtt")) ratio("3 nodes", three, mqtt, o.pace);
        std::fflush(stdout);
    }
    return ok ? 0 : 1;
}

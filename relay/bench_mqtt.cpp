/*
 * Measures how a mosquitto broker relays small messages between pairs of clients. The parent
 * starts the broker, forks client processes and talks to them over three pipes each: ready, go and
 * result. A worker drives its clients from one thread, where callbacks update shared counters and
 * queue clients for writing, and a pump does the socket work. The parent samples memory once the
 * workers have reported, then CPU time over the counted window, and finally merges the counts and
 * round trips. Without libmosquitto, a stub returns just the room count and a reason.
 */
#include "relay/bench_mqtt.h"

#ifndef RELAY_BENCH_MQTT

namespace relaybench {
Figures runMqtt(const MqttOptions&, std::size_t rooms) {
    Figures f;
    f.rooms = rooms;
    f.why = "relay-bench was built without libmosquitto (scripts/install-deps bench, then rebuild)";
    return f;
}
}  // namespace relaybench

#else

#include <mosquitto.h>
#include <sys/epoll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "base/loopback_port.h"

namespace relaybench {

namespace {

// Rooms per client process: two sockets each, well inside the descriptor limit.
constexpr std::size_t kRoomsPerWorker = 2500;

struct Client;
// State shared by the clients of one process. It needs no lock, because the callbacks run inside
// the worker's own loop. The phase is 0 while warming up, 1 while counting and 2 while draining.
struct Worker {
    std::vector<Client*> dirty;
    std::vector<double> rtts;
    std::uint64_t sent = 0, received = 0, counted = 0;
    int phase = 0;
    int connected = 0, subscribed = 0;
};

struct Client {
    mosquitto* m = nullptr;
    Worker* w = nullptr;
    std::size_t room = 0;
    bool joiner = false;
    // True while the client is in its worker's dirty list, so it is queued at most once per pump.
    bool dirty = false;
    // the creator's exchange
    std::int32_t seq = 0;
    // Set from a ping until its echo arrives, which keeps at most one ping of a room in flight.
    bool waiting = false;
    Clock::time_point pingAt, nextDue;
    std::string pubTopic, subTopic;
};

// Queues a client for the write half of the next pump. Epoll watches for input only, so a publish
// or subscribe without this call could leave its packet unsent.
void markDirty(Client* c) {
    if (!c->dirty) {
        c->dirty = true;
        c->w->dirty.push_back(c);
    }
}

// Subscribes once the broker has accepted the connection. A refused client never subscribes, so
// the worker's wait runs out and it reports failure.
void onConnect(mosquitto* m, void* user, int rc) {
    auto* c = static_cast<Client*>(user);
    if (rc != 0) return;
    ++c->w->connected;
    mosquitto_subscribe(m, nullptr, c->subTopic.c_str(), 0);
    markDirty(c);
}

void onSubscribe(mosquitto*, void* user, int, int, const int*) { ++static_cast<Client*>(user)->w->subscribed; }

// Joiners echo the sequence number on their own topic; creators match it with their latest ping
// and store the round trip. Both directions count as received, so one full exchange adds two to
// sent and two to received.
void onMessage(mosquitto* m, void* user, const mosquitto_message* msg) {
    auto* c = static_cast<Client*>(user);
    Worker* w = c->w;
    if (msg->payloadlen != 4) return;
    std::int32_t seq;
    std::memcpy(&seq, msg->payload, 4);
    ++w->received;
    if (w->phase == 1) ++w->counted;
    if (c->joiner) {
        mosquitto_publish(m, nullptr, c->pubTopic.c_str(), 4, &seq, 0, false);
        ++w->sent;
        markDirty(c);
    } else if (seq == c->seq) {
        c->waiting = false;
        // Stops at the reserved capacity, so the vector never reallocates during play. Messages
        // beyond that are still counted, only their times are dropped.
        if (w->phase == 1 && w->rtts.size() < w->rtts.capacity())
            w->rtts.push_back(std::chrono::duration<double, std::micro>(Clock::now() - c->pingAt).count());
    }
}

// One client process: connects its rooms' clients, says so on `ready`,
// waits for a byte on `go`, plays, then writes its counts and round trips.
void workerMain(int port, std::size_t firstRoom, std::size_t lastRoom, const MqttOptions& o, int ready, int go,
                int result) {
    base::pinToCores(o.clientCores);
    mosquitto_lib_init();
    Worker w;
    w.rtts.reserve(1 << 18);
    // Sized once and never resized: the library and epoll both keep pointers to these elements.
    // Even indices are creators and odd ones joiners, so with firstRoom 10, indices 4 and 5 are
    // room 12.
    std::vector<Client> clients((lastRoom - firstRoom) * 2);
    int ep = epoll_create1(0);
    bool ok = true;
    for (std::size_t i = 0; i < clients.size(); ++i) {
        Client& c = clients[i];
        c.w = &w;
        c.room = firstRoom + i / 2;
        c.joiner = i % 2 == 1;
        std::string base = "r/" + std::to_string(c.room) + "/";
        c.pubTopic = base + (c.joiner ? "b" : "a");
        // The topics cross over: what the creator publishes on "a" the joiner hears, and its echo
        // returns on "b".
        c.subTopic = base + (c.joiner ? "a" : "b");
        c.m = mosquitto_new(nullptr, true, &c);
        if (c.m == nullptr) {
            ok = false;
            break;
        }
        mosquitto_int_option(c.m, MOSQ_OPT_TCP_NODELAY, 1);
        mosquitto_connect_callback_set(c.m, onConnect);
        mosquitto_subscribe_callback_set(c.m, onSubscribe);
        mosquitto_message_callback_set(c.m, onMessage);
        if (mosquitto_connect(c.m, "127.0.0.1", port, 600) != MOSQ_ERR_SUCCESS) {
            ok = false;
            break;
        }
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.ptr = &c;
        epoll_ctl(ep, EPOLL_CTL_ADD, mosquitto_socket(c.m), &ev);
    }
    epoll_event events[512];
    // Reads first, then writes, so echoes queued by onMessage during the reads leave in the same
    // pass.
    auto pump = [&](int waitMs) {
        int n = epoll_wait(ep, events, 512, waitMs);
        for (int i = 0; i < n; ++i) {
            auto* c = static_cast<Client*>(events[i].data.ptr);
            if (mosquitto_loop_read(c->m, 64) != MOSQ_ERR_SUCCESS) ok = false;
        }
        for (Client* c : w.dirty) {
            c->dirty = false;
            if (mosquitto_want_write(c->m)) mosquitto_loop_write(c->m, 64);
        }
        w.dirty.clear();
    };
    for (Client& c : clients) markDirty(&c);  // CONNECT packets out
    auto until = Clock::now() + std::chrono::seconds(90);
    while (ok && w.subscribed < static_cast<int>(clients.size()) && Clock::now() < until) pump(1);
    // A timeout or socket error does not end the worker here. It sends a zero flag and still
    // plays, so the parent gets its results in the usual order.
    ok = ok && w.subscribed == static_cast<int>(clients.size());
    char flag = ok ? 1 : 0;
    (void)!write(ready, &flag, 1);
    char byte;
    if (read(go, &byte, 1) != 1) _exit(1);

    // The shortest time between two pings of a room: a pace of 80 gives 12.5 ms. A late echo
    // stretches it, since the next ping also waits for that.
    auto gap = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / o.pace));
    auto start = Clock::now();
    auto countFrom = start + std::chrono::milliseconds(500);
    auto drainFrom = countFrom + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.seconds));
    // No pings start in the last 1.5 s, which leaves time for messages in flight to arrive before
    // sent and received are compared.
    auto end = drainFrom + std::chrono::milliseconds(1500);
    while (true) {
        auto now = Clock::now();
        if (now >= end) break;
        w.phase = now < countFrom ? 0 : now < drainFrom ? 1 : 2;
        if (w.phase < 2) {
            for (std::size_t i = 0; i < clients.size(); i += 2) {
                Client& c = clients[i];
                if (c.waiting || now < c.nextDue) continue;
                c.waiting = true;
                c.pingAt = now;
                c.nextDue = now + gap;
                ++c.seq;
                mosquitto_publish(c.m, nullptr, c.pubTopic.c_str(), 4, &c.seq, 0, false);
                ++w.sent;
                markDirty(&c);
            }
        }
        pump(1);
    }
    // The counts go first because the parent needs the fourth one to size its buffer for the round
    // trips.
    std::uint64_t head[4] = {w.sent, w.received, w.counted, w.rtts.size()};
    (void)!write(result, head, sizeof head);
    (void)!write(result, w.rtts.data(), w.rtts.size() * sizeof(double));
    for (Client& c : clients)
        if (c.m != nullptr) mosquitto_destroy(c.m);
    // Leaves without running the exit handlers and stdio flushes inherited from the parent.
    _exit(ok ? 0 : 1);
}

// Loops because a pipe may hand over fewer bytes than asked. End of file or an error before the
// full size gives false.
bool readAll(int fd, void* data, std::size_t size) {
    auto* p = static_cast<char*>(data);
    while (size > 0) {
        ssize_t n = read(fd, p, size);
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

Figures runMqtt(const MqttOptions& o, std::size_t rooms) {
    Figures f;
    f.rooms = rooms;
    if (access(o.broker.c_str(), X_OK) != 0) {
        f.why = o.broker + " not found (scripts/install-deps bench installs mosquitto)";
        return f;
    }
    char dir[] = "/tmp/relay-bench-mqtt-XXXXXX";
    if (mkdtemp(dir) == nullptr) return f;
    int port = base::unusedLoopbackPort(base::Transport::Tcp);
    std::string conf = std::string(dir) + "/mosquitto.conf";
    {
        // The inner scope closes the stream, so the settings are on disk before the broker starts.
        std::ofstream c(conf);
        c << "listener " << port << " 127.0.0.1\nallow_anonymous true\npersistence false\nlog_dest none\n"
          << "max_queued_messages 100000\n";
    }
    Child broker = base::startChild({o.broker, "-c", conf}, o.serverCores, base::ChildOutput::Inherited,
                                    base::ProgramLookup::OnPath, "relay-bench");
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    // Baseline taken before any client connects; the later reading minus this one is the memory
    // the rooms cost.
    long before = rssKiB(broker.pid);

    struct W {
        pid_t pid;
        int ready, go, result;
    };
    std::vector<W> workers;
    // As many client processes as the ENet side has client threads (two per
    // client core), and never more rooms per process than its descriptors allow.
    std::size_t count = std::max<std::size_t>(
        {1, std::min<std::size_t>(rooms, 2 * o.clientCores.size()), (rooms + kRoomsPerWorker - 1) / kRoomsPerWorker});
    for (std::size_t n = 0; n < count; ++n) {
        // Integer division spreads the remainder: 10 rooms over 4 workers become 0-2, 2-5, 5-7 and
        // 7-10, end excluded.
        std::size_t first = n * rooms / count, last = (n + 1) * rooms / count;
        int r[2], g[2], res[2];
        if (pipe(r) != 0 || pipe(g) != 0 || pipe(res) != 0) break;
        pid_t pid = fork();
        if (pid == 0) {
            close(r[0]);
            close(g[1]);
            close(res[0]);
            // Never returns, so the child cannot carry on with the parent's fork loop.
            workerMain(port, first, last, o, r[1], g[0], res[1]);
        }
        close(r[1]);
        close(g[0]);
        close(res[1]);
        workers.push_back(W{pid, r[0], g[1], res[0]});
    }
    bool ready = true;
    for (W& w : workers) {
        char flag = 0;
        // The read stands first so that each worker's flag is awaited even after an earlier one
        // failed.
        ready = readAll(w.ready, &flag, 1) && flag == 1 && ready;
    }
    long full = rssKiB(broker.pid);
    f.bytesPerRoom = (full - before) * 1024.0 / static_cast<double>(rooms);
    for (W& w : workers) (void)!write(w.go, "g", 1);
    // Matches the workers' 500 ms warm-up, so the CPU samples cover about the same window as their
    // counted messages.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    auto clientCpu = [&] {
        double sum = 0;
        for (const W& w : workers) sum += cpuSeconds(w.pid);
        return sum;
    };
    double cpu0 = cpuSeconds(broker.pid), client0 = clientCpu();
    auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(o.seconds));
    double cpu = cpuSeconds(broker.pid) - cpu0;
    double clients = clientCpu() - client0;
    double elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
    f.clientCpuPerCore = clients / elapsed / static_cast<double>(std::max<std::size_t>(1, o.clientCores.size()));

    std::vector<double> rtts;
    std::uint64_t counted = 0;
    bool complete = true;
    for (W& w : workers) {
        std::uint64_t head[4];
        if (!readAll(w.result, head, sizeof head)) {
            complete = false;
            continue;
        }
        f.sent += head[0];
        f.received += head[1];
        counted += head[2];
        // Results are drained before waitpid: a worker blocks in write once the pipe is full, so
        // waiting first could hang both sides.
        std::vector<double> mine(head[3]);
        if (!readAll(w.result, mine.data(), mine.size() * sizeof(double))) complete = false;
        rtts.insert(rtts.end(), mine.begin(), mine.end());
        int status = 0;
        waitpid(w.pid, &status, 0);
        close(w.ready);
        close(w.go);
        close(w.result);
    }
    base::stopChild(broker);
    std::filesystem::remove_all(dir);
    f.relayedPerSecond = static_cast<double>(counted) / elapsed;
    // A round trip crosses the broker twice, so 400 us there and back is 200 us per hop.
    f.hopP50us = percentile(rtts, 0.5) / 2;
    f.hopP99us = percentile(rtts, 0.99) / 2;
    f.cpuPerCore = cpu / elapsed / static_cast<double>(std::max<std::size_t>(1, o.serverCores.size()));
    f.messagesPerCpuSecond = cpu > 0 ? static_cast<double>(counted) / cpu : 0;
    // Each topic has a single subscriber, so a run without loss receives exactly as many messages
    // as it sent.
    f.ok = ready && complete && f.sent == f.received;
    if (!f.ok)
        f.why = std::string(ready ? "" : "not every client subscribed; ") + "sent " + std::to_string(f.sent) +
                ", received " + std::to_string(f.received);
    return f;
}

}  // namespace relaybench

#endif

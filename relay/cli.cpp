#include "relay/cli.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace relay {

namespace {

bool toUnsigned(const std::string& text, unsigned long long max, unsigned long long& out) {
    if (text.empty() || text[0] == '-') return false;
    errno = 0;
    char* end = nullptr;
    unsigned long long v = std::strtoull(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v > max) return false;
    out = v;
    return true;
}

bool toDouble(const std::string& text, double min, double max, double& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(v) || v < min || v > max) return false;
    out = v;
    return true;
}

}  // namespace

const char* serverUsage() {
    return "usage: ludo-relay [flags]\n"
           "  --port N          UDP port (default 27015)\n"
           "  --bind ADDR       address to bind (default: every interface)\n"
           "  --max-clients N   connected clients at most (default 4000, at most 60000)\n"
           "  --hosts N         ENet hosts sharing the port (default: as many as max-clients needs)\n"
           "  --threads N       threads servicing the hosts, each its own (default 1; at most the hosts)\n"
           "  --max-per-address N  clients per IP address (default 64)\n"
           "  --max-queue N     bytes that may wait for one client before it is dropped (default 262144)\n"
           "  --peer-timeout S  seconds without acknowledgement before a peer is dropped (default 8)\n"
           "  --max-versions N  game version strings in use at once (default 64)\n"
           "  --max-rooms N     rooms at most (default 10000)\n"
           "  --max-message N   largest accepted packet in bytes (default 4096)\n"
           "  --rate N          messages per second per client, 0 = unlimited (default 100)\n"
           "  --burst N         messages a client may send at once (default: rate)\n"
           "  --timeout S       seconds of silence before a client is dropped (default 30)\n"
           "  --redis HOST:PORT share one lobby with other nodes through this Redis server\n"
           "  --public HOST:PORT  this node's address for clients sent here (default: bind address and port)\n"
           "  --log-level L     debug, info, warning, error or off (default info)\n"
           "  --drop-rate P     fraction 0..1 of relayed calls thrown away, for fault tests\n"
           "  --seed N          seed of the drop decisions and random room choice (default 1)\n";
}

bool parseServerFlags(int argc, char** argv, ServerConfig& config, LogLevel& level, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string flag = argv[i];
        if (flag == "--help" || flag == "-h") {
            error = "help";
            return false;
        }
        std::string value;
        std::size_t eq = flag.find('=');
        if (eq != std::string::npos) {
            value = flag.substr(eq + 1);
            flag = flag.substr(0, eq);
        } else if (i + 1 < argc) {
            value = argv[++i];
        } else {
            error = "missing value for " + flag;
            return false;
        }
        unsigned long long u = 0;
        double d = 0;
        bool ok = true;
        if (flag == "--port") {
            ok = toUnsigned(value, 65535, u);
            config.port = static_cast<std::uint16_t>(u);
        } else if (flag == "--bind") {
            config.bindAddress = value;
        } else if (flag == "--max-clients") {
            ok = toUnsigned(value, kMaxClientsLimit, u) && u > 0;
            config.maxClients = u;
        } else if (flag == "--hosts") {
            ok = toUnsigned(value, kMaxHosts, u) && u > 0;
            config.hosts = u;
        } else if (flag == "--threads") {
            ok = toUnsigned(value, kMaxHosts, u) && u > 0;
            config.threads = u;
        } else if (flag == "--max-per-address") {
            ok = toUnsigned(value, kMaxClientsLimit, u) && u > 0;
            config.maxPerAddress = u;
        } else if (flag == "--max-queue") {
            ok = toUnsigned(value, 1ull << 30, u) && u >= 4096;
            config.maxQueueBytes = u;
        } else if (flag == "--peer-timeout") {
            ok = toDouble(value, 0.1, 300, d);
            config.peerTimeoutMs = static_cast<std::uint32_t>(std::lround(d * 1000));
        } else if (flag == "--max-versions") {
            ok = toUnsigned(value, 100000, u) && u > 0;
            config.maxVersions = u;
        } else if (flag == "--max-rooms") {
            ok = toUnsigned(value, 10000000, u);
            config.maxRooms = u;
        } else if (flag == "--max-message") {
            ok = toUnsigned(value, 1u << 20, u) && u >= 64;
            config.maxMessage = u;
        } else if (flag == "--rate") {
            ok = toDouble(value, 0, 1e9, d);
            config.rate = d;
        } else if (flag == "--burst") {
            ok = toDouble(value, 0, 1e9, d);
            config.burst = d;
        } else if (flag == "--timeout") {
            ok = toDouble(value, 0.01, 86400, d);
            config.timeoutMs = static_cast<std::uint32_t>(std::lround(d * 1000));
        } else if (flag == "--redis" || flag == "--public") {
            std::size_t colon = value.rfind(':');
            unsigned long long p = 0;
            ok = colon != std::string::npos && colon > 0 && toUnsigned(value.substr(colon + 1), 65535, p) && p > 0 &&
                 value.size() <= 64 && value.find('|') == std::string::npos;
            (flag == "--redis" ? config.redisAddress : config.publicAddress) = value;
        } else if (flag == "--log-level") {
            ok = parseLogLevel(value, level);
        } else if (flag == "--drop-rate") {
            ok = toDouble(value, 0, 1, d);
            config.dropRate = d;
        } else if (flag == "--seed") {
            ok = toUnsigned(value, 0xFFFFFFFFull, u);
            config.seed = static_cast<std::uint32_t>(u);
        } else {
            error = "unknown flag " + flag;
            return false;
        }
        if (!ok) {
            error = "bad value for " + flag + ": " + value;
            return false;
        }
    }
    return true;
}

}  // namespace relay

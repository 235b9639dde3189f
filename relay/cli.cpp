/*
 * Turns the command line of ludo-relay into a ServerConfig and a log level, and holds the usage
 * text. The parser reads the flags once from left to right and writes each value straight into the
 * caller's objects, so a flag that is not given leaves the field as the caller had it, and a
 * repeated flag keeps its last value. The branches for known flags parse, store and set ok; one
 * check after them turns a failure into the message.
 */
#include "relay/cli.h"

#include <cmath>

#include "base/flags.h"

namespace relay {

// The defaults and limits here are plain text, tied neither to ServerConfig nor to the bounds
// checked below, so a change there must be repeated here.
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
    base::ArgReader args(argc, argv, base::ArgReader::EqualsForm::Accepted);
    while (args.next()) {
        // Tested before a value is asked for, since help is the one flag that stands alone.
        if (args.arg() == "--help" || args.arg() == "-h") {
            error = "help";
            return false;
        }
        std::string flag = args.name(), value;
        if (!args.value(value)) {
            error = "missing value for " + flag;
            return false;
        }
        unsigned long long u = 0;
        double d = 0;
        bool ok = true;
        if (flag == "--port") {
            ok = base::parseUnsigned(value, 65535, u);
            // The bound of 65535 makes the cast lossless. Port 0 is accepted here, but not in
            // --redis or --public.
            config.port = static_cast<std::uint16_t>(u);
        } else if (flag == "--bind") {
            config.bindAddress = value;
        } else if (flag == "--max-clients") {
            ok = base::parseUnsigned(value, kMaxClientsLimit, u) && u > 0;
            config.maxClients = u;
        } else if (flag == "--hosts") {
            ok = base::parseUnsigned(value, kMaxHosts, u) && u > 0;
            config.hosts = u;
        } else if (flag == "--threads") {
            // Bounded by the largest host count rather than by config.hosts, because --hosts may
            // come later on the line.
            ok = base::parseUnsigned(value, kMaxHosts, u) && u > 0;
            config.threads = u;
        } else if (flag == "--max-per-address") {
            ok = base::parseUnsigned(value, kMaxClientsLimit, u) && u > 0;
            config.maxPerAddress = u;
        } else if (flag == "--max-queue") {
            ok = base::parseUnsigned(value, 1ull << 30, u) && u >= 4096;
            config.maxQueueBytes = u;
        } else if (flag == "--peer-timeout") {
            ok = base::parseDouble(value, 0.1, 300, d);
            // Rounded to whole milliseconds: 0.1 becomes 100 and 300 becomes 300000.
            config.peerTimeoutMs = static_cast<std::uint32_t>(std::lround(d * 1000));
        } else if (flag == "--max-versions") {
            ok = base::parseUnsigned(value, 100000, u) && u > 0;
            config.maxVersions = u;
        } else if (flag == "--max-rooms") {
            ok = base::parseUnsigned(value, 10000000, u);
            config.maxRooms = u;
        } else if (flag == "--max-message") {
            ok = base::parseUnsigned(value, 1u << 20, u) && u >= 64;
            config.maxMessage = u;
        } else if (flag == "--rate") {
            ok = base::parseDouble(value, 0, 1e9, d);
            config.rate = d;
        } else if (flag == "--burst") {
            ok = base::parseDouble(value, 0, 1e9, d);
            config.burst = d;
        } else if (flag == "--timeout") {
            ok = base::parseDouble(value, 0.01, 86400, d);
            // The lower bound of 0.01 s gives 10 ms, so the time-out cannot round to 0; a day is
            // 86400000 ms, which fits 32 bits.
            config.timeoutMs = static_cast<std::uint32_t>(std::lround(d * 1000));
        } else if (flag == "--redis" || flag == "--public") {
            // The last colon splits host from port, so "[::1]:6379" is cut at index 5 and 6379 is
            // parsed.
            std::size_t colon = value.rfind(':');
            unsigned long long p = 0;
            // An empty host and port 0 are refused. A bar is refused because the public address
            // begins the node id, and the lobby entries in Redis are split at bars.
            ok = colon != std::string::npos && colon > 0 && base::parseUnsigned(value.substr(colon + 1), 65535, p) &&
                 p > 0 && value.size() <= 64 && value.find('|') == std::string::npos;
            (flag == "--redis" ? config.redisAddress : config.publicAddress) = value;
        } else if (flag == "--log-level") {
            ok = parseLogLevel(value, level);
        } else if (flag == "--drop-rate") {
            ok = base::parseDouble(value, 0, 1, d);
            config.dropRate = d;
        } else if (flag == "--seed") {
            ok = base::parseUnsigned(value, 0xFFFFFFFFull, u);
            config.seed = static_cast<std::uint32_t>(u);
        } else {
            error = "unknown flag " + flag;
            return false;
        }
        // A refused value has already been stored, so config must not be used once this returns
        // false.
        if (!ok) {
            error = "bad value for " + flag + ": " + value;
            return false;
        }
    }
    return true;
}

}  // namespace relay

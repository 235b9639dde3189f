#pragma once
// The lobby shared by several relay nodes, kept in Redis.
//
// Keys (all under "ludo:"):
// - node:<id>            the node's public address "host:port"; expires
//                        `ttlMs` after the node's last refresh, so the rooms of
//                        a node that died stop counting within that time.
// - open:<version>       list of rooms offered for random joins, entries
//                        "<node id>|<room>|<max players>"; taken atomically.
// - rooms:<version>      hash room name -> node id of every room; an entry of
//                        a node whose key expired is treated as gone and
//                        removed when met.
// Node ids are "<public address>/<random>", so a node that restarts on the
// same address never inherits its dead predecessor's rooms.
//
// Calls are synchronous with short time-outs; they happen only for lobby
// requests (never for relayed calls). A call that finds its connection
// broken is made once more on a new one. When Redis cannot be reached the
// node carries on alone (its own rooms only) and says so once per outage;
// the room names it gave meanwhile, and after any reconnection (Redis may
// have restarted empty) all of its names and offers, are published again at
// the next refresh, so that a room made on this node is found from every
// node as soon as Redis answers.
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/net/relay_rooms.h"

struct redisContext;
struct redisReply;

namespace relay {

class RedisDirectory : public eng::RoomDirectory {
public:
    struct Config {
        std::string host = "127.0.0.1";
        std::uint16_t port = 6379;
        std::string publicAddress;  // "host:port" given to redirected clients
        std::uint32_t ttlMs = 5000;
        std::uint32_t timeoutMs = 200;
    };

    explicit RedisDirectory(Config config);
    ~RedisDirectory() override;
    RedisDirectory(const RedisDirectory&) = delete;
    RedisDirectory& operator=(const RedisDirectory&) = delete;

    // Connects and announces the node; false (with a log line) on failure.
    bool start();
    // Keeps the node alive and offers again the rooms whose offer was taken
    // by a client that never arrived. Call often; it acts about every ttl/5.
    void refresh();
    bool connected() const { return ctx_ != nullptr; }
    const std::string& nodeId() const { return nodeId_; }

    std::optional<Remote> takeOpenRoom(const std::string& version, int maxPlayers, const std::string* offer) override;
    void withdraw(const std::string& version, const std::string& room) override;
    bool claimName(const std::string& version, const std::string& room) override;
    void releaseName(const std::string& version, const std::string& room) override;
    std::optional<Remote> find(const std::string& version, const std::string& room) override;
    std::string namePrefix() const override { return prefix_; }

private:
    using Clock = std::chrono::steady_clock;
    struct Offer {
        std::string version;
        int maxPlayers = 0;
        Clock::time_point since;
    };
    redisReply* command(const std::vector<std::string>& args);
    bool reconnect();
    void lost(const std::string& why);
    std::string entry(const std::string& room, int maxPlayers) const;
    // The claim script's answer; nothing when Redis did not answer.
    std::optional<bool> claim(const std::string& version, const std::string& room);
    void publishNames();

    Config config_;
    redisContext* ctx_ = nullptr;
    std::string nodeId_;
    std::string prefix_;
    std::map<std::string, Offer> offers_;  // by room name
    struct Name {
        std::string version;
        std::string room;
        bool published = false;  // Redis has it
    };
    std::map<std::string, Name> names_;  // the names this node holds, by version + '\n' + room
    Clock::time_point lastRefresh_;
    Clock::time_point lastAttempt_;
    bool warned_ = false;
};

}  // namespace relay

#include "relay/directory.h"

#include <hiredis/hiredis.h>

#include <random>

#include "relay/log.h"

namespace relay {

namespace {

// Takes the first offered room of another live node (of the wanted size, or
// any with size 0); when there is none and an offer is given, offers it. One
// script, so two nodes can never both find nothing and both offer.
// KEYS[1] open list; ARGV: own node id, offer entry or "", max players.
const char* kTakeScript = R"lua(
local kept = {}
local found = nil
while true do
  local e = redis.call('LPOP', KEYS[1])
  if not e then break end
  local node, room, size = string.match(e, '^(.-)|(.*)|(%d+)$')
  if node and node ~= ARGV[1] then
    local addr = redis.call('GET', 'ludo:node:' .. node)
    if addr then
      if ARGV[3] == '0' or size == ARGV[3] then
        found = {room, addr}
        break
      end
      table.insert(kept, e)
    end
  end
end
for _, e in ipairs(kept) do redis.call('LPUSH', KEYS[1], e) end
if found then return found end
if ARGV[2] ~= '' then redis.call('RPUSH', KEYS[1], ARGV[2]) end
return false
)lua";

// Claims a room name unless a live node holds it. KEYS[1] rooms hash;
// ARGV: room, own node id.
const char* kClaimScript = R"lua(
local owner = redis.call('HGET', KEYS[1], ARGV[1])
if owner and owner ~= ARGV[2] and redis.call('EXISTS', 'ludo:node:' .. owner) == 1 then return 0 end
redis.call('HSET', KEYS[1], ARGV[1], ARGV[2])
return 1
)lua";

// Where a named room is: {room, address}, or nothing (a dead owner's entry is
// removed). KEYS[1] rooms hash; ARGV: room.
const char* kFindScript = R"lua(
local owner = redis.call('HGET', KEYS[1], ARGV[1])
if not owner then return false end
local addr = redis.call('GET', 'ludo:node:' .. owner)
if not addr then
  redis.call('HDEL', KEYS[1], ARGV[1])
  return false
end
return {ARGV[1], addr, owner}
)lua";

// Releases a name only if this node still owns it. KEYS[1] rooms hash.
const char* kReleaseScript = R"lua(
if redis.call('HGET', KEYS[1], ARGV[1]) == ARGV[2] then redis.call('HDEL', KEYS[1], ARGV[1]) end
return 1
)lua";

std::string openKey(const std::string& version) { return "ludo:open:" + version; }
std::string roomsKey(const std::string& version) { return "ludo:rooms:" + version; }

std::string randomTag() {
    std::random_device rd;
    const char* digits = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string tag;
    for (int i = 0; i < 6; ++i) tag.push_back(digits[rd() % 36]);
    return tag;
}

}  // namespace

RedisDirectory::RedisDirectory(Config config) : config_(std::move(config)) {
    std::string tag = randomTag();
    nodeId_ = config_.publicAddress + "/" + tag;
    prefix_ = "room-" + tag + "-";
}

RedisDirectory::~RedisDirectory() {
    if (ctx_ != nullptr) redisFree(ctx_);
}

bool RedisDirectory::start() {
    if (!reconnect()) return false;
    lastRefresh_ = Clock::time_point{};
    refresh();
    log(LogLevel::Info,
        "sharing the lobby through Redis at " + config_.host + ":" + std::to_string(config_.port) + " as " + nodeId_);
    return ctx_ != nullptr;
}

bool RedisDirectory::reconnect() {
    if (ctx_ != nullptr) return true;
    lastAttempt_ = Clock::now();
    timeval tv{static_cast<time_t>(config_.timeoutMs / 1000),
               static_cast<suseconds_t>((config_.timeoutMs % 1000) * 1000)};
    redisContext* c = redisConnectWithTimeout(config_.host.c_str(), config_.port, tv);
    if (c == nullptr || c->err != 0) {
        if (!warned_) {
            log(LogLevel::Warning, "cannot reach Redis at " + config_.host + ":" + std::to_string(config_.port) +
                                       (c != nullptr ? std::string(": ") + c->errstr : std::string()) +
                                       "; serving this node's rooms only");
            warned_ = true;
        }
        if (c != nullptr) redisFree(c);
        return false;
    }
    redisSetTimeout(c, tv);
    ctx_ = c;
    if (warned_) log(LogLevel::Info, "Redis reachable again");
    warned_ = false;
    // What this node holds may be missing there (a Redis that restarted,
    // claims made while it did not answer): the next refresh says it again.
    for (auto& [key, name] : names_) name.published = false;
    for (auto& [room, offer] : offers_) offer.since = Clock::time_point{};
    lastRefresh_ = Clock::time_point{};
    return true;
}

void RedisDirectory::lost(const std::string& why) {
    if (!warned_) {
        log(LogLevel::Warning, "Redis: " + why + "; serving this node's rooms only until it is back");
        warned_ = true;
    }
    if (ctx_ != nullptr) redisFree(ctx_);
    ctx_ = nullptr;
}

redisReply* RedisDirectory::command(const std::vector<std::string>& args) {
    if (ctx_ == nullptr && (Clock::now() - lastAttempt_ < std::chrono::seconds(1) || !reconnect())) return nullptr;
    std::vector<const char*> argv;
    std::vector<std::size_t> lens;
    for (const std::string& a : args) {
        argv.push_back(a.data());
        lens.push_back(a.size());
    }
    auto send = [&] {
        return static_cast<redisReply*>(
            redisCommandArgv(ctx_, static_cast<int>(argv.size()), argv.data(), lens.data()));
    };
    auto* reply = send();
    if (reply == nullptr) {
        // A connection that broke since the last call (Redis restarted, the
        // connection was dropped) fails only this call: once more on a new
        // one, so that a claim or a lookup is not lost to it.
        lost(ctx_->errstr);
        if (!reconnect()) return nullptr;
        reply = send();
    }
    if (reply == nullptr) {
        lost(ctx_->errstr);
        return nullptr;
    }
    if (reply->type == REDIS_REPLY_ERROR) {
        log(LogLevel::Warning, std::string("Redis: ") + reply->str);
        freeReplyObject(reply);
        return nullptr;
    }
    return reply;
}

std::string RedisDirectory::entry(const std::string& room, int maxPlayers) const {
    return nodeId_ + "|" + room + "|" + std::to_string(maxPlayers);
}

void RedisDirectory::refresh() {
    auto now = Clock::now();
    if (now - lastRefresh_ < std::chrono::milliseconds(std::max<std::uint32_t>(50, config_.ttlMs / 5))) return;
    lastRefresh_ = now;
    redisReply* r =
        command({"SET", "ludo:node:" + nodeId_, config_.publicAddress, "PX", std::to_string(config_.ttlMs)});
    if (r == nullptr) return;
    freeReplyObject(r);
    publishNames();
    // An offer taken by a client that never arrived is made again.
    for (auto& [room, offer] : offers_) {
        if (now - offer.since < std::chrono::milliseconds(config_.ttlMs)) continue;
        offer.since = now;
        std::string e = entry(room, offer.maxPlayers);
        redisReply* pos = command({"LPOS", openKey(offer.version), e});
        if (pos == nullptr) continue;
        bool missing = pos->type == REDIS_REPLY_NIL;
        freeReplyObject(pos);
        if (missing) {
            if (redisReply* p = command({"RPUSH", openKey(offer.version), e})) freeReplyObject(p);
        }
    }
}

std::optional<eng::RoomDirectory::Remote> RedisDirectory::takeOpenRoom(const std::string& version, int maxPlayers,
                                                                       const std::string* offer) {
    std::string e = offer != nullptr ? entry(*offer, maxPlayers) : std::string();
    redisReply* r = command({"EVAL", kTakeScript, "1", openKey(version), nodeId_, e, std::to_string(maxPlayers)});
    if (r == nullptr) return std::nullopt;
    std::optional<Remote> found;
    if (r->type == REDIS_REPLY_ARRAY && r->elements == 2)
        found = Remote{std::string(r->element[1]->str, r->element[1]->len),
                       std::string(r->element[0]->str, r->element[0]->len)};
    freeReplyObject(r);
    if (!found && offer != nullptr) offers_[*offer] = Offer{version, maxPlayers, Clock::now()};
    return found;
}

void RedisDirectory::withdraw(const std::string& version, const std::string& room) {
    auto it = offers_.find(room);
    if (it == offers_.end()) return;
    std::string e = entry(room, it->second.maxPlayers);
    offers_.erase(it);
    if (redisReply* r = command({"LREM", openKey(version), "0", e})) freeReplyObject(r);
}

std::optional<bool> RedisDirectory::claim(const std::string& version, const std::string& room) {
    redisReply* r = command({"EVAL", kClaimScript, "1", roomsKey(version), room, nodeId_});
    if (r == nullptr) return std::nullopt;
    bool ok = r->type == REDIS_REPLY_INTEGER && r->integer == 1;
    freeReplyObject(r);
    return ok;
}

bool RedisDirectory::claimName(const std::string& version, const std::string& room) {
    std::optional<bool> ok = claim(version, room);
    if (ok && !*ok) return false;
    // Unanswered: alone for now, names are this node's to give; it is
    // published as soon as Redis answers again.
    names_[version + '\n' + room] = Name{version, room, ok.has_value()};
    return true;
}

void RedisDirectory::releaseName(const std::string& version, const std::string& room) {
    names_.erase(version + '\n' + room);
    if (redisReply* r = command({"EVAL", kReleaseScript, "1", roomsKey(version), room, nodeId_})) freeReplyObject(r);
}

void RedisDirectory::publishNames() {
    for (auto& [key, name] : names_) {
        if (name.published) continue;
        std::optional<bool> ok = claim(name.version, name.room);
        if (!ok) return;  // still unanswered: the next refresh tries again
        name.published = true;
        if (!*ok)
            log(LogLevel::Warning, "room " + name.room +
                                       " was named by another node while Redis did not answer; "
                                       "joins by that name from other nodes go there");
    }
}

std::optional<eng::RoomDirectory::Remote> RedisDirectory::find(const std::string& version, const std::string& room) {
    redisReply* r = command({"EVAL", kFindScript, "1", roomsKey(version), room});
    if (r == nullptr) return std::nullopt;
    std::optional<Remote> found;
    if (r->type == REDIS_REPLY_ARRAY && r->elements == 3 &&
        std::string(r->element[2]->str, r->element[2]->len) != nodeId_)
        found = Remote{std::string(r->element[1]->str, r->element[1]->len),
                       std::string(r->element[0]->str, r->element[0]->len)};
    freeReplyObject(r);
    return found;
}

}  // namespace relay

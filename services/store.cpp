#include "services/store.h"

#include <sqlite3.h>

namespace services {
namespace {
// A prepared statement that finalizes itself.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool valid() const { return stmt_ != nullptr; }
    void bind(int i, const std::string& s) { sqlite3_bind_text(stmt_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT); }
    void bind(int i, long long v) { sqlite3_bind_int64(stmt_, i, v); }
    void bindNull(int i) { sqlite3_bind_null(stmt_, i); }
    int step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_MISUSE; }
    long long integer(int c) { return sqlite3_column_int64(stmt_, c); }
    bool isNull(int c) { return sqlite3_column_type(stmt_, c) == SQLITE_NULL; }
    std::string text(int c) {
        const unsigned char* t = sqlite3_column_text(stmt_, c);
        return t ? std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_column_bytes(stmt_, c)))
                 : std::string();
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

NewsMessage readNews(Statement& s) {
    NewsMessage m;
    m.id = s.integer(0);
    m.gameId = s.text(1);
    m.platform = static_cast<int>(s.integer(2));
    m.fromLaunch = s.integer(3);
    m.toLaunch = s.integer(4);
    m.text = s.text(5);
    if (!s.isNull(6)) m.link = s.text(6);
    return m;
}

constexpr const char* kNewsColumns = "id, game_id, platform, from_launch, to_launch, text, link";
}  // namespace

Store::~Store() { close(); }

bool Store::exec(const char* sql, std::string& error) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    error = message ? message : "database error";
    sqlite3_free(message);
    return false;
}

bool Store::open(const std::string& path, std::string& error) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        error = db_ ? sqlite3_errmsg(db_) : "cannot open the database";
        sqlite3_close(db_);
        db_ = nullptr;
        return false;
    }
    sqlite3_busy_timeout(db_, 2000);
    const char* schema =
        "PRAGMA journal_mode=WAL;"
        "PRAGMA synchronous=NORMAL;"
        "CREATE TABLE IF NOT EXISTS news ("
        "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
        "  game_id TEXT NOT NULL DEFAULT '',"
        "  platform INTEGER NOT NULL DEFAULT -1,"
        "  from_launch INTEGER NOT NULL DEFAULT 0,"
        "  to_launch INTEGER NOT NULL DEFAULT -1,"
        "  text TEXT NOT NULL,"
        "  link TEXT);"
        "CREATE TABLE IF NOT EXISTS ratings ("
        "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
        "  rating INTEGER NOT NULL CHECK (rating BETWEEN 1 AND 5),"
        "  user_id TEXT NOT NULL,"
        "  app TEXT NOT NULL,"
        "  created_at INTEGER NOT NULL);";
    if (!exec(schema, error)) {
        sqlite3_close(db_);
        db_ = nullptr;
        return false;
    }
    return true;
}

void Store::close() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

std::int64_t Store::addNews(const NewsMessage& m, std::string& error) {
    std::lock_guard<std::mutex> lock(mutex_);
    Statement s(db_, "INSERT INTO news (game_id, platform, from_launch, to_launch, text, link) "
                     "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    if (!s.valid()) {
        error = sqlite3_errmsg(db_);
        return 0;
    }
    s.bind(1, m.gameId);
    s.bind(2, static_cast<long long>(m.platform));
    s.bind(3, m.fromLaunch);
    s.bind(4, m.toLaunch);
    s.bind(5, m.text);
    if (m.link) s.bind(6, *m.link);
    else s.bindNull(6);
    if (s.step() != SQLITE_DONE) {
        error = sqlite3_errmsg(db_);
        return 0;
    }
    return sqlite3_last_insert_rowid(db_);
}

bool Store::removeNews(std::int64_t id) {
    std::lock_guard<std::mutex> lock(mutex_);
    Statement s(db_, "DELETE FROM news WHERE id = ?1");
    s.bind(1, static_cast<long long>(id));
    return s.step() == SQLITE_DONE && sqlite3_changes(db_) > 0;
}

std::vector<NewsMessage> Store::listNews() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<NewsMessage> out;
    Statement s(db_, (std::string("SELECT ") + kNewsColumns + " FROM news ORDER BY id").c_str());
    while (s.step() == SQLITE_ROW) out.push_back(readNews(s));
    return out;
}

std::optional<NewsMessage> Store::chooseNews(const std::string& gameId, int platform, long long launchCount) {
    std::lock_guard<std::mutex> lock(mutex_);
    Statement s(db_, (std::string("SELECT ") + kNewsColumns +
                      " FROM news"
                      " WHERE (game_id = ?1 OR game_id = '') AND (platform = ?2 OR platform = -1)"
                      "   AND from_launch <= ?3 AND (to_launch = -1 OR to_launch >= ?3)"
                      " ORDER BY (game_id <> '') DESC, (platform <> -1) DESC, from_launch DESC, id DESC"
                      " LIMIT 1")
                         .c_str());
    s.bind(1, gameId);
    s.bind(2, static_cast<long long>(platform));
    s.bind(3, launchCount);
    if (s.step() != SQLITE_ROW) return std::nullopt;
    return readNews(s);
}

bool Store::addRating(int rating, const std::string& userId, const std::string& app, std::int64_t unixTime,
                      std::string& error) {
    std::lock_guard<std::mutex> lock(mutex_);
    Statement s(db_, "INSERT INTO ratings (rating, user_id, app, created_at) VALUES (?1, ?2, ?3, ?4)");
    s.bind(1, static_cast<long long>(rating));
    s.bind(2, userId);
    s.bind(3, app);
    s.bind(4, static_cast<long long>(unixTime));
    if (s.step() != SQLITE_DONE) {
        error = sqlite3_errmsg(db_);
        return false;
    }
    return true;
}

RatingSummary Store::ratings() {
    std::lock_guard<std::mutex> lock(mutex_);
    RatingSummary r;
    {
        Statement s(db_, "SELECT rating, COUNT(*) FROM ratings GROUP BY rating");
        while (s.step() == SQLITE_ROW) {
            long long star = s.integer(0);
            if (star >= 1 && star <= 5) r.perStar[star] = s.integer(1);
            r.total += s.integer(1);
        }
    }
    Statement s(db_, "SELECT app, COUNT(*) FROM ratings GROUP BY app ORDER BY app");
    while (s.step() == SQLITE_ROW) r.perApp.emplace_back(s.text(0), s.integer(1));
    return r;
}

}  // namespace services

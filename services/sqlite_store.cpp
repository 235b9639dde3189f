/*
 * Keeps news and ratings in one SQLite file over two connections, each guarded by its own mutex.
 * open() sets up the writer first, migrates the schema through it, and only then connects the
 * reader. News lists and revision checks go through the reader; inserts, deletions and the rating
 * summary go through the writer. The two hot statements live as long as the store and are reset
 * after each use, while the others are prepared per call and finalized by Statement.
 */
#include "services/sqlite_store.h"

#include <sqlite3.h>

#include "services/migrations.h"

namespace services {
namespace {

// Owns one prepared statement and finalizes it on every way out of a scope. A failed prepare
// leaves stmt_ null, which valid() reports; finalizing null does nothing.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool valid() const { return stmt_ != nullptr; }
    sqlite3_stmt* get() { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

void bindText(sqlite3_stmt* s, int i, const std::string& v) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so `v` need not outlive the call. The explicit
    // length keeps embedded zero bytes.
    sqlite3_bind_text(s, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
}

std::string columnText(sqlite3_stmt* s, int c) {
    // The text is fetched before its byte count, since fetching may convert the value and change
    // its length. NULL comes back as an empty string.
    const unsigned char* t = sqlite3_column_text(s, c);
    return t ? std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_column_bytes(s, c)))
             : std::string();
}

bool exec(sqlite3* db, const char* sql, std::string& error) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    error = message ? message : "database error";
    sqlite3_free(message);
    return false;
}

sqlite3* connect(const std::string& path, std::string& error) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        error = db ? sqlite3_errmsg(db) : "cannot open the database";
        // A failed open can still hand back a handle, which has to be closed; its message is
        // copied out first.
        sqlite3_close(db);
        return nullptr;
    }
    // Wait up to two seconds for a lock held by another connection before a statement fails as
    // busy.
    sqlite3_busy_timeout(db, 2000);
    return db;
}

// Runs the steps past the file's user_version, each in its own transaction.
bool migrate(sqlite3* db, std::string& error) {
    for (const Migration& m : sqliteMigrations()) {
        // IMMEDIATE takes the write lock before the version is read. If two processes open the
        // same file, the second waits and then sees the first one's version, so a step isn't
        // applied twice.
        if (!exec(db, "BEGIN IMMEDIATE", error)) return false;
        Statement v(db, "PRAGMA user_version");
        int version = v.valid() && sqlite3_step(v.get()) == SQLITE_ROW ? sqlite3_column_int(v.get(), 0) : -1;
        std::string ignored;
        if (version < 0) {
            error = sqlite3_errmsg(db);
            exec(db, "ROLLBACK", ignored);
            return false;
        }
        // With the file at version 2, steps 1 and 2 end here with nothing changed and step 3 runs.
        if (version >= m.version) {
            exec(db, "COMMIT", ignored);
            continue;
        }
        std::string setVersion = "PRAGMA user_version = " + std::to_string(m.version);
        if (!exec(db, m.sql, error) || !exec(db, setVersion.c_str(), error) || !exec(db, "COMMIT", error)) {
            error = "migration " + std::to_string(m.version) + ": " + error;
            // `ignored` keeps a message from the rollback from replacing the error that caused it.
            exec(db, "ROLLBACK", ignored);
            return false;
        }
    }
    return true;
}

NewsMessage readNews(sqlite3_stmt* s) {
    NewsMessage m;
    m.id = sqlite3_column_int64(s, 0);
    m.gameId = columnText(s, 1);
    m.platform = sqlite3_column_int(s, 2);
    m.fromLaunch = sqlite3_column_int64(s, 3);
    m.toLaunch = sqlite3_column_int64(s, 4);
    m.text = columnText(s, 5);
    // NULL leaves the link unset, which differs from an empty link: answer() adds "|" only for the
    // latter.
    if (sqlite3_column_type(s, 6) != SQLITE_NULL) m.link = columnText(s, 6);
    return m;
}

}  // namespace

std::unique_ptr<Store> SqliteStore::open(const std::string& path, std::string& error) {
    // From here an early return destroys the store, and its destructor releases whatever was
    // opened so far.
    std::unique_ptr<SqliteStore> store(new SqliteStore);
    store->writer_ = connect(path, error);
    if (!store->writer_) return nullptr;
    if (!exec(store->writer_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", error) ||
        !migrate(store->writer_, error))
        return nullptr;
    store->reader_ = connect(path, error);
    if (!store->reader_) return nullptr;
    if (sqlite3_prepare_v3(store->writer_,
                           "INSERT INTO ratings (rating, user_id, app, created_at) VALUES (?1, ?2, ?3, ?4)", -1,
                           SQLITE_PREPARE_PERSISTENT, &store->insertRating_, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v3(store->reader_, "SELECT revision FROM news_revision", -1, SQLITE_PREPARE_PERSISTENT,
                           &store->revision_, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(store->writer_);
        return nullptr;
    }
    return store;
}

SqliteStore::~SqliteStore() {
    // Statements go before their connections, because sqlite3_close refuses to close one that
    // still has statements.
    sqlite3_finalize(insertRating_);
    sqlite3_finalize(revision_);
    sqlite3_close(reader_);
    sqlite3_close(writer_);
}

std::int64_t SqliteStore::addNews(const NewsMessage& m, std::string& error) {
    std::lock_guard<std::mutex> lock(writerMutex_);
    Statement s(writer_,
                "INSERT INTO news (game_id, platform, from_launch, to_launch, text, link) "
                "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    if (!s.valid()) {
        error = sqlite3_errmsg(writer_);
        return 0;
    }
    bindText(s.get(), 1, m.gameId);
    sqlite3_bind_int(s.get(), 2, m.platform);
    sqlite3_bind_int64(s.get(), 3, m.fromLaunch);
    sqlite3_bind_int64(s.get(), 4, m.toLaunch);
    bindText(s.get(), 5, m.text);
    // A parameter left unbound is stored as NULL, meaning no link.
    if (m.link) bindText(s.get(), 6, *m.link);
    if (sqlite3_step(s.get()) != SQLITE_DONE) {
        error = sqlite3_errmsg(writer_);
        return 0;
    }
    // The lock is still held, so no other insert on this connection can change the last row id in
    // between.
    return sqlite3_last_insert_rowid(writer_);
}

bool SqliteStore::removeNews(std::int64_t id) {
    std::lock_guard<std::mutex> lock(writerMutex_);
    Statement s(writer_, "DELETE FROM news WHERE id = ?1");
    sqlite3_bind_int64(s.get(), 1, id);
    // A DELETE that matches no row also ends in SQLITE_DONE; the change count tells whether the id
    // existed.
    return sqlite3_step(s.get()) == SQLITE_DONE && sqlite3_changes(writer_) > 0;
}

bool SqliteStore::listNews(std::vector<NewsMessage>& out, std::string& error) {
    std::lock_guard<std::mutex> lock(readerMutex_);
    out.clear();
    Statement s(reader_, "SELECT id, game_id, platform, from_launch, to_launch, text, link FROM news ORDER BY id");
    // This starting value sends a failed prepare, which skips the loop, to the error branch below.
    int code = SQLITE_MISUSE;
    while (s.valid() && (code = sqlite3_step(s.get())) == SQLITE_ROW) out.push_back(readNews(s.get()));
    if (code != SQLITE_DONE) {
        error = sqlite3_errmsg(reader_);
        return false;
    }
    return true;
}

std::optional<std::int64_t> SqliteStore::newsRevision() {
    std::lock_guard<std::mutex> lock(readerMutex_);
    std::optional<std::int64_t> r;
    if (sqlite3_step(revision_) == SQLITE_ROW) r = sqlite3_column_int64(revision_, 0);
    // Ends the read, so the next call starts from the first row again and sees later commits.
    sqlite3_reset(revision_);
    return r;
}

bool SqliteStore::addRating(int rating, const std::string& userId, const std::string& app, std::int64_t unixTime,
                            std::string& error) {
    std::lock_guard<std::mutex> lock(writerMutex_);
    sqlite3_bind_int(insertRating_, 1, rating);
    bindText(insertRating_, 2, userId);
    bindText(insertRating_, 3, app);
    sqlite3_bind_int64(insertRating_, 4, unixTime);
    bool ok = sqlite3_step(insertRating_) == SQLITE_DONE;
    // The message is read before the reset and cleared bindings below, which ready the shared
    // statement for the next rating.
    if (!ok) error = sqlite3_errmsg(writer_);
    sqlite3_reset(insertRating_);
    sqlite3_clear_bindings(insertRating_);
    return ok;
}

RatingSummary SqliteStore::ratings() {
    std::lock_guard<std::mutex> lock(writerMutex_);
    RatingSummary r;
    {
        Statement s(writer_, "SELECT rating, COUNT(*) FROM ratings GROUP BY rating");
        while (sqlite3_step(s.get()) == SQLITE_ROW) {
            long long star = sqlite3_column_int64(s.get(), 0), n = sqlite3_column_int64(s.get(), 1);
            // Ratings of 5, 5 and 3 give perStar[5] = 2, perStar[3] = 1 and total 3. A value
            // outside 1 to 5 counts in the total only, which also protects the array bounds.
            if (star >= 1 && star <= 5) r.perStar[star] = n;
            r.total += n;
        }
    }
    Statement s(writer_, "SELECT app, COUNT(*) FROM ratings GROUP BY app ORDER BY app");
    while (sqlite3_step(s.get()) == SQLITE_ROW)
        r.perApp.emplace_back(columnText(s.get(), 0), sqlite3_column_int64(s.get(), 1));
    return r;
}

}  // namespace services

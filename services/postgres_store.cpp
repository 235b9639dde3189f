/*
 * Keeps news and ratings in PostgreSQL over a fixed pool of libpq connections. open() makes all
 * the connections and migrates the schema on one of them before it returns the store. Each query
 * method then holds a Lease, which waits for an idle connection, sends its SQL through run() with
 * the values kept apart from the text, and reads the answer from a Result that frees it. A failed
 * statement is not retried; a connection known to be broken is reset when it is next borrowed.
 */
#include "services/postgres_store.h"

#include <libpq-fe.h>

#include "services/migrations.h"

namespace services {
namespace {

// A statement parameter: texts go as bytea in binary form (verbatim bytes),
// numbers as text. `null` sends SQL NULL.
struct Param {
    std::string value;
    bool binary = false;
    bool null = false;
};
Param bytes(const std::string& s) { return {s, true, false}; }
Param number(long long n) { return {std::to_string(n), false, false}; }

// Owns the PGresult. A null one, which libpq returns when it is out of memory, counts as failed in
// ok() and is harmless to PQclear.
class Result {
public:
    explicit Result(PGresult* r) : r_(r) {}
    ~Result() { PQclear(r_); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    bool ok() const {
        auto s = PQresultStatus(r_);
        return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
    }
    std::string error() const { return r_ ? PQresultErrorMessage(r_) : "no connection"; }
    int rows() const { return PQntuples(r_); }
    bool isNull(int row, int col) const { return PQgetisnull(r_, row, col); }
    // For columns that cannot be NULL: libpq gives NULL as an empty string, on which stoll throws.
    long long integer(int row, int col) const { return std::stoll(PQgetvalue(r_, row, col)); }
    // Results arrive as text, with bytea escaped: "\x4869" becomes "Hi". The length comes from
    // `n`, so zero bytes inside a value survive.
    std::string bytea(int row, int col) const {
        std::size_t n = 0;
        unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(PQgetvalue(r_, row, col)), &n);
        std::string out(reinterpret_cast<const char*>(raw), n);
        PQfreemem(raw);
        return out;
    }
    std::string affected() const { return PQcmdTuples(r_); }

private:
    PGresult* r_;
};

// The arrays point into `params`, which is enough because PQexecParams waits for the answer. No
// types are given, so the server infers them from the columns. It takes one statement per call,
// and the caller must free the result.
PGresult* run(PGconn* conn, const char* sql, const std::vector<Param>& params = {}) {
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
    for (const Param& p : params) {
        values.push_back(p.null ? nullptr : p.value.data());
        lengths.push_back(static_cast<int>(p.value.size()));
        formats.push_back(p.binary ? 1 : 0);
    }
    return PQexecParams(conn, sql, static_cast<int>(params.size()), nullptr, values.data(), lengths.data(),
                        formats.data(), 0);
}

PGconn* connect(const std::string& address, std::string& error) {
    // A server that does not answer fails a connection (and its later
    // resets) after 5 s instead of never; the address may set its own.
    const char* keys[] = {"connect_timeout", "dbname", nullptr};
    // Order matters: the final 1 makes libpq expand `dbname` as a connection string, and later
    // settings win. An address with connect_timeout=2 therefore replaces the 5.
    const char* values[] = {"5", address.c_str(), nullptr};
    PGconn* conn = PQconnectdbParams(keys, values, 1);
    if (PQstatus(conn) != CONNECTION_OK) {
        error = conn ? PQerrorMessage(conn) : "out of memory";
        while (!error.empty() && error.back() == '\n') error.pop_back();
        // A failed connection still has to be freed, and only after its message has been copied.
        PQfinish(conn);
        return nullptr;
    }
    // Notices (e.g. "relation already exists") are not the log's business.
    PQsetNoticeProcessor(
        conn, [](void*, const char*) {}, nullptr);
    return conn;
}

// One transaction under an advisory lock: instances starting together
// migrate one after the other, and each sees what the first one did.
bool migrate(PGconn* conn, std::string& error) {
    // The explicit BEGIN keeps the transaction open across the later calls. The lock belongs to
    // the transaction, so COMMIT or ROLLBACK frees it.
    const char* begin =
        "BEGIN; SELECT pg_advisory_xact_lock(1282761839);"
        "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL);";
    Result b(PQexec(conn, begin));
    if (!b.ok()) {
        error = b.error();
        Result(PQexec(conn, "ROLLBACK"));
        return false;
    }
    Result v(PQexec(conn, "SELECT COALESCE(MAX(version), 0) FROM schema_version"));
    if (!v.ok() || v.rows() != 1) {
        error = v.error();
        Result(PQexec(conn, "ROLLBACK"));
        return false;
    }
    long long version = v.integer(0, 0);
    for (const Migration& m : postgresMigrations()) {
        // With version 1 recorded, step 1 is skipped and step 2 is run and recorded. A new
        // database reads as 0 and gets both.
        if (m.version <= version) continue;
        Result step(PQexec(conn, m.sql));
        Result mark(run(conn, "INSERT INTO schema_version VALUES ($1)", {number(m.version)}));
        if (!step.ok() || !mark.ok()) {
            // A failed step aborts the transaction, so recording it fails as well; the step's own
            // error is the cause and is preferred. The rollback also undoes earlier steps of this
            // run.
            error = "migration " + std::to_string(m.version) + ": " + (step.ok() ? mark.error() : step.error());
            Result(PQexec(conn, "ROLLBACK"));
            return false;
        }
    }
    Result c(PQexec(conn, "COMMIT"));
    if (!c.ok()) error = c.error();
    return c.ok();
}

}  // namespace

// A borrowed connection, given back to the pool when the lease ends.
class PostgresStore::Lease {
public:
    // May block until a connection is free. A method holding a lease must not call one that takes
    // another: with a pool of one it would wait forever.
    explicit Lease(PostgresStore& s) : store_(s), conn_(s.borrow()) {}
    ~Lease() { store_.giveBack(conn_); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    PGconn* get() const { return conn_; }

private:
    PostgresStore& store_;
    PGconn* conn_;
};

std::unique_ptr<Store> PostgresStore::open(const std::string& address, unsigned poolSize, std::string& error) {
    std::unique_ptr<PostgresStore> store(new PostgresStore);
    store->address_ = address;
    for (unsigned i = 0; i < (poolSize ? poolSize : 1); ++i) {
        PGconn* conn = connect(address, error);
        // Returning destroys the half-filled store, whose destructor closes the connections made
        // so far.
        if (!conn) return nullptr;
        store->idle_.push_back(conn);
    }
    if (!migrate(store->idle_.front(), error)) return nullptr;
    return store;
}

// Closes what is in the pool, so every lease must have ended by now.
PostgresStore::~PostgresStore() {
    for (PGconn* c : idle_) PQfinish(c);
}

PGconn* PostgresStore::borrow() {
    std::unique_lock<std::mutex> lock(mutex_);
    returned_.wait(lock, [this] { return !idle_.empty(); });
    PGconn* conn = idle_.back();
    idle_.pop_back();
    // Unlocked first, because reconnecting can take seconds and other threads must still be able
    // to borrow and give back. If the reset fails, the caller's statement fails and reports it.
    lock.unlock();
    // A server restart or a dropped link: try once to connect again.
    if (PQstatus(conn) != CONNECTION_OK) PQreset(conn);
    return conn;
}

void PostgresStore::giveBack(PGconn* conn) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        idle_.push_back(conn);
    }
    returned_.notify_one();
}

// Returns the new row's id, or 0 on failure; BIGSERIAL counts from 1, so 0 is no real id.
std::int64_t PostgresStore::addNews(const NewsMessage& m, std::string& error) {
    Lease l(*this);
    // A missing link is stored as NULL, an empty one as zero bytes, and listNews() keeps the two
    // apart.
    Param link = m.link ? bytes(*m.link) : Param{"", true, true};
    Result r(run(l.get(),
                 "INSERT INTO news (game_id, platform, from_launch, to_launch, text, link) "
                 "VALUES ($1, $2, $3, $4, $5, $6) RETURNING id",
                 {bytes(m.gameId), number(m.platform), number(m.fromLaunch), number(m.toLaunch), bytes(m.text), link}));
    if (!r.ok() || r.rows() != 1) {
        error = r.error();
        return 0;
    }
    return r.integer(0, 0);
}

bool PostgresStore::removeNews(std::int64_t id) {
    Lease l(*this);
    Result r(run(l.get(), "DELETE FROM news WHERE id = $1", {number(id)}));
    // A DELETE that matches no row succeeds with "0", so false means either an unknown id or a
    // failed statement.
    return r.ok() && r.affected() != "0";
}

bool PostgresStore::listNews(std::vector<NewsMessage>& out, std::string& error) {
    Lease l(*this);
    out.clear();
    Result r(run(l.get(), "SELECT id, game_id, platform, from_launch, to_launch, text, link FROM news ORDER BY id"));
    if (!r.ok()) {
        error = r.error();
        return false;
    }
    for (int i = 0; i < r.rows(); ++i) {
        NewsMessage m;
        m.id = r.integer(i, 0);
        m.gameId = r.bytea(i, 1);
        m.platform = static_cast<int>(r.integer(i, 2));
        m.fromLaunch = r.integer(i, 3);
        m.toLaunch = r.integer(i, 4);
        m.text = r.bytea(i, 5);
        if (!r.isNull(i, 6)) m.link = r.bytea(i, 6);
        out.push_back(std::move(m));
    }
    return true;
}

std::optional<std::int64_t> PostgresStore::newsRevision() {
    Lease l(*this);
    Result r(run(l.get(), "SELECT revision FROM news_revision"));
    if (!r.ok() || r.rows() != 1) return std::nullopt;
    return r.integer(0, 0);
}

// The table's CHECK refuses a rating outside 1 to 5, which comes back as false with the server's
// message.
bool PostgresStore::addRating(int rating, const std::string& userId, const std::string& app, std::int64_t unixTime,
                              std::string& error) {
    Lease l(*this);
    Result r(run(l.get(), "INSERT INTO ratings (rating, user_id, app, created_at) VALUES ($1, $2, $3, $4)",
                 {number(rating), bytes(userId), bytes(app), number(unixTime)}));
    if (!r.ok()) error = r.error();
    return r.ok();
}

// A failed query leaves its part of the summary empty. The two counts are separate statements, so
// a rating stored in between may show in perApp but not in the total.
RatingSummary PostgresStore::ratings() {
    Lease l(*this);
    RatingSummary s;
    Result stars(run(l.get(), "SELECT rating, COUNT(*) FROM ratings GROUP BY rating"));
    for (int i = 0; stars.ok() && i < stars.rows(); ++i) {
        long long star = stars.integer(i, 0), n = stars.integer(i, 1);
        // The star is the index itself, hence the range test. Rows (4, 10) and (5, 3) give
        // perStar[4] = 10, perStar[5] = 3 and a total of 13.
        if (star >= 1 && star <= 5) s.perStar[star] = n;
        s.total += n;
    }
    Result apps(run(l.get(), "SELECT app, COUNT(*) FROM ratings GROUP BY app ORDER BY app"));
    for (int i = 0; apps.ok() && i < apps.rows(); ++i) s.perApp.emplace_back(apps.bytea(i, 0), apps.integer(i, 1));
    return s;
}

}  // namespace services

#include "engine/prefs/pref_file.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include <filesystem>
#include <limits>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace eng::prefs_detail {
namespace {

// "Ludo" in ASCII: marks the file as ours in the database header.
constexpr int kApplicationId = 0x4C75646F;
constexpr int kSchemaVersion = 1;
// The smallest database SQLite writes is one page of 512 bytes; a shorter
// file (SQLite would take it for a new, empty one) has lost what it held.
constexpr std::uintmax_t kMinStoreBytes = 512;

// The suffixes SQLite adds to the database name for its write-ahead log, shared memory and
// rollback journal.
const char* const kCompanions[] = {"-wal", "-shm", "-journal"};

// Flushes a file (or a folder, so that a rename in it lasts) to the disk.
bool syncPath(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

std::string folderOf(const std::string& path) {
    fs::path parent = fs::path(path).parent_path();
    return parent.empty() ? "." : parent.string();
}

// Moves `from` over `to` and makes the rename last.
bool renameDurably(const std::string& from, const std::string& to, std::string& reason) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec) {
        reason = "cannot rename " + from + ": " + ec.message();
        return false;
    }
    syncPath(folderOf(to));
    return true;
}

PrefFile::OpenResult resultFor(int code) {
    switch (code & 0xff) {
        case SQLITE_CANTOPEN:
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_FULL:
        case SQLITE_IOERR:
        case SQLITE_NOMEM:
        case SQLITE_AUTH: return PrefFile::OpenResult::Unusable;
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return PrefFile::OpenResult::Locked;
        default:
            // NOTADB, CORRUPT, ERROR (foreign schema) ...
            return PrefFile::OpenResult::Damaged;
    }
}

// What the system said beneath SQLite's "disk I/O error", where it tells
// more: a write past a file-size limit is no room to write, as a full disk.
std::string systemCause(sqlite3* db) {
    switch (db ? sqlite3_system_errno(db) : 0) {
        case EFBIG: return " (no room: the file-size limit is reached)";
        case ENOSPC: return " (no room: the disk is full)";
        case EDQUOT: return " (no room: the disk quota is used up)";
        default: return "";
    }
}

std::string describe(sqlite3* db, int code) {
    std::string text = sqlite3_errstr(code);
    const char* msg = db ? sqlite3_errmsg(db) : nullptr;
    if (msg && text != msg) text += std::string(": ") + msg;
    return text + systemCause(db);
}

// Runs a statement that yields one row of one column (pragmas, counts).
bool queryOne(sqlite3* db, const char* sql, sqlite3_int64* number, std::string* text, int& code) {
    sqlite3_stmt* stmt = nullptr;
    code = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (code != SQLITE_OK) return false;
    code = sqlite3_step(stmt);
    bool ok = code == SQLITE_ROW;
    if (ok) {
        if (number) *number = sqlite3_column_int64(stmt, 0);
        if (text) {
            const unsigned char* t = sqlite3_column_text(stmt, 0);
            *text = t ? reinterpret_cast<const char*>(t) : "";
        }
        code = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    return ok;
}

std::string columnText(sqlite3_stmt* stmt, int col) {
    const unsigned char* t = sqlite3_column_text(stmt, col);
    return t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(stmt, col)))
             : std::string();
}

// Reads one row into `loaded`; false when the row is not one we could have
// written. A float that is not a finite number (SQLite keeps NaN as NULL) is
// no setting: it is left out, and its key noted in `leftOut`.
bool loadRow(sqlite3_stmt* stmt, PrefMap& loaded, std::string& reason, std::vector<std::string>* leftOut) {
    if (sqlite3_column_type(stmt, 0) != SQLITE_TEXT) {
        reason = "a key is not a text";
        return false;
    }
    std::string key = columnText(stmt, 0);
    std::string type = columnText(stmt, 1);
    int valueType = sqlite3_column_type(stmt, 2);
    if (type == "int" && valueType == SQLITE_INTEGER) {
        sqlite3_int64 v = sqlite3_column_int64(stmt, 2);
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
            loaded[key] = static_cast<int>(v);
            return true;
        }
    } else if (type == "float" && (valueType == SQLITE_FLOAT || valueType == SQLITE_INTEGER)) {
        double v = sqlite3_column_double(stmt, 2);
        if (std::isfinite(v) && std::fabs(v) <= std::numeric_limits<float>::max()) {
            loaded[key] = static_cast<float>(v);
        } else if (leftOut) {
            leftOut->push_back(key);
        }
        return true;
    } else if (type == "float" && valueType == SQLITE_NULL) {
        if (leftOut) leftOut->push_back(key);
        return true;
    } else if (type == "string" && valueType == SQLITE_TEXT) {
        loaded[key] = columnText(stmt, 2);
        return true;
    }
    reason = "key \"" + key + "\" has an invalid value of type \"" + type + "\"";
    return false;
}

// Checks that an open database is our store and reads its rows.
PrefFile::OpenResult readRows(sqlite3* db, PrefMap& loaded, std::string& reason, std::vector<std::string>* leftOut) {
    sqlite3_stmt* stmt = nullptr;
    int code = sqlite3_prepare_v2(db, "SELECT key, type, value FROM prefs", -1, &stmt, nullptr);
    if (code != SQLITE_OK) {
        reason = describe(db, code);
        return resultFor(code);
    }
    while ((code = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (!loadRow(stmt, loaded, reason, leftOut)) {
            sqlite3_finalize(stmt);
            return PrefFile::OpenResult::Damaged;
        }
    }
    sqlite3_finalize(stmt);
    if (code != SQLITE_DONE) {
        reason = describe(db, code);
        return resultFor(code);
    }
    return PrefFile::OpenResult::Ok;
}

bool isOurs(sqlite3* db, std::string& reason) {
    sqlite3_int64 appId = 0, version = 0;
    int code = SQLITE_OK;
    if (!queryOne(db, "PRAGMA application_id", &appId, nullptr, code) ||
        !queryOne(db, "PRAGMA user_version", &version, nullptr, code)) {
        reason = describe(db, code);
        return false;
    }
    if (appId != kApplicationId || version != kSchemaVersion) {
        reason = "not a preferences store";
        return false;
    }
    return true;
}

// "file:" URI of a path, for the read-only ways of opening.
std::string fileUri(const std::string& path, const char* query) {
    std::string uri = "file:";
    for (char ch : path) {
        if (ch == '%' || ch == '?' || ch == '#') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(ch));
            uri += hex;
        } else {
            uri += ch;
        }
    }
    return uri + query;
}

// NaN does not equal itself, so plain comparison would rewrite an unchanged NaN at every save.
// Values of different types differ even when the numbers match, as int 1 and float 1.0 do.
bool sameValue(const PrefValue& a, const PrefValue& b) {
    if (a.index() != b.index()) return false;
    if (a.index() == 1 && std::isnan(std::get<1>(a)) && std::isnan(std::get<1>(b))) return true;
    return a == b;
}

}  // namespace

PrefFile::OpenResult PrefFile::open(const std::string& path, PrefMap& loaded, std::string& reason, int lockWaitMs,
                                    std::vector<std::string>* leftOut) {
    close();
    loaded.clear();
    std::error_code ec;
    if (fs::exists(path, ec)) {
        if (!fs::is_regular_file(path, ec)) {
            reason = "not a regular file";
            return OpenResult::Damaged;
        }
        auto size = fs::file_size(path, ec);
        if (!ec && size < kMinStoreBytes) {
            reason = "too short to be a store (" + std::to_string(size) + " bytes)";
            return OpenResult::Damaged;
        }
    } else {
        // Journal files left without their database would be replayed into
        // the new, empty one: remove them first.
        for (const char* suffix : kCompanions) fs::remove(path + suffix, ec);
    }

    int code = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (code != SQLITE_OK) {
        reason = describe(db_, code);
        close();
        return resultFor(code);
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, lockWaitMs);
    OpenResult result = checkAndLoad(loaded, reason, leftOut);
    if (result != OpenResult::Ok) {
        loaded.clear();
        close();
    }
    return result;
}

PrefFile::OpenResult PrefFile::checkAndLoad(PrefMap& loaded, std::string& reason, std::vector<std::string>* leftOut) {
    int code = SQLITE_OK;
    std::string check;
    if (!queryOne(db_, "PRAGMA quick_check", nullptr, &check, code)) {
        reason = describe(db_, code);
        return resultFor(code);
    }
    if (check != "ok") {
        reason = "integrity check failed: " + check;
        return OpenResult::Damaged;
    }

    sqlite3_int64 appId = 0, version = 0, objects = 0;
    if (!queryOne(db_, "PRAGMA application_id", &appId, nullptr, code) ||
        !queryOne(db_, "PRAGMA user_version", &version, nullptr, code) ||
        !queryOne(db_, "SELECT count(*) FROM sqlite_master", &objects, nullptr, code)) {
        reason = describe(db_, code);
        return resultFor(code);
    }

    if (appId == 0 && version == 0 && objects == 0) {
        // A new (or empty) file: create the schema. Done in the rollback
        // journal, so the main file holds the schema before WAL is enabled.
        std::string why;
        bool created = exec("BEGIN IMMEDIATE", why) &&
                       exec(
                           "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, "
                           "type TEXT NOT NULL, value)",
                           why) &&
                       exec(("PRAGMA application_id = " + std::to_string(kApplicationId)).c_str(), why) &&
                       exec(("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str(), why) &&
                       exec("COMMIT", why);
        if (!created) {
            int err = sqlite3_extended_errcode(db_);
            reason = "cannot create the store: " + why;
            return resultFor(err);
        }
    } else if (appId != kApplicationId) {
        reason = "not a preferences store (a foreign database)";
        return OpenResult::Damaged;
    } else if (version != kSchemaVersion) {
        reason = "unknown store version " + std::to_string(version);
        return OpenResult::Damaged;
    }

    OpenResult rows = readRows(db_, loaded, reason, leftOut);
    if (rows != OpenResult::Ok) return rows;
    if (!prepareWriters(reason)) return OpenResult::Damaged;

    // Only now that the file is known to be ours may it be changed. WAL when
    // the file system supports it; otherwise the rollback journal is just as
    // atomic, only slower.
    std::string why;
    if (!exec("PRAGMA journal_mode = WAL", why) || !exec("PRAGMA synchronous = FULL", why)) {
        reason = why;
        return resultFor(sqlite3_extended_errcode(db_));
    }
    return OpenResult::Ok;
}

bool PrefFile::exec(const char* sql, std::string& reason) {
    char* msg = nullptr;
    int code = sqlite3_exec(db_, sql, nullptr, nullptr, &msg);
    if (code == SQLITE_OK) return true;
    reason = sqlite3_errstr(code);
    if (msg) {
        if (reason != msg) reason += std::string(": ") + msg;
        sqlite3_free(msg);
    }
    reason += systemCause(db_);
    return false;
}

bool PrefFile::prepareWriters(std::string& reason) {
    // Fails on a table without a unique key column: not our schema.
    const char* upsert =
        "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
        "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";
    int code = sqlite3_prepare_v3(db_, upsert, -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr);
    if (code == SQLITE_OK)
        code = sqlite3_prepare_v3(db_, "DELETE FROM prefs WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT, &erase_,
                                  nullptr);
    if (code != SQLITE_OK) {
        reason = describe(db_, code);
        finalizeWriters();
        return false;
    }
    return true;
}

void PrefFile::finalizeWriters() {
    sqlite3_finalize(upsert_);
    sqlite3_finalize(erase_);
    upsert_ = erase_ = nullptr;
}

void PrefFile::setLockWait(int ms) {
    if (db_) sqlite3_busy_timeout(db_, ms);
}

// Can be called repeatedly, since finalizing a null statement does nothing and the pointers are
// cleared. The statements go first because they belong to the connection.
void PrefFile::close() {
    finalizeWriters();
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

bool PrefFile::copyTo(const std::string& target, std::string& reason) {
    if (!db_) {
        reason = "the store is not open";
        return false;
    }
    const std::string tmp = target + ".tmp";
    std::error_code ec;
    fs::remove(tmp, ec);  // VACUUM INTO wants a new file
    sqlite3_stmt* stmt = nullptr;
    int code = sqlite3_prepare_v2(db_, "VACUUM INTO ?1", -1, &stmt, nullptr);
    if (code == SQLITE_OK) {
        sqlite3_bind_text(stmt, 1, tmp.c_str(), -1, SQLITE_TRANSIENT);
        code = sqlite3_step(stmt);
    }
    sqlite3_finalize(stmt);
    if (code != SQLITE_DONE) {
        reason = describe(db_, code);
        fs::remove(tmp, ec);
        return false;
    }
    if (!syncPath(tmp)) {
        reason = "cannot flush " + tmp;
        fs::remove(tmp, ec);
        return false;
    }
    return renameDurably(tmp, target, reason);
}

bool PrefFile::write(const PrefMap& saved, const PrefMap& current, std::string& reason) {
    if (!db_) {
        reason = "the store is not open";
        return false;
    }
    std::vector<const std::string*> erased;
    std::vector<PrefMap::const_iterator> changed;
    for (const auto& [key, value] : saved)
        if (!current.count(key)) erased.push_back(&key);
    for (auto it = current.begin(); it != current.end(); ++it) {
        auto old = saved.find(it->first);
        if (old == saved.end() || !sameValue(old->second, it->second)) changed.push_back(it);
    }
    if (erased.empty() && changed.empty()) return true;

    if (!exec("BEGIN IMMEDIATE", reason)) return false;
    int code = SQLITE_DONE;
    for (const std::string* key : erased) {
        sqlite3_bind_text(erase_, 1, key->data(), static_cast<int>(key->size()), SQLITE_STATIC);
        code = sqlite3_step(erase_);
        sqlite3_reset(erase_);
        if (code != SQLITE_DONE) break;
    }
    for (size_t i = 0; code == SQLITE_DONE && i < changed.size(); ++i) {
        const std::string& key = changed[i]->first;
        const PrefValue& value = changed[i]->second;
        sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (const int* v = std::get_if<int>(&value)) {
            sqlite3_bind_text(upsert_, 2, "int", -1, SQLITE_STATIC);
            sqlite3_bind_int(upsert_, 3, *v);
        } else if (const float* f = std::get_if<float>(&value)) {
            sqlite3_bind_text(upsert_, 2, "float", -1, SQLITE_STATIC);
            if (std::isnan(*f)) sqlite3_bind_null(upsert_, 3);
            else sqlite3_bind_double(upsert_, 3, *f);
        } else {
            const std::string& s = std::get<std::string>(value);
            sqlite3_bind_text(upsert_, 2, "string", -1, SQLITE_STATIC);
            sqlite3_bind_text(upsert_, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
        }
        code = sqlite3_step(upsert_);
        sqlite3_reset(upsert_);
    }
    sqlite3_clear_bindings(upsert_);
    sqlite3_clear_bindings(erase_);
    if (code != SQLITE_DONE) {
        reason = describe(db_, code);
        std::string ignored;
        exec("ROLLBACK", ignored);
        return false;
    }
    if (!exec("COMMIT", reason)) {
        std::string ignored;
        exec("ROLLBACK", ignored);
        return false;
    }
    return true;
}

bool readStored(const std::string& path, PrefMap& loaded, std::string& reason, std::vector<std::string>* leftOut) {
    loaded.clear();
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        reason = "no store file";
        return false;
    }
    // First as any reader would (it sees what the write-ahead log holds); then
    // the file alone, which needs neither a lock nor a file beside it (a
    // locked store, a read-only folder, a full disk).
    const std::string ways[] = {fileUri(path, "?mode=ro"), fileUri(path, "?immutable=1")};
    for (const std::string& uri : ways) {
        sqlite3* db = nullptr;
        std::vector<std::string> skipped;
        int code = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        bool ok = code == SQLITE_OK && isOurs(db, reason) &&
                  readRows(db, loaded, reason, &skipped) == PrefFile::OpenResult::Ok;
        if (code != SQLITE_OK) reason = describe(db, code);
        sqlite3_close_v2(db);
        if (ok) {
            if (leftOut) leftOut->insert(leftOut->end(), skipped.begin(), skipped.end());
            return true;
        }
        loaded.clear();
    }
    return false;
}

bool restoreCopy(const std::string& copy, const std::string& path, std::string& reason) {
    const std::string tmp = path + ".restoring";
    std::error_code ec;
    fs::remove(tmp, ec);
    if (!fs::copy_file(copy, tmp, ec) || !syncPath(tmp)) {
        reason = "cannot copy " + copy + (ec ? ": " + ec.message() : std::string());
        fs::remove(tmp, ec);
        return false;
    }
    // Journal files of the store it replaces would be replayed into it.
    for (const char* suffix : kCompanions) fs::remove(path + suffix, ec);
    return renameDurably(tmp, path, reason);
}

// The store must be closed first. Counting starts at 1, so with "-1" taken the name ends in "-2".
// The symlink test catches a link with a missing target, which exists() reports as absent.
std::string setAside(const std::string& path, std::string& reason) {
    std::error_code ec;
    std::string aside;
    for (int n = 1;; ++n) {
        aside = path + ".damaged-" + std::to_string(n);
        if (!fs::exists(aside, ec) && !fs::is_symlink(aside, ec)) break;
    }
    fs::rename(path, aside, ec);
    if (ec) {
        reason = "cannot rename " + path + ": " + ec.message();
        return "";
    }
    // The journal files belong to the damaged file; beside a new store they
    // would be replayed into it. Keep them with it, or at least remove them.
    for (const char* suffix : kCompanions) {
        std::string companion = path + suffix;
        if (!fs::exists(companion, ec)) continue;
        fs::rename(companion, aside + suffix, ec);
        // A successful remove clears `ec`, so the next test sees an error only when the companion
        // could be neither moved nor deleted. The empty result then keeps the caller from creating
        // a new store beside it.
        if (ec) fs::remove(companion, ec);
        if (ec) {
            reason = "cannot move " + companion + ": " + ec.message();
            return "";
        }
    }
    return aside;
}

}  // namespace eng::prefs_detail

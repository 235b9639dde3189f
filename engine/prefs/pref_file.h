#pragma once
// The SQLite file behind Preferences (internal to the prefs module).
//
// One table `prefs(key, type, value)`; the file is marked with an application
// id and a schema version so that a foreign database is recognised instead of
// being written into. WAL journal with synchronous=FULL: a commit is durable
// once it returns, and a killed process leaves the last committed state.
// Private: only the engine's own targets define LUDO_ENGINE_INTERNAL.
#ifndef LUDO_ENGINE_INTERNAL
#error "engine/prefs/pref_file.h is private to the engine; game code uses engine/prefs/preferences.h"
#endif
#include <map>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace eng::prefs_detail {

// Alternative index follows PrefType (0 int, 1 float, 2 string).
using PrefValue = std::variant<int, float, std::string>;
using PrefMap = std::map<std::string, PrefValue>;

class PrefFile {
public:
    enum class OpenResult {
        Ok,        // open, schema checked, rows loaded
        Damaged,   // the file exists but cannot be used as our store
        Locked,    // another program holds a lock that did not clear in time
        Unusable,  // the file cannot be created or written (folder, disk)
    };
    // How long an open waits for another program's lock to clear.
    static constexpr int kLockWaitMs = 1000;

    PrefFile() = default;
    PrefFile(const PrefFile&) = delete;
    PrefFile& operator=(const PrefFile&) = delete;
    ~PrefFile() { close(); }

    // Opens or creates the store at `path` and reads every row into `loaded`,
    // waiting up to `lockWaitMs` for a lock to clear. On failure the file is
    // closed again and `reason` says why. A float that is not a finite number
    // is left out of `loaded` and its key added to `leftOut`.
    OpenResult open(const std::string& path, PrefMap& loaded, std::string& reason, int lockWaitMs = kLockWaitMs,
                    std::vector<std::string>* leftOut = nullptr);
    void close();
    bool isOpen() const { return db_ != nullptr; }

    // Turns the stored rows from `saved` into `current` in one transaction.
    // On failure nothing changes on disk and `reason` says why.
    bool write(const PrefMap& saved, const PrefMap& current, std::string& reason);
    // How long a write waits for a lock (a retry after a failed write waits none).
    void setLockWait(int ms);
    // Writes a whole copy of the open store to `target`: first into
    // "<target>.tmp", flushed to the disk, then renamed over `target`, so
    // that `target` is always either the previous copy or the new one.
    bool copyTo(const std::string& target, std::string& reason);

private:
    OpenResult checkAndLoad(PrefMap& loaded, std::string& reason, std::vector<std::string>* leftOut);
    bool exec(const char* sql, std::string& reason);
    bool prepareWriters(std::string& reason);
    void finalizeWriters();

    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* erase_ = nullptr;
};

// Reads the rows of the store at `path` without changing anything on disk
// and without waiting: for a store that cannot be opened for writing (locked,
// read-only folder, full disk). False (with `reason`) when nothing could be
// read; a file that is not our store is never read.
bool readStored(const std::string& path, PrefMap& loaded, std::string& reason,
                std::vector<std::string>* leftOut = nullptr);

// Puts the bytes of the copy at `copy` in place of the store at `path` (through
// a temporary file and a rename, with no journal files left beside it).
bool restoreCopy(const std::string& copy, const std::string& path, std::string& reason);

// Renames the store file at `path` and its journal companions to the first
// free "<path>.damaged-<n>". Returns the new path, or "" (with `reason`) when
// the file could not be moved.
std::string setAside(const std::string& path, std::string& reason);

}  // namespace eng::prefs_detail

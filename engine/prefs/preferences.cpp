#include "engine/prefs/preferences.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "engine/core/log.h"
#include "engine/prefs/pref_file.h"

namespace fs = std::filesystem;

namespace eng {
namespace {
using prefs_detail::PrefFile;
using prefs_detail::PrefMap;
using prefs_detail::PrefValue;

struct State {
    PrefFile file;
    std::string path;
    PrefMap current;  // what the game sees
    PrefMap saved;    // what the file holds (as far as it could be read)
    bool warnedNotOpen = false;
    // The store could not be opened for writing (locked, read-only folder,
    // full disk): every save tries again, and the changes wait in memory.
    bool awaitingFile = false;
    // A failure to write has been reported; the next ones are not, until a
    // save succeeds.
    bool writeTroubleSaid = false;
    // A failure to keep the last good copy has been reported (once a run).
    bool copyTroubleSaid = false;
    // A save since the last copy that the copy does not hold yet.
    bool copyPending = false;
    std::chrono::steady_clock::time_point lastCopy{};
};

// A copy costs about ten times a save (a whole new file, flushed): saves in
// quick succession (a slider being dragged) are copied together, at the
// first save after this interval or at close.
constexpr auto kCopyInterval = std::chrono::seconds(2);

std::string copyPath(const State& s) { return s.path + Preferences::kGoodCopySuffix; }

// After a save (or an open without a copy yet): the store as it is now
// becomes the last good copy. A copy that cannot be written costs nothing
// but the copy; it is said once.
void keepCopy(State& s) {
    std::string reason;
    s.copyPending = false;
    s.lastCopy = std::chrono::steady_clock::now();
    if (s.file.copyTo(copyPath(s), reason) || s.copyTroubleSaid) return;
    s.copyTroubleSaid = true;
    Log::warning("Preferences: cannot keep a copy of the store in " + copyPath(s) + " (" + reason + ")");
}

// Built at first use, so it does not depend on the initialization order of other globals.
State& state() {
    static State s;
    return s;
}

// Does not convert between types: an int 3 read as float with default 1.5 gives 1.5.
template <typename T>
T getAs(const std::string& key, const T& defaultValue) {
    const PrefMap& values = state().current;
    auto it = values.find(key);
    if (it == values.end()) return defaultValue;
    const T* v = std::get_if<T>(&it->second);
    return v ? *v : defaultValue;
}

// Replaces the whole variant, so a key can change its type here. The disk is not touched until
// save().
void setValue(const std::string& key, PrefValue value) { state().current[key] = std::move(value); }

void reportLeftOut(const State& s, const std::vector<std::string>& keys) {
    for (const auto& key : keys)
        Log::warning("Preferences: the stored value of \"" + key + "\" in " + s.path +
                     " is not a finite number; it is left out");
}

// What the game changed in memory since `saved`, laid over `base`.
PrefMap withChanges(const PrefMap& base, const PrefMap& saved, const PrefMap& current) {
    PrefMap out = base;
    for (const auto& [key, value] : saved)
        if (!current.count(key)) out.erase(key);
    for (const auto& [key, value] : current) {
        auto old = saved.find(key);
        if (old == saved.end() || old->second != value) out[key] = value;
    }
    return out;
}

// The store cannot be written now: use what it holds, say so once, and wait.
bool awaitFile(State& s, const char* why, const std::string& reason) {
    PrefMap stored;
    std::vector<std::string> leftOut;
    std::string readReason;
    bool read = prefs_detail::readStored(s.path, stored, readReason, &leftOut);
    s.awaitingFile = true;
    s.writeTroubleSaid = true;
    if (read) {
        Log::warning("Preferences: the store " + s.path + " " + why + " (" + reason +
                     "); the stored settings are used and changes are kept in memory until it "
                     "can be written");
        reportLeftOut(s, leftOut);
        s.saved = stored;
        s.current = std::move(stored);
    } else {
        Log::error("Preferences: cannot use the store " + s.path + " (" + reason +
                   "); settings are kept in memory only until it can be written");
    }
    return false;
}

// Opens the file. A damaged one is set aside, and its last good copy (or,
// without one, an empty store) takes its place: said once. A locked or
// unwritable one is read and never moved.
bool openFile(State& s) {
    std::string reason;
    PrefMap loaded;
    std::vector<std::string> leftOut;
    auto result = s.file.open(s.path, loaded, reason, PrefFile::kLockWaitMs, &leftOut);
    if (result == PrefFile::OpenResult::Locked) return awaitFile(s, "is locked by another program", reason);
    if (result == PrefFile::OpenResult::Damaged) {
        std::string moveReason;
        std::string aside = prefs_detail::setAside(s.path, moveReason);
        if (aside.empty()) {
            Log::error("Preferences: the store " + s.path + " is unreadable (" + reason +
                       ") and could not be set aside (" + moveReason + "); settings are kept in memory only");
            return false;
        }
        std::string said =
            "Preferences: the store " + s.path + " is unreadable (" + reason + "); it was set aside as " + aside;
        std::error_code ec;
        std::string copyReason;
        bool restored =
            fs::is_regular_file(copyPath(s), ec) && prefs_detail::restoreCopy(copyPath(s), s.path, copyReason);
        if (restored) {
            result = s.file.open(s.path, loaded, reason, PrefFile::kLockWaitMs, &leftOut);
            if (result == PrefFile::OpenResult::Damaged) {
                // The copy is no better: it goes, and the start is a new one.
                restored = false;
                fs::remove(s.path, ec);
                fs::remove(copyPath(s), ec);
                copyReason = "it is unreadable too";
            }
        }
        if (restored) {
            said += " and its last good copy is used";
        } else {
            said += " and an empty store is used";
            if (!copyReason.empty()) said += " (the last good copy could not be used: " + copyReason + ")";
            result = s.file.open(s.path, loaded, reason, PrefFile::kLockWaitMs, &leftOut);
        }
        Log::error(said);
    }
    if (result == PrefFile::OpenResult::Locked) return awaitFile(s, "is locked by another program", reason);
    if (result != PrefFile::OpenResult::Ok) return awaitFile(s, "cannot be written", reason);
    reportLeftOut(s, leftOut);
    s.saved = loaded;
    s.current = std::move(loaded);
    std::error_code ec;
    if (!fs::exists(copyPath(s), ec)) keepCopy(s);
    return true;
}

// A later save: is the store writable now? Then what the game changed in
// memory goes on top of what the file holds by then (another program may
// have written to it meanwhile). No waiting for locks, nothing said.
bool reopenFile(State& s) {
    PrefMap loaded;
    std::string reason;
    if (s.file.open(s.path, loaded, reason, 0) != PrefFile::OpenResult::Ok) return false;
    s.current = withChanges(loaded, s.saved, s.current);
    s.saved = std::move(loaded);
    s.awaitingFile = false;
    Log::info("Preferences: the store " + s.path + " can be written again");
    return true;
}
}  // namespace

const char* prefTypeName(PrefType type) {
    switch (type) {
        case PrefType::Int: return "int";
        case PrefType::Float: return "float";
        case PrefType::String: return "string";
    }
    // Reached only by a value outside the enum.
    return "int";
}

bool Preferences::open(const std::string& dataDir) {
    State& s = state();
    close();
    std::error_code ec;
    fs::path dir = dataDir.empty() ? fs::path(".") : fs::path(dataDir);
    s.path = (dir / kFileName).string();
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir, ec)) {
        Log::error("Preferences: cannot create the data folder " + dir.string() + " (" +
                   (ec ? ec.message() : std::string("not a folder")) + "); settings are kept in memory only");
        return false;
    }
    return openFile(s);
}

void Preferences::close() {
    State& s = state();
    if (s.file.isOpen() && s.copyPending) keepCopy(s);
    s.file.close();
    s.awaitingFile = false;
    s.writeTroubleSaid = false;
    s.copyTroubleSaid = false;
    s.copyPending = false;
    s.current.clear();
    s.saved.clear();
}

void Preferences::reset() {
    close();
    State& s = state();
    s.path.clear();
    s.warnedNotOpen = false;
}

bool Preferences::isPersistent() { return state().file.isOpen(); }

std::string Preferences::filePath() { return state().path; }

int Preferences::getInt(const std::string& key, int defaultValue) { return getAs<int>(key, defaultValue); }

float Preferences::getFloat(const std::string& key, float defaultValue) { return getAs<float>(key, defaultValue); }

std::string Preferences::getString(const std::string& key, const std::string& defaultValue) {
    return getAs<std::string>(key, defaultValue);
}

void Preferences::setInt(const std::string& key, int value) { setValue(key, value); }

void Preferences::setFloat(const std::string& key, float value) {
    // Not a number or infinite: no setting can mean it, and it would be
    // stored and read back as something else.
    if (!std::isfinite(value)) {
        Log::warning("Preferences: \"" + key + "\" not set to a value that is not a finite number");
        return;
    }
    setValue(key, value);
}

void Preferences::setString(const std::string& key, const std::string& value) { setValue(key, value); }

bool Preferences::hasKey(const std::string& key) { return state().current.count(key) > 0; }

void Preferences::deleteKey(const std::string& key) { state().current.erase(key); }

void Preferences::deleteAll() { state().current.clear(); }

bool Preferences::save() {
    State& s = state();
    if (!s.file.isOpen()) {
        // Open failures are logged once at open; before any open, say so once.
        if (s.path.empty() && !s.warnedNotOpen) {
            Log::warning("Preferences: save before the store was opened; kept in memory only");
            s.warnedNotOpen = true;
        }
        if (!s.awaitingFile || !reopenFile(s)) return false;
    }
    std::string reason;
    const bool changed = s.saved != s.current;
    if (!s.file.write(s.saved, s.current, reason)) {
        if (!s.writeTroubleSaid)
            Log::error("Preferences: saving to " + s.path + " failed (" + reason +
                       "); the changes are kept in memory and saved when it can be written");
        s.writeTroubleSaid = true;
        // Further tries must not hold the game up waiting for a lock.
        s.file.setLockWait(0);
        return false;
    }
    if (s.writeTroubleSaid) {
        s.file.setLockWait(PrefFile::kLockWaitMs);
        s.writeTroubleSaid = false;
    }
    s.saved = s.current;
    if (changed) {
        s.copyPending = true;
        if (std::chrono::steady_clock::now() - s.lastCopy >= kCopyInterval) keepCopy(s);
    }
    return true;
}

std::vector<PrefEntry> Preferences::keys() {
    std::vector<PrefEntry> out;
    for (const auto& [key, value] : state().current) {
        PrefEntry e;
        e.key = key;
        // Relies on PrefType and the variant listing their types in the same order: index 2 is
        // both String and std::string.
        e.type = static_cast<PrefType>(value.index());
        if (const int* i = std::get_if<int>(&value)) e.intValue = *i;
        if (const float* f = std::get_if<float>(&value)) e.floatValue = *f;
        if (const std::string* t = std::get_if<std::string>(&value)) e.stringValue = *t;
        out.push_back(std::move(e));
    }
    return out;
}

}  // namespace eng

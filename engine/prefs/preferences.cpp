#include "engine/prefs/preferences.h"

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
};

State& state() {
    static State s;
    return s;
}

template <typename T>
T getAs(const std::string& key, const T& defaultValue) {
    const PrefMap& values = state().current;
    auto it = values.find(key);
    if (it == values.end()) return defaultValue;
    const T* v = std::get_if<T>(&it->second);
    return v ? *v : defaultValue;
}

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

// Opens the file; a damaged one is set aside once and a new store created;
// a locked or unwritable one is read and never moved.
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
                       ") and could not be set aside (" + moveReason +
                       "); settings are kept in memory only");
            return false;
        }
        Log::error("Preferences: the store " + s.path + " is unreadable (" + reason +
                   "); it was set aside as " + aside + " and an empty store is used");
        result = s.file.open(s.path, loaded, reason, PrefFile::kLockWaitMs, &leftOut);
    }
    if (result == PrefFile::OpenResult::Locked) return awaitFile(s, "is locked by another program", reason);
    if (result != PrefFile::OpenResult::Ok) return awaitFile(s, "cannot be written", reason);
    reportLeftOut(s, leftOut);
    s.saved = loaded;
    s.current = std::move(loaded);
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
                   (ec ? ec.message() : std::string("not a folder")) +
                   "); settings are kept in memory only");
        return false;
    }
    return openFile(s);
}

void Preferences::close() {
    State& s = state();
    s.file.close();
    s.awaitingFile = false;
    s.writeTroubleSaid = false;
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

int Preferences::getInt(const std::string& key, int defaultValue) {
    return getAs<int>(key, defaultValue);
}

float Preferences::getFloat(const std::string& key, float defaultValue) {
    return getAs<float>(key, defaultValue);
}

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

void Preferences::setString(const std::string& key, const std::string& value) {
    setValue(key, value);
}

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
    return true;
}

std::vector<PrefEntry> Preferences::keys() {
    std::vector<PrefEntry> out;
    for (const auto& [key, value] : state().current) {
        PrefEntry e;
        e.key = key;
        e.type = static_cast<PrefType>(value.index());
        if (const int* i = std::get_if<int>(&value)) e.intValue = *i;
        if (const float* f = std::get_if<float>(&value)) e.floatValue = *f;
        if (const std::string* t = std::get_if<std::string>(&value)) e.stringValue = *t;
        out.push_back(std::move(e));
    }
    return out;
}

}  // namespace eng

#pragma once
// The player's persistent key-value preferences (settings, names, the saved
// match ...): a class-wide store in the manner of a mobile engine's player
// prefs. Keys are texts; each key holds one integer, float or text.
//
// Values live in memory. save() writes every change made since the last save
// to "prefs.sqlite" in the data folder in a single transaction, so the file
// always holds either the previous saved state or the new one, even when the
// process is killed in the middle of a save. close() without save() drops the
// unsaved changes; the next open() sees the last saved state.
//
// After a save that changed something, the store is copied whole to
// "prefs.sqlite.last-good" (written beside it, flushed, then renamed over
// the previous copy: there is at most one, and it is always whole). Saves
// within two seconds of the last copy are copied together at the next save
// after that, or at close().
//
// Failures never stop the game; they are written to the engine log, once:
// - a store file that is not ours or is damaged (not a database, a foreign
//   schema, damaged pages, shorter than a database can be, as a crash of
//   the disk or the file system leaves it) is renamed to
//   "prefs.sqlite.damaged-<n>" (with its journal files) and the game starts
//   from the last good copy, or with an empty store when there is none or it
//   is damaged too;
// - a store that cannot be opened for writing (another program holds a lock
//   that does not clear within a second, a read-only data folder, a full
//   disk) is never moved: what it holds is read and used, changes wait in
//   memory, and each save tries the file again, writing them on top of what
//   the file holds by then as soon as it can;
// - a folder that cannot be created leaves the store in memory for this run;
// - a copy that cannot be written leaves the previous copy (said once a run).
// A float value that is not a finite number is refused by setFloat and left
// out when read from the file.
//
// Main thread only, like the rest of the engine.
#include <string>
#include <vector>

namespace eng {

enum class PrefType { Int, Float, String };

// "int", "float" or "string" (the words of the driver's `prefs` reply).
const char* prefTypeName(PrefType type);

// One stored key with its value; only the member matching `type` is set.
struct PrefEntry {
    std::string key;
    PrefType type = PrefType::Int;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;

    const char* typeName() const { return prefTypeName(type); }
};

class Preferences {
public:
    static constexpr const char* kFileName = "prefs.sqlite";
    // Appended to the store's path: the last good copy.
    static constexpr const char* kGoodCopySuffix = ".last-good";

    // Opens (creating it and the folder when missing) the store in `dataDir`,
    // replacing whatever was open before (unsaved changes are dropped).
    // Returns true when the store is backed by a file, false when it works in
    // memory for now (the reason is logged). The store is usable either way.
    static bool open(const std::string& dataDir);
    // Drops unsaved changes and every value in memory, and closes the file.
    static void close();
    // close() plus every class-wide value back to its initial state.
    static void reset();

    // True after open() succeeded with a file behind the store.
    static bool isPersistent();
    // Path of the store file of the last open() ("" before any open).
    static std::string filePath();

    // A missing key, or a key holding another type, gives `defaultValue`.
    static int getInt(const std::string& key, int defaultValue = 0);
    static float getFloat(const std::string& key, float defaultValue = 0.0f);
    static std::string getString(const std::string& key, const std::string& defaultValue = "");

    // Setting a key that holds another type replaces it with the new type.
    // setFloat refuses NaN and infinities (logged; the key keeps its value).
    static void setInt(const std::string& key, int value);
    static void setFloat(const std::string& key, float value);
    static void setString(const std::string& key, const std::string& value);

    static bool hasKey(const std::string& key);
    static void deleteKey(const std::string& key);
    static void deleteAll();

    // Writes the changes since the last save atomically. Returns true when
    // the file now holds exactly the values in memory; false when the store
    // works in memory only or the write failed (logged once; the changes stay
    // pending and the next save tries again).
    static bool save();

    // Every key in memory (saved or not), sorted by key.
    static std::vector<PrefEntry> keys();
};

}  // namespace eng

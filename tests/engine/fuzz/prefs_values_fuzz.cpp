// Fuzz entry point for the values of the preferences store, from both sides:
// rows written straight into the store file (any key, type word and SQLite
// value, as an old version, another program or a damaged disk might leave
// them) and then values set through the API. Opening never crashes; what
// is loaded is well-formed (floats finite); what is set and saved reads back
// exactly after a restart. Any broken rule aborts.
//
// Input: lines. "row KEY TYPE KIND VALUE" inserts a row (KIND i, r, t, b or
// n: integer, real, text, blob, null); "int KEY N", "float KEY X",
// "string KEY TEXT" and "delete KEY" go through the API after the open.
#include <sqlite3.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <variant>

#include "base/fuzz_target.h"
#include "engine/core/log.h"
#include "engine/prefs/preferences.h"

const char* fuzzAlphabet() { return "0123456789.-e \nrowintfloatstringdeletertbnMusicLevellaunchCount"; }
std::size_t fuzzMaxInput() { return 512; }

namespace {
namespace fs = std::filesystem;
using eng::Preferences;

void require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "prefs fuzz: %s\n", what);
    std::abort();
}

// A folder in memory when there is one: every save syncs the file.
const std::string& folder() {
    static const std::string dir = [] {
        fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        return (base / ("ludo-prefs-fuzz-" + std::to_string(getpid()))).string();
    }();
    return dir;
}

void insertRows(const std::string& path, const std::vector<std::string>& rows) {
    // A store of our own first, so that the rows land in a table we read.
    require(Preferences::open(folder()), "a new store cannot be made");
    Preferences::close();
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return;
    }
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs(key, type, value) VALUES(?1, ?2, ?3)", -1, &stmt, nullptr);
    for (const std::string& row : rows) {
        std::istringstream in(row);
        std::string key, type, kind, value;
        in >> key >> type >> kind;
        std::getline(in, value);
        if (!value.empty() && value[0] == ' ') value.erase(0, 1);
        sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, type.c_str(), -1, SQLITE_TRANSIENT);
        if (kind == "i") sqlite3_bind_int64(stmt, 3, std::strtoll(value.c_str(), nullptr, 10));
        else if (kind == "r") sqlite3_bind_double(stmt, 3, std::strtod(value.c_str(), nullptr));
        else if (kind == "b")
            sqlite3_bind_blob(stmt, 3, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        else if (kind == "n") sqlite3_bind_null(stmt, 3);
        else sqlite3_bind_text(stmt, 3, value.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(stmt);
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

void requireWellFormed() {
    for (const auto& e : Preferences::keys())
        if (e.type == eng::PrefType::Float) require(std::isfinite(e.floatValue), "a non-finite float was loaded");
}

using Expected = std::map<std::string, std::variant<int, float, std::string>>;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    eng::Log::setEchoToStderr(false);
    std::error_code ec;
    fs::remove_all(folder(), ec);
    std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> rows, ops;
    std::istringstream lines(input);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("row ", 0) == 0) rows.push_back(line.substr(4));
        else ops.push_back(line);
    }
    const std::string path = (fs::path(folder()) / Preferences::kFileName).string();
    if (!rows.empty()) insertRows(path, rows);

    Preferences::open(folder());
    requireWellFormed();
    Expected expected;
    for (const auto& e : Preferences::keys()) {
        if (e.type == eng::PrefType::Int) expected[e.key] = e.intValue;
        else if (e.type == eng::PrefType::Float) expected[e.key] = e.floatValue;
        else expected[e.key] = e.stringValue;
    }
    for (const std::string& op : ops) {
        std::istringstream in(op);
        std::string verb, key, rest;
        in >> verb >> key;
        std::getline(in, rest);
        if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
        if (verb == "int") {
            long long v = std::strtoll(rest.c_str(), nullptr, 10);
            int n = static_cast<int>(std::max<long long>(INT32_MIN, std::min<long long>(INT32_MAX, v)));
            Preferences::setInt(key, n);
            expected[key] = n;
        } else if (verb == "float") {
            float f = std::strtof(rest.c_str(), nullptr);
            Preferences::setFloat(key, f);
            if (std::isfinite(f)) expected[key] = f;
        } else if (verb == "string") {
            Preferences::setString(key, rest);
            expected[key] = rest;
        } else if (verb == "delete") {
            Preferences::deleteKey(key);
            expected.erase(key);
        }
    }
    requireWellFormed();
    bool saved = Preferences::save();
    Preferences::close();
    if (saved) {
        Preferences::open(folder());
        auto keys = Preferences::keys();
        require(keys.size() == expected.size(), "a restart lost or invented a key");
        for (const auto& e : keys) {
            auto it = expected.find(e.key);
            require(it != expected.end(), "a restart invented a key");
            if (e.type == eng::PrefType::Int) require(it->second == decltype(it->second)(e.intValue), "int changed");
            else if (e.type == eng::PrefType::Float)
                require(it->second == decltype(it->second)(e.floatValue), "float changed");
            else require(it->second == decltype(it->second)(e.stringValue), "text changed");
        }
        Preferences::close();
    }
    Preferences::reset();
    return 0;
}

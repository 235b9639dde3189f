// Store files that cannot be used are set aside; a folder that cannot be
// written leaves the store in memory. The game always starts.
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "tests/engine/prefs/prefs_test_util.h"

using eng::Preferences;

namespace prefs_test {
namespace {

// Puts unusable files, foreign locks and failing writes in the way of the preference store and
// checks that it still opens or keeps working in memory. A parameterized test runs one shared
// check over a table of damage cases, each of which prepares the store path before open is called.
// The separate tests cover situations that need their own setup, such as a leftover journal, a
// second connection or a child process. Raw SQLite calls build states that the store's own
// functions would not produce.
void runSql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* msg = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg);
    EXPECT_EQ(rc, SQLITE_OK) << (msg ? msg : "");
    sqlite3_free(msg);
    sqlite3_close(db);
}

// Writes a valid store with `count` long string values, then closes it.
void writeValidStore(const std::string& dir, int count) {
    ASSERT_TRUE(Preferences::open(dir));
    for (int i = 0; i < count; ++i) Preferences::setString("key" + std::to_string(i), std::string(500, 'a' + i % 26));
    ASSERT_TRUE(Preferences::save());
    Preferences::close();
}

// The name becomes the last part of the test's name, so it must be unique and use only characters
// that GoogleTest accepts there.
struct DamageCase {
    const char* name;
    std::function<void(const std::string& dir, const std::string& path)> make;
};

class DamagedStoreTest : public PrefsTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedStoreTest, WithoutAGoodCopyIsSetAsideAndAnEmptyStoreIsUsed) {
    fs::create_directories(dir_);
    GetParam().make(dir_, storePath());
    fs::remove(storePath() + Preferences::kGoodCopySuffix);
    const bool wasFile = fs::is_regular_file(storePath());
    const std::string original = wasFile ? readFile(storePath()) : "";
    eng::Log::clear();

    EXPECT_TRUE(Preferences::open(dir_));
    EXPECT_TRUE(Preferences::isPersistent());
    EXPECT_TRUE(Preferences::keys().empty());
    EXPECT_TRUE(logHasError("set aside")) << "no error logged";
    EXPECT_TRUE(logHasError("an empty store is used"));

    const std::string aside = storePath() + ".damaged-1";
    ASSERT_TRUE(fs::exists(aside));
    if (wasFile) {
        EXPECT_TRUE(readFile(aside) == original) << "the set-aside file was changed";
    }

    // The new store works and survives a restart.
    Preferences::setInt("launchCount", 1);
    ASSERT_TRUE(Preferences::save());
    eng::Log::clear();
    reopen();
    EXPECT_EQ(Preferences::getInt("launchCount"), 1);
    EXPECT_FALSE(logHasError("Preferences"));
}

const DamageCase kDamageCases[] = {
    {"Garbage",
     [](const std::string&, const std::string& path) {
         std::string bytes;
         // A fixed formula gives the same bytes on every run, starting 0, 138, 25.
         for (int i = 0; i < 5000; ++i) bytes += static_cast<char>((i * 7919) % 251);
         writeFile(path, bytes);
     }},
    {"TextFile",
     [](const std::string&, const std::string& path) { writeFile(path, "launchCount=3\nMusicLevel=0.5\n"); }},
    {"ForeignDatabase",
     [](const std::string&, const std::string& path) {
         runSql(path,
                "CREATE TABLE scores(name TEXT, points INTEGER);"
                "INSERT INTO scores VALUES('a', 1);");
     }},
    {"OurMarkWithoutTheTable",
     [](const std::string&, const std::string& path) {
         runSql(path,
                "PRAGMA application_id = 1282761839; PRAGMA user_version = 1;"
                "CREATE TABLE other(x);");
     }},
    {"TableWithoutAUniqueKey",
     [](const std::string&, const std::string& path) {
         runSql(path,
                "PRAGMA application_id = 1282761839; PRAGMA user_version = 1;"
                "CREATE TABLE prefs(key TEXT, type TEXT, value);");
     }},
    {"NewerSchemaVersion",
     [](const std::string& dir, const std::string& path) {
         // The row is valid and only the version is altered, so the version alone must cause the
         // rejection.
         writeValidStore(dir, 1);
         runSql(path, "PRAGMA user_version = 7;");
     }},
    {"RowOfUnknownType",
     [](const std::string& dir, const std::string& path) {
         // A good row stays beside the bad one. Since the test expects no keys at all, a single
         // bad row rejects the whole file.
         writeValidStore(dir, 1);
         runSql(path, "INSERT INTO prefs VALUES('odd', 'blob', x'00ff');");
     }},
    {"IntRowHoldingText",
     [](const std::string& dir, const std::string& path) {
         // The declared type is known here, but the stored value does not match it.
         writeValidStore(dir, 1);
         runSql(path, "INSERT INTO prefs VALUES('odd', 'int', 'seven');");
     }},
    {"Truncated",
     [](const std::string& dir, const std::string& path) {
         // The file has to span many pages so that cutting it in half leaves an intact header but
         // loses content.
         writeValidStore(dir, 200);
         auto size = fs::file_size(path);
         ASSERT_GT(size, 16384u);
         fs::resize_file(path, size / 2);
     }},
    {"HeaderOverwritten",
     [](const std::string& dir, const std::string& path) {
         writeValidStore(dir, 20);
         std::string bytes = readFile(path);
         // The first 100 bytes are the SQLite file header; the data after it stays as it was.
         for (size_t i = 0; i < 100; ++i) bytes[i] = 'X';
         writeFile(path, bytes);
     }},
    // Too short to hold even a database header: what was stored is lost,
    // which is said like any other damage.
    {"Empty", [](const std::string&, const std::string& path) { writeFile(path, ""); }},
    {"OneByte", [](const std::string&, const std::string& path) { writeFile(path, "S"); }},
    {"DirectoryInItsPlace", [](const std::string&, const std::string& path) { fs::create_directories(path + "/x"); }},
};

INSTANTIATE_TEST_SUITE_P(Prefs, DamagedStoreTest, ::testing::ValuesIn(kDamageCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A store damaged as a crash of the disk or the file system leaves it: the
// game starts from the copy of its last save, says so once, and goes on
// saving and copying from there.
struct CrashDamage {
    const char* name;
    std::function<void(const std::string& path)> damage;
};

class RestoredStoreTest : public PrefsTest, public ::testing::WithParamInterface<CrashDamage> {};

TEST_P(RestoredStoreTest, StartsFromTheLastGoodCopy) {
    ASSERT_TRUE(Preferences::open(dir_));
    for (int i = 0; i < 200; ++i) Preferences::setString("key" + std::to_string(i), std::string(300, 'k'));
    Preferences::setInt("launchCount", 7);
    ASSERT_TRUE(Preferences::save());
    Preferences::setInt("launchCount", 8);  // the copy follows the last save
    Preferences::setFloat("MusicLevel", 0.25f);
    ASSERT_TRUE(Preferences::save());
    Preferences::close();
    GetParam().damage(storePath());
    eng::Log::clear();

    EXPECT_TRUE(Preferences::open(dir_));
    EXPECT_EQ(Preferences::getInt("launchCount"), 8);
    EXPECT_FLOAT_EQ(Preferences::getFloat("MusicLevel"), 0.25f);
    EXPECT_EQ(Preferences::getString("key199").size(), 300u);
    EXPECT_EQ(countLog("Preferences"), 1) << "said more or less than once";
    EXPECT_TRUE(logHasError("its last good copy is used"));
    EXPECT_TRUE(fs::exists(storePath() + ".damaged-1"));

    Preferences::setInt("launchCount", 9);
    ASSERT_TRUE(Preferences::save());
    eng::Log::clear();
    reopen();
    EXPECT_EQ(Preferences::getInt("launchCount"), 9);
    EXPECT_EQ(countLog("Preferences"), 0);
    // The copy holds the newest save again: damaged once more, that is what comes back.
    Preferences::close();
    GetParam().damage(storePath());
    ASSERT_TRUE(Preferences::open(dir_));
    EXPECT_EQ(Preferences::getInt("launchCount"), 9);
}

const CrashDamage kCrashDamage[] = {
    {"TruncatedToHalf", [](const std::string& path) { fs::resize_file(path, fs::file_size(path) / 2); }},
    {"TruncatedToNothing", [](const std::string& path) { fs::resize_file(path, 0); }},
    {"PagesZeroed",
     [](const std::string& path) {
         std::string bytes = readFile(path);
         std::fill(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 2), '\0');
         writeFile(path, bytes);
     }},
};

INSTANTIATE_TEST_SUITE_P(Prefs, RestoredStoreTest, ::testing::ValuesIn(kCrashDamage),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrefsTest, ACopyDamagedTooGivesAnEmptyStoreSaidOnce) {
    ASSERT_TRUE(Preferences::open(dir_));
    Preferences::setInt("launchCount", 3);
    ASSERT_TRUE(Preferences::save());
    Preferences::close();
    writeFile(storePath(), "not a store");
    writeFile(storePath() + Preferences::kGoodCopySuffix, "no better");
    eng::Log::clear();

    EXPECT_TRUE(Preferences::open(dir_));
    EXPECT_TRUE(Preferences::keys().empty());
    EXPECT_EQ(countLog("Preferences"), 1);
    EXPECT_TRUE(logHasError("the last good copy could not be used"));
    Preferences::setInt("launchCount", 1);
    ASSERT_TRUE(Preferences::save());
    reopen();
    EXPECT_EQ(Preferences::getInt("launchCount"), 1);
}

// The copy is replaced whole or not at all: nothing is left half-written
// beside it, and after close it holds the newest save, however quickly the
// saves came.
TEST_F(PrefsTest, EverySaveLeavesOneWholeCopy) {
    ASSERT_TRUE(Preferences::open(dir_));
    const std::string copy = storePath() + Preferences::kGoodCopySuffix;
    for (int i = 1; i <= 3; ++i) {
        Preferences::setInt("launchCount", i);
        ASSERT_TRUE(Preferences::save());
        Preferences::close();
        EXPECT_FALSE(fs::exists(copy + ".tmp"));
        // Read as a store of its own, the copy holds this save.
        std::string otherDir = (root_ / ("copy" + std::to_string(i))).string();
        fs::create_directories(otherDir);
        fs::copy_file(copy, (fs::path(otherDir) / eng::Preferences::kFileName).string());
        ASSERT_TRUE(Preferences::open(otherDir));
        EXPECT_EQ(Preferences::getInt("launchCount"), i);
        Preferences::close();
        ASSERT_TRUE(Preferences::open(dir_));
    }
}

TEST_F(PrefsTest, EachDamagedFileKeepsItsOwnAsideName) {
    fs::create_directories(dir_);
    writeFile(storePath(), "first garbage");
    ASSERT_TRUE(Preferences::open(dir_));
    Preferences::close();
    // This overwrites the fresh store that the previous open left at the same path, so a second
    // file needs a name while the first is still there.
    writeFile(storePath(), "second garbage");
    ASSERT_TRUE(Preferences::open(dir_));
    EXPECT_EQ(readFile(storePath() + ".damaged-1"), "first garbage");
    EXPECT_EQ(readFile(storePath() + ".damaged-2"), "second garbage");
}

TEST_F(PrefsTest, JournalLeftWithoutItsStoreIsNotReplayed) {
    // A store whose write-ahead log still holds its rows ...
    fs::create_directories(dir_);
    const std::string other = (root_ / "other.sqlite").string();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
    // WAL mode is recorded in the database file, so setting it through this short-lived connection
    // also applies to db.
    runSql(other, "PRAGMA journal_mode=WAL;");
    // Automatic checkpoints are turned off so that the rows stay in the log and are not moved into
    // the main file.
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA wal_autocheckpoint=0;"
                           "CREATE TABLE t(x); INSERT INTO t VALUES(1);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    ASSERT_TRUE(fs::exists(other + "-wal"));
    // ... whose log is found beside a missing store file.
    fs::copy_file(other + "-wal", storePath() + "-wal");
    // Closed only after the copy, because closing the last connection normally checkpoints the log
    // and deletes it.
    sqlite3_close(db);

    ASSERT_TRUE(Preferences::open(dir_));
    EXPECT_TRUE(Preferences::keys().empty());
    EXPECT_FALSE(logHasError("Preferences"));
    Preferences::setInt("a", 1);
    ASSERT_TRUE(Preferences::save());
    reopen();
    EXPECT_EQ(Preferences::getInt("a"), 1);
}

TEST_F(PrefsTest, UnwritableDataFolderKeepsWorkingInMemory) {
    // A regular file where a parent folder should be: cannot be created,
    // whatever the permissions of the user running the tests.
    writeFile((root_ / "blocker").string(), "x");
    dir_ = (root_ / "blocker" / "data").string();

    // A false result means that nothing will be stored, yet the setters and getters below must
    // work as usual.
    EXPECT_FALSE(Preferences::open(dir_));
    EXPECT_FALSE(Preferences::isPersistent());
    EXPECT_TRUE(logHasError("memory only"));

    Preferences::setInt("launchCount", 1);
    Preferences::setString("News", "hello");
    EXPECT_EQ(Preferences::getInt("launchCount"), 1);
    EXPECT_EQ(Preferences::getString("News"), "hello");
    EXPECT_FALSE(Preferences::save());  // not reported as stored
    EXPECT_EQ(Preferences::keys().size(), 2u);
}

TEST_F(PrefsTest, FailedSaveIsReportedAndTriedAgain) {
    // This also closes the store before the fork, so no open SQLite connection is carried into the
    // child.
    writeValidStore(dir_, 1);
    // In a child process: a file size limit makes the next write fail, as a
    // full disk would.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default this signal ends the process when the limit is exceeded; ignored, it lets the
        // write fail with an error instead.
        signal(SIGXFSZ, SIG_IGN);
        eng::Log::clear();
        // Each step has its own exit code, which the parent prints on failure. _exit also leaves
        // the child without running the rest of the test program.
        if (!Preferences::open(dir_)) _exit(10);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        rlimit tight = limit;
        // The 256 KiB value cannot fit under 64 KiB. Only the soft limit is lowered, so the
        // process may raise it again later.
        tight.rlim_cur = 64 * 1024;
        setrlimit(RLIMIT_FSIZE, &tight);
        Preferences::setString("big", std::string(256 * 1024, 'b'));
        // Small enough to fit by itself, but it belongs to the same failed save and must still be
        // pending for the second one.
        Preferences::setInt("small", 7);
        if (Preferences::save()) _exit(11);  // must not claim success
        if (!logHasError("saving")) _exit(12);
        if (Preferences::getInt("small") != 7) _exit(13);  // still in memory
        setrlimit(RLIMIT_FSIZE, &limit);
        if (!Preferences::save()) _exit(14);  // the pending changes go out now
        Preferences::close();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "step that failed: " << WEXITSTATUS(status);
    // The parent reads from disk what the child wrote, so the retried save is proven durable and
    // not just reported as successful.
    ASSERT_TRUE(Preferences::open(dir_));
    EXPECT_EQ(Preferences::getInt("small"), 7);
    EXPECT_EQ(Preferences::getString("big").size(), 256u * 1024);
    EXPECT_FALSE(logHasError("Preferences"));
}

}  // namespace
}  // namespace prefs_test

namespace prefs_test {
namespace {

// A float that is not a finite number is never a setting: refused when set
// (the old value stays) and left out when read from the store (the other
// values load, the store is not set aside).
TEST_F(PrefsTest, NonFiniteFloatsAreRefused) {
    ASSERT_TRUE(Preferences::open(dir_));
    Preferences::setFloat("MusicLevel", 0.75f);
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity()}) {
        eng::Log::clear();
        Preferences::setFloat("MusicLevel", bad);
        EXPECT_FLOAT_EQ(Preferences::getFloat("MusicLevel"), 0.75f);
        EXPECT_EQ(eng::Log::peek().size(), 1u) << "not reported";
        Preferences::setFloat("fresh", bad);
        EXPECT_FALSE(Preferences::hasKey("fresh"));
    }
    ASSERT_TRUE(Preferences::save());
    Preferences::close();

    runSql(storePath(),
           "INSERT INTO prefs VALUES('plusInf', 'float', 9e999);"
           "INSERT INTO prefs VALUES('minusInf', 'float', -9e999);"
           "INSERT INTO prefs VALUES('nan', 'float', NULL);"
           "INSERT INTO prefs VALUES('SoundLevel', 'float', 0.9);");
    eng::Log::clear();
    ASSERT_TRUE(Preferences::open(dir_));
    EXPECT_FALSE(fs::exists(storePath() + ".damaged-1"));
    EXPECT_FALSE(logHasError("set aside"));
    for (const char* key : {"plusInf", "minusInf", "nan"}) {
        EXPECT_FALSE(Preferences::hasKey(key)) << key;
        EXPECT_FLOAT_EQ(Preferences::getFloat(key, 0.5f), 0.5f) << key;
    }
    EXPECT_FLOAT_EQ(Preferences::getFloat("SoundLevel"), 0.9f);
    EXPECT_FLOAT_EQ(Preferences::getFloat("MusicLevel"), 0.75f);
    EXPECT_FALSE(eng::Log::peek().empty()) << "the left-out values are not reported";
}

}  // namespace
}  // namespace prefs_test

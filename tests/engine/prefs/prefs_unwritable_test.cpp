// A store that can be read but not written (locked by another program, a
// read-only data folder, a full disk): the stored values are used, changes
// wait in memory (said once), and they are written as soon as the store can
// be written again. A lock is never taken for damage.
#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tests/engine/prefs/prefs_test_util.h"

using eng::Preferences;

namespace prefs_test {
namespace {

void writeSettings(const std::string& dir) {
    ASSERT_TRUE(Preferences::open(dir));
    Preferences::setFloat("MusicLevel", 0.75f);
    Preferences::setInt("launchCount", 5);
    Preferences::setString("playerName1", "Ann");
    ASSERT_TRUE(Preferences::save());
    Preferences::close();
}

// After the store can be written again: the change made meanwhile is there,
// and so is everything else that was stored.
void expectWrittenLater(const std::string& dir, float music) {
    Preferences::close();
    ASSERT_TRUE(Preferences::open(dir));
    EXPECT_FLOAT_EQ(Preferences::getFloat("MusicLevel"), music);
    EXPECT_EQ(Preferences::getInt("launchCount"), 5);
    EXPECT_EQ(Preferences::getString("playerName1"), "Ann");
}

TEST_F(PrefsTest, StoreLockedByAnotherProgramIsWaitedForAndNeverMoved) {
    writeSettings(dir_);
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(storePath().c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder,
                           "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;"
                           "INSERT INTO prefs VALUES('held', 'int', 1); COMMIT;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    eng::Log::clear();

    Preferences::open(dir_);
    EXPECT_FALSE(fs::exists(storePath() + ".damaged-1")) << "a locked store was set aside";
    EXPECT_FALSE(logHasError("set aside"));
    EXPECT_EQ(countLog("locked"), 1);
    // What the file held before the other program's transaction is read.
    EXPECT_FLOAT_EQ(Preferences::getFloat("MusicLevel"), 0.75f);
    EXPECT_EQ(Preferences::getInt("launchCount"), 5);

    Preferences::setFloat("MusicLevel", 0.25f);
    EXPECT_FALSE(Preferences::save());
    EXPECT_FALSE(Preferences::save());
    EXPECT_EQ(countLog("Preferences"), 1) << "said more than once";

    sqlite3_close(holder);
    EXPECT_TRUE(Preferences::save());
    expectWrittenLater(dir_, 0.25f);
    EXPECT_EQ(Preferences::getInt("held"), 1) << "the other program's write was lost";
}

// Read-only: permissions for a normal user; for root (whom permissions do not
// stop) the immutable attribute of the file system.
class ReadOnly {
public:
    explicit ReadOnly(std::vector<std::string> paths) : paths_(std::move(paths)) {}
    bool apply(std::string& why) {
        for (const auto& p : paths_) {
            if (geteuid() != 0) {
                if (chmod(p.c_str(), fs::is_directory(p) ? 0555 : 0444) != 0) return fail(why, p);
            } else if (!setImmutable(p, true)) {
                return fail(why, p);
            }
            done_.push_back(p);
        }
        return true;
    }
    void lift() {
        for (const auto& p : done_) {
            if (geteuid() != 0) chmod(p.c_str(), fs::is_directory(p) ? 0755 : 0644);
            else setImmutable(p, false);
        }
        done_.clear();
    }
    ~ReadOnly() { lift(); }

private:
    static bool setImmutable(const std::string& path, bool on) {
        int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
        if (fd < 0) return false;
        int flags = 0;
        bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (ok) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        close(fd);
        return ok;
    }
    bool fail(std::string& why, const std::string& p) {
        why = p + ": " + std::strerror(errno);
        return false;
    }
    std::vector<std::string> paths_;
    std::vector<std::string> done_;
};

TEST_F(PrefsTest, ReadOnlyDataFolderShowsTheStoredValues) {
    writeSettings(dir_);
    ReadOnly readOnly({storePath(), dir_});
    std::string why;
    if (!readOnly.apply(why)) GTEST_SKIP() << "cannot make the data folder read-only here (" << why << ")";
    // Even root cannot write now (or the file system ignores the attribute).
    if (FILE* probe = fopen((fs::path(dir_) / "probe").c_str(), "w")) {
        fclose(probe);
        GTEST_SKIP() << "the data folder stays writable here";
    }
    eng::Log::clear();

    Preferences::open(dir_);
    EXPECT_FLOAT_EQ(Preferences::getFloat("MusicLevel", 0.5f), 0.75f);
    EXPECT_EQ(Preferences::getString("playerName1"), "Ann");
    Preferences::setFloat("MusicLevel", 0.25f);
    EXPECT_FALSE(Preferences::save());
    EXPECT_FALSE(Preferences::save());
    EXPECT_EQ(countLog("Preferences"), 1) << "said more than once";
    EXPECT_FALSE(fs::exists(storePath() + ".damaged-1"));

    readOnly.lift();
    EXPECT_TRUE(Preferences::save());
    expectWrittenLater(dir_, 0.25f);
}

// A small file system of its own, filled up: needs the right to mount.
class SmallDisk {
public:
    explicit SmallDisk(std::string dir) : dir_(std::move(dir)) {}
    bool mount(std::string& why) {
        fs::create_directories(dir_);
        if (::mount("tmpfs", dir_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m") != 0) {
            why = std::strerror(errno);
            return false;
        }
        mounted_ = true;
        return true;
    }
    void fill() {
        std::ofstream out(filler(), std::ios::binary);
        std::string block(4096, 'f');
        while (out.write(block.data(), static_cast<std::streamsize>(block.size())) && out.flush()) {
        }
    }
    void makeRoom() { fs::remove(filler()); }
    ~SmallDisk() {
        if (mounted_) umount2(dir_.c_str(), MNT_DETACH);
    }

private:
    std::string filler() const { return dir_ + "/filler"; }
    std::string dir_;
    bool mounted_ = false;
};

TEST_F(PrefsTest, FullDiskShowsTheStoredValues) {
    SmallDisk disk(dir_);
    std::string why;
    if (!disk.mount(why)) GTEST_SKIP() << "cannot mount a small tmpfs here (" << why << ")";
    writeSettings(dir_);
    disk.fill();
    eng::Log::clear();

    Preferences::open(dir_);
    EXPECT_FLOAT_EQ(Preferences::getFloat("MusicLevel", 0.5f), 0.75f);
    EXPECT_EQ(Preferences::getInt("launchCount"), 5);
    Preferences::setFloat("MusicLevel", 0.25f);
    Preferences::setString("big", std::string(8192, 'b'));
    EXPECT_FALSE(Preferences::save());
    EXPECT_FALSE(Preferences::save());
    EXPECT_EQ(countLog("Preferences"), 1) << "said more than once";
    EXPECT_FALSE(fs::exists(storePath() + ".damaged-1"));

    disk.makeRoom();
    EXPECT_TRUE(Preferences::save());
    expectWrittenLater(dir_, 0.25f);
    EXPECT_EQ(Preferences::getString("big").size(), 8192u);
    Preferences::close();
}

// The same start where no file system can be mounted: a file size limit of
// one byte makes every write fail as a full disk would (in a child process,
// since the limit holds for the whole process).
TEST_F(PrefsTest, NoRoomToWriteAtStartShowsTheStoredValues) {
    writeSettings(dir_);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        rlimit tight = limit;
        tight.rlim_cur = 1;
        setrlimit(RLIMIT_FSIZE, &tight);
        eng::Log::clear();
        Preferences::open(dir_);
        if (Preferences::getFloat("MusicLevel", 0.5f) != 0.75f) _exit(10);  // the stored value
        Preferences::setFloat("MusicLevel", 0.25f);
        Preferences::setString("big", std::string(8192, 'b'));
        if (Preferences::save() || Preferences::save()) _exit(11);  // not claimed as stored
        if (countLog("Preferences") != 1) _exit(12);                // said once
        if (fs::exists(storePath() + ".damaged-1")) _exit(13);
        setrlimit(RLIMIT_FSIZE, &limit);
        if (!Preferences::save()) _exit(14);  // written once there is room
        Preferences::close();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "step that failed: " << WEXITSTATUS(status);
    expectWrittenLater(dir_, 0.25f);
    EXPECT_EQ(Preferences::getString("big").size(), 8192u);
}

}  // namespace
}  // namespace prefs_test

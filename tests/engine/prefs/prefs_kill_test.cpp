// A process killed at any moment of a save leaves the previous or the new
// saved state: every save writes the same counter under several keys, and
// after each kill all keys must agree.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <thread>

#include "tests/engine/prefs/prefs_test_util.h"

using eng::Preferences;

namespace prefs_test {
namespace {

constexpr int kIntKeys = 8;

std::string intKey(int i) { return "counter" + std::to_string(i); }

// Child: continues the counter from the store and saves forever. Tells the
// parent through `ready` once its first save is done.
[[noreturn]] void saveForever(const std::string& dir, int ready) {
    Preferences::reset();
    if (!Preferences::open(dir)) _exit(2);
    int counter = Preferences::getInt(intKey(0));
    bool told = false;
    for (;;) {
        ++counter;
        for (int i = 0; i < kIntKeys; ++i) Preferences::setInt(intKey(i), counter);
        Preferences::setFloat("counterFloat", static_cast<float>(counter));
        Preferences::setString("counterText", "value " + std::to_string(counter));
        // Keys come and go as well, so deletions are part of the transaction.
        if (counter % 2) Preferences::setInt("odd", counter);
        else Preferences::deleteKey("odd");
        if (!Preferences::save()) _exit(3);
        if (!told) {
            char c = 1;
            if (write(ready, &c, 1) != 1) _exit(4);
            told = true;
        }
    }
}

TEST_F(PrefsTest, KilledWhileSavingLeavesAWholeState) {
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> delayUs(0, 15000);
    int previous = 0;
    for (int round = 0; round < 10; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            saveForever(dir_, fds[1]);
        }
        close(fds[1]);
        char c = 0;
        ASSERT_EQ(read(fds[0], &c, 1), 1) << "child did not start saving";
        close(fds[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child ended by itself, status " << status;

        eng::Log::clear();
        ASSERT_TRUE(Preferences::open(dir_)) << "round " << round;
        EXPECT_FALSE(logHasError("Preferences")) << "round " << round;
        EXPECT_FALSE(fs::exists(storePath() + ".damaged-1"));
        const int counter = Preferences::getInt(intKey(0), -1);
        EXPECT_GT(counter, previous) << "round " << round << ": a confirmed save was lost";
        for (int i = 1; i < kIntKeys; ++i) EXPECT_EQ(Preferences::getInt(intKey(i), -1), counter) << "round " << round;
        EXPECT_EQ(Preferences::getFloat("counterFloat", -1), static_cast<float>(counter));
        EXPECT_EQ(Preferences::getString("counterText"), "value " + std::to_string(counter));
        EXPECT_EQ(Preferences::hasKey("odd"), counter % 2 == 1) << "round " << round;
        previous = counter;
        Preferences::close();
    }
}

}  // namespace
}  // namespace prefs_test

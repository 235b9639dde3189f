#pragma once
// Runs `ludo` as a child process and talks to it through the automation
// driver: one command line in, one JSON line out. Used by the end-to-end
// tests of every subsystem.
#include <sys/types.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace ludotest {

// What the data folder holds when the game starts.
enum class DataFolder {
    // A player who has been through the consent screen and switched ads off:
    // unless the store already carries the consent migration's mark
    // ("appVer"), the helper adds it with the house provider's consent record
    // ("UserConsent" 1) and the stored ads switch ("mEnable_AdC" 2) before
    // the start. So the consent screen does not open and no ad card covers
    // the screens, as every test of the menus and the match expects.
    ReturningPlayerAdsOff,
    // The folder as the test left it: a fresh install when it is empty (the
    // consent screen opens); the ads and consent tests use this.
    AsIs,
};

class DriverProcess {
public:
    // `args` follow the program name, e.g. {"--headless", "--seed", "1"}.
    // A fresh temporary data folder is added unless args name one, and a
    // --services address where nothing listens unless args name one.
    explicit DriverProcess(std::vector<std::string> args, std::string program = "",
                           DataFolder folder = DataFolder::ReturningPlayerAdsOff);
    ~DriverProcess();
    DriverProcess(const DriverProcess&) = delete;
    DriverProcess& operator=(const DriverProcess&) = delete;

    // Sends one command and returns its parsed reply (a null JSON on EOF).
    nlohmann::json send(const std::string& command);
    // send() and expect ok; fails the current test otherwise.
    nlohmann::json ok(const std::string& command);
    nlohmann::json state() { return ok("state")["state"]; }
    // Waits for what travels between processes (the relay, another game):
    // the driver's `until` in slices of the game's clock, until `condition`
    // holds or `seconds` have passed on the game's clock and on the wall
    // clock alike. A headless game's clock runs far ahead of real time on an
    // idle machine and the network does not, least of all on a busy one.
    bool untilNetwork(const std::string& condition, double seconds);
    // Closes standard input and waits; returns the exit status (or -1).
    int finish();
    // Ends the program at once with SIGKILL, as a crash or a dead battery
    // would (nothing of it runs any more), and reaps it.
    void kill();
    // Stops the program (SIGSTOP) or lets it go on (SIGCONT): a device that
    // gets no CPU for a while, as a loaded phone would.
    void freeze();
    void thaw();
    const std::string& dataDir() const { return dataDir_; }
    // Lines the program wrote to standard output that were not replies.
    const std::vector<std::string>& strayOutput() const { return stray_; }

    static std::string ludoPath();

private:
    std::string readLine();
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1;
    std::string buffer_;
    std::string dataDir_;
    bool ownDataDir_ = false;
    std::vector<std::string> stray_;
};

// A loopback port on which nothing listens (found once per test process).
int closedLoopbackPort();
// Writes the returning player's keys (see DataFolder) into the store of
// `dataDir` unless it already has "appVer"; false when the store cannot be
// written.
bool seedReturningPlayer(const std::string& dataDir);

// A fresh empty folder under /tmp.
std::string makeTempDir(const std::string& prefix = "ludo-test");

}  // namespace ludotest

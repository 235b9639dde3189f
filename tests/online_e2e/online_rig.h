#pragma once
// Two to four game processes on one relay server, driven through the
// automation driver the way people would play: Play, Play online (or with
// friends, by code), roll the die, touch chips, leave through the pause
// menu.
//
// The channel's timers run on each game's simulated clock, so the rig steps
// the processes one after another in small batches (step()); only a rolling
// die is awaited on the throwing device alone (driver "until"). Every wait
// is bounded in simulated seconds.
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/support/driver_process.h"

namespace ludotest {

class OnlineRig {
public:
    // `count` games start headless with --lang keys (texts are their keys)
    // and quick roll on; `seed` seeds the games (seed, seed + 1, ...) and the
    // rig's choices of faces and chips.
    OnlineRig(const std::string& relayAddress, unsigned seed, int count = 2);
    int count() const { return static_cast<int>(devices_.size()); }
    // The device has not been dropped (quit() / kill()).
    bool alive(int i) const { return devices_[i] != nullptr; }

    // Direct access to one game (whatever is done through it may change the match).
    DriverProcess& device(int i) {
        settled_ = false;
        return *devices_[i];
    }

    // Runs `frames` frames on each device, one after the other.
    void step(int frames = 5);
    // Steps every device until pred holds or `seconds` of simulated time
    // pass; pred takes the states of all devices (a vector, null for a
    // dropped device) or, with two devices, the two states. The last states
    // are left in last(i).
    template <class Pred>
    bool stepUntil(Pred pred, double seconds);
    const nlohmann::json& last(int i) const { return last_[i]; }
    // Device i's state when it was first seen showing its result message
    // (null before): a decided match ends by itself soon after, on the
    // game's clock, which runs far ahead of the rig's waits.
    const nlohmann::json& atTheEnd(int i) const { return atTheEnd_[i]; }
    // Device i's state when it was first seen with the match decided
    // (`gameOver`; null before): in a room of three or four that comes after
    // the first finisher's message, and the device leaves by itself soon
    // after, which clears its ranking.
    const nlohmann::json& whenDecided(int i) const { return decided_[i]; }

    // Main menu -> PLAY -> PLAYONLINE on device `first`, which waits alone in
    // a new room (the room's master), then the same on the other device,
    // which joins it; waits until both play the match (state 101) and agree
    // whose turn it is, checking frame by frame that never both may throw.
    ::testing::AssertionResult startMatch(int first);
    // A friend room of `size` (2, 3 or 4): device `first` chooses the size
    // and gets the code; every other device (all of them: size devices in
    // the rig) types it and joins, one after another; waits until all play
    // the match and agree whose turn it is, never two of them in turn.
    ::testing::AssertionResult startFriendMatch(int first, int size);

    // Steps every device until they show the same match: the same board and
    // colour in turn, and one device in turn (or the colour in turn played by
    // the computer, or the match over on all).
    ::testing::AssertionResult settle(double seconds = 90);
    // Which device may throw now (-1: none yet, the hand-over is under way,
    // or the computer plays the colour in turn).
    int deviceInTurn();
    // One throw by the device in turn (a rigged face; with movable chips, a
    // chosen chip is touched twice), then settle(): after every move both
    // devices show the same board.
    ::testing::AssertionResult playTurn();
    // One throw (and move) by device d, without waiting for the other
    // device; `face` 1..6 rigs the die, 0 lets the rig choose. A press that
    // finds the die's button gone (the device's state changed under it) is
    // tried again while the device may still throw; when it may not any
    // more, the result is a failure and pressRefused() is true.
    ::testing::AssertionResult throwOnce(int d, int face = 0);
    bool pressRefused() const { return pressRefused_; }
    // Steps until a device may throw and returns it; -1 after `seconds`.
    int waitForThrower(double seconds = 30);
    // Turns until the match is over; moves counts the moves made.
    ::testing::AssertionResult playToTheEnd(int maxTurns = 2000);
    int moves() const { return moves_; }

    // Every live device's board and seats are the same now.
    ::testing::AssertionResult agree();

    // Pause button -> MAIN_MENU on device i.
    ::testing::AssertionResult leaveThroughMenu(int i);
    // Steps until device i is back in the main menu (match ended, no play
    // mode), closes what is shown over it (a popup, the dialogue box) and
    // waits for its PLAY button.
    ::testing::AssertionResult backInMainMenu(int i, double seconds = 30);

    // Drops device i as if its application quit (driver "quit").
    void quit(int i);
    // Kills device i with SIGKILL: it vanishes without a word.
    void kill(int i);

private:
    nlohmann::json pollState(int i);
    void pollAll();
    void dismissResults();
    std::string briefAll() const;
    ::testing::AssertionResult waitForStart(int first);
    std::vector<std::unique_ptr<DriverProcess>> devices_;
    std::vector<nlohmann::json> last_;
    std::vector<nlohmann::json> atTheEnd_;
    std::vector<nlohmann::json> decided_;
    std::mt19937 rng_;
    int moves_ = 0;
    bool pressRefused_ = false;
    std::vector<int> leftRig_;  // a face rigged for a throw whose press was refused, still queued
    bool settled_ = false;      // last_ shows the devices settled, nothing done since
};

// The visible, enabled button with this text or style, or null.
const nlohmann::json* findButton(const nlohmann::json& state, const std::string& label);

// What the devices wait for travels through the relay in real time, while
// their clocks run far ahead of it: the bound holds on the game's clock and,
// up to kRealFloorSeconds, on the wall clock too.
template <class Pred>
bool OnlineRig::stepUntil(Pred pred, double seconds) {
    constexpr double kRealFloorSeconds = 20;
    const double frameSeconds = 5.0 / 60.0;
    const double realFloor = seconds < kRealFloorSeconds ? seconds : kRealFloorSeconds;
    auto start = std::chrono::steady_clock::now();
    for (double t = 0;; t += frameSeconds) {
        pollAll();
        bool met = false;
        if constexpr (std::is_invocable_v<Pred, const std::vector<nlohmann::json>&>) met = pred(last_);
        else met = pred(last_[0], last_[1]);
        if (met) return true;
        if (t > seconds && std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= realFloor)
            return false;
        step();
    }
}

}  // namespace ludotest

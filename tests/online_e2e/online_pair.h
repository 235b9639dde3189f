#pragma once
// Two game processes on one relay server, driven through the automation
// driver the way two people would play: Play, Play online, roll the die,
// touch chips, leave through the pause menu.
//
// The channel's timers run on each game's simulated clock, so the rig steps
// the two processes alternately in small batches (step()); only a rolling
// die is awaited on the throwing device alone (driver "until"). Every wait
// is bounded in simulated seconds.
#include <chrono>
#include <memory>
#include <random>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/support/driver_process.h"

namespace ludotest {

class OnlinePair {
public:
    // Both games start headless with --lang keys (texts are their keys) and
    // quick roll on; `seed` seeds the games (seed and seed + 1) and the rig's
    // choices of faces and chips.
    OnlinePair(const std::string& relayAddress, unsigned seed);

    // Direct access to one game (whatever is done through it may change the match).
    DriverProcess& device(int i) {
        settled_ = false;
        return *devices_[i];
    }

    // Runs `frames` frames on each device, one after the other.
    void step(int frames = 5);
    // Steps both until pred(state0, state1) holds or `seconds` of simulated
    // time pass; the last states are left in last(0) / last(1).
    template <class Pred>
    bool stepUntil(Pred pred, double seconds);
    const nlohmann::json& last(int i) const { return last_[i]; }
    // Device i's state when it was first seen showing its result message
    // (null before): a decided match ends by itself soon after, on the
    // game's clock, which runs far ahead of the rig's waits.
    const nlohmann::json& atTheEnd(int i) const { return atTheEnd_[i]; }

    // Main menu -> PLAY -> PLAYONLINE on device `first`, which waits alone in
    // a new room (the room's master), then the same on the other device,
    // which joins it; waits until both play the match (state 101) and agree
    // whose turn it is, checking frame by frame that never both may throw.
    ::testing::AssertionResult startMatch(int first);

    // Steps both until they show the same match: the same board and colour
    // in turn, and one device in turn (or the match over on both).
    ::testing::AssertionResult settle(double seconds = 90);
    // Which device may throw now (-1: none yet, the hand-over is under way).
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

    // Both boards and seats are the same now.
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
    std::unique_ptr<DriverProcess> devices_[2];
    nlohmann::json last_[2];
    nlohmann::json atTheEnd_[2];
    std::mt19937 rng_;
    int moves_ = 0;
    bool pressRefused_ = false;
    int leftRig_[2] = {0, 0};  // a face rigged for a throw whose press was refused, still queued
    bool settled_ = false;  // last_ shows both devices settled, nothing done since
};

// The visible, enabled button with this text or style, or null.
const nlohmann::json* findButton(const nlohmann::json& state, const std::string& label);

// What the devices wait for travels through the relay in real time, while
// their clocks run far ahead of it: the bound holds on the game's clock and,
// up to kRealFloorSeconds, on the wall clock too.
template <class Pred>
bool OnlinePair::stepUntil(Pred pred, double seconds) {
    constexpr double kRealFloorSeconds = 20;
    const double frameSeconds = 5.0 / 60.0;
    const double realFloor = seconds < kRealFloorSeconds ? seconds : kRealFloorSeconds;
    auto start = std::chrono::steady_clock::now();
    for (double t = 0;; t += frameSeconds) {
        for (int i = 0; i < 2; ++i) last_[i] = pollState(i);
        if (pred(last_[0], last_[1])) return true;
        if (t > seconds && std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= realFloor)
            return false;
        step();
    }
}

}  // namespace ludotest

#include "tests/online_e2e/online_pair.h"

namespace ludotest {
namespace {

using nlohmann::json;
// Indexed by the playerTurn value. With a chip number counted from 1 it forms the name to touch:
// colour 3 and chip 0 give "Green1".
const char* const kColourWords[4] = {"Red", "Blue", "Yellow", "Green"};

// is_object() has to come first: a device that has quit polls as null, and looking up a key in a
// const null throws.
bool inMatch(const json& s) { return s.is_object() && s["gameStatus"] == 101 && s["room"]["gameStarted"] == true; }
// The device's player may throw: by touching the die, and through the button.
bool inTurn(const json& s) {
    return s.is_object() && s["gameStatus"] == 101 && s["channel"]["myTurn"] == true && s["gameOver"] == false;
}
// Narrower than inTurn(): the ROLLDICE button must also be there and enabled.
bool mayThrow(const json& s) { return inTurn(s) && findButton(s, "ROLLDICE") != nullptr; }

// The two devices show the same match: the same board and the same colour in
// turn, and exactly one of them may throw (or the match is over on both). A
// your-turn reminder may cover the throwing device's button meanwhile.
bool settled(const json& a, const json& b) {
    if (!a.is_object() || !b.is_object()) return false;
    if (a["brikkePos"] != b["brikkePos"] || a["playerTurn"] != b["playerTurn"]) return false;
    if (a["gameOver"] == true && b["gameOver"] == true) return a["GCPlayerStatus"] == b["GCPlayerStatus"];
    auto mayThrowSoon = [](const json& s) { return mayThrow(s) || (inTurn(s) && s["popup"]["open"] == true); };
    return a["gameStatus"] == 101 && b["gameStatus"] == 101 && mayThrowSoon(a) != mayThrowSoon(b) &&
           !(inTurn(a) && inTurn(b));
}

std::string brief(const json& s) {
    if (!s.is_object()) return "(gone)";
    return "state " + s["gameStatus"].dump() + " turn " + s["playerTurn"].dump() + " board " + s["brikkePos"].dump() +
           " channel " + s["channel"].dump() + " room " + s["room"].dump() + " popup " + s["popup"].dump();
}

}  // namespace

// The result points into the state passed in, so that state must outlive it; with a temporary, use
// it only as a yes or no. The first matching button wins.
const json* findButton(const json& state, const std::string& label) {
    if (!state.is_object() || !state.contains("buttons")) return nullptr;
    for (const json& b : state["buttons"])
        if (b.value("enabled", false) && (b["text"] == label || b["style"] == label)) return &b;
    return nullptr;
}

OnlinePair::OnlinePair(const std::string& relayAddress, unsigned seed) : rng_(seed) {
    for (int i = 0; i < 2; ++i) {
        devices_[i] = std::make_unique<DriverProcess>(std::vector<std::string>{
            "--headless", "--lang", "keys", "--seed", std::to_string(seed + i), "--relay", relayAddress});
        devices_[i]->ok("frames 10");
        devices_[i]->ok("set onOffSwitch2 true");  // quick roll: the die spins in place
    }
}

json OnlinePair::pollState(int i) {
    if (!devices_[i]) return nullptr;
    json r = devices_[i]->send("state");
    json s = r.is_object() ? r["state"] : json();
    // The first sight of the device's end of the match: its result message.
    bool showsResult = s.is_object() && s["gameOver"] == true && s["popup"]["open"] == true &&
                       s["popup"]["text"].get<std::string>().find("WINS") != std::string::npos;
    if (showsResult && atTheEnd_[i].is_null()) atTheEnd_[i] = s;
    return s;
}

void OnlinePair::step(int frames) {
    settled_ = false;
    // A device that has quit is skipped, so the remaining one can go on alone.
    for (auto& d : devices_)
        if (d) d->ok("frames " + std::to_string(frames));
}

void OnlinePair::kill(int i) {
    settled_ = false;
    if (!devices_[i]) return;
    devices_[i]->kill();
    devices_[i].reset();
}

void OnlinePair::quit(int i) {
    settled_ = false;
    if (!devices_[i]) return;
    devices_[i]->ok("quit");
    devices_[i]->finish();
    // The empty pointer marks the device as gone for pollState() and step(), and makes a second
    // quit() do nothing.
    devices_[i].reset();
}

::testing::AssertionResult OnlinePair::startMatch(int first) {
    atTheEnd_[0] = atTheEnd_[1] = nullptr;
    for (int i : {first, 1 - first}) {
        DriverProcess& d = device(i);
        if (!d.send("press PLAY").value("ok", false)) return ::testing::AssertionFailure() << "no PLAY on device " << i;
        d.ok("frames 5");
        if (!d.send("press PLAYONLINE").value("ok", false))
            return ::testing::AssertionFailure() << "no PLAYONLINE on device " << i;
        if (i != first) break;
        // The first waits in its room before the second looks for one, so
        // that the second joins it rather than opening a room of its own.
        bool waiting = stepUntil([i](const json& a, const json& b) {
            const json& s = i == 0 ? a : b;
            return s["gameStatus"] == 8 && s["room"]["players"] >= 1;
        }, 10);
        if (!waiting) return ::testing::AssertionFailure() << "device " << i << " did not get a room: " << brief(last_[i]);
    }
    // Frame by frame: at no moment may both devices throw.
    bool started = false, bothInTurn = false;
    for (int frame = 0; frame < 20 * 60 && !started && !bothInTurn; ++frame) {
        step(1);
        for (int i = 0; i < 2; ++i) last_[i] = pollState(i);
        bothInTurn = inTurn(last_[0]) && inTurn(last_[1]);
        started = inMatch(last_[0]) && inMatch(last_[1]) && settled(last_[0], last_[1]);
    }
    if (bothInTurn)
        return ::testing::AssertionFailure() << "both devices may throw:\n 0: " << brief(last_[0]) << "\n 1: "
                                             << brief(last_[1]);
    if (!started)
        return ::testing::AssertionFailure() << "the match did not start:\n 0: " << brief(last_[0]) << "\n 1: "
                                             << brief(last_[1]);
    if (last_[first]["room"]["isMaster"] != true || last_[1 - first]["room"]["isMaster"] != false)
        return ::testing::AssertionFailure() << "device " << first << " made the room and should be its master";
    return ::testing::AssertionSuccess();
}

int OnlinePair::deviceInTurn() {
    int who = -1;
    for (int i = 0; i < 2; ++i)
        if (mayThrow(last_[i]) || (inTurn(last_[i]) && last_[i]["popup"]["open"] == true)) who = who < 0 ? i : 2;
    return who == 2 ? -1 : who;
}

::testing::AssertionResult OnlinePair::agree() {
    // Polls without stepping, and needs both devices running. It also compares ids, names and
    // gameOver, which settled() does not all check.
    for (int i = 0; i < 2; ++i) last_[i] = pollState(i);
    const json &a = last_[0], &b = last_[1];
    for (const char* key : {"brikkePos", "playerTurn", "GCPlayerStatus", "GCPlayerIds", "GCPlayerAlias", "gameOver"})
        if (a[key] != b[key])
            return ::testing::AssertionFailure() << key << " differs: " << a[key].dump() << " vs " << b[key].dump();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult OnlinePair::settle(double seconds) {
    // Settled on two polls in a row: a turn-over still in an outbox would
    // otherwise look like a device in turn.
    int stable = 0;
    bool ready = stepUntil([&](const json& a, const json& b) {
        // One poll that disagrees starts the count again: yes, no, yes, yes is accepted at the
        // fourth poll.
        stable = settled(a, b) ? stable + 1 : 0;
        return stable >= 2;
    }, seconds);
    // Must follow stepUntil(), whose steps clear the flag.
    settled_ = ready;
    if (!ready)
        return ::testing::AssertionFailure() << "the devices do not agree:\n 0: " << brief(last_[0]) << "\n 1: "
                                             << brief(last_[1]);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult OnlinePair::playTurn() {
    if (!settled_) {
        ::testing::AssertionResult ready = settle();
        if (!ready) return ready;
    }
    if (last_[0]["gameOver"] == true) return ::testing::AssertionSuccess();
    int d = deviceInTurn();
    if (d < 0) return ::testing::AssertionFailure() << "no device may throw";
    ::testing::AssertionResult thrown = throwOnce(d);
    if (!thrown) return thrown;
    // The other device has applied the move (or the throw without one).
    return settle();
}

int OnlinePair::waitForThrower(double seconds) {
    settled_ = false;
    int who = -1;
    stepUntil([&](const json&, const json&) {
        who = deviceInTurn();
        return who >= 0;
    }, seconds);
    return who;
}

::testing::AssertionResult OnlinePair::throwOnce(int d, int rigged) {
    DriverProcess& dev = device(d);
    // A your-turn reminder: closed (a press while it still moves is refused,
    // not ok), then its short animation runs out.
    auto closeReminder = [&dev] {
        dev.send("press Ok");
        for (int tries = 0; tries < 60 && !mayThrow(dev.state()); ++tries) dev.ok("frames 2");
    };
    if (last_[d]["popup"]["open"] == true) closeReminder();

    static const int faces[] = {1, 2, 3, 4, 5, 6, 6, 6};
    int face = faces[rng_() % 8];
    if (rigged > 0) face = rigged;
    if (leftRig_[d] > 0) {
        // The die keeps the face queued for the refused press: this throw gets it.
        if (rigged > 0 && rigged != leftRig_[d])
            return ::testing::AssertionFailure() << "face " << leftRig_[d] << " is still rigged from a refused press";
        face = leftRig_[d];
        leftRig_[d] = 0;
    } else {
        dev.ok("die " + std::to_string(face));
    }
    // Either way of throwing: the button or a touch on the die.
    pressRefused_ = false;
    if (rng_() % 4 == 0) {
        dev.ok("touch d6-0");
    } else {
        // The press takes two frames; a message that arrives meanwhile (a
        // turn handed over, a board put right) may take the button away.
        bool pressed = false;
        for (int tries = 0; tries < 3 && !pressed; ++tries) {
            pressed = dev.send("press ROLLDICE").value("ok", false);
            if (pressed) break;
            json now = dev.state();
            // The reminder came up just then (the network kept the turn
            // waiting long enough): it covers the button, not the turn.
            if (inTurn(now) && now["popup"]["open"] == true) {
                closeReminder();
                continue;
            }
            if (!mayThrow(now)) {
                pressRefused_ = true;
                leftRig_[d] = face;
                settled_ = false;
                return ::testing::AssertionFailure() << "the die's button went away under the press: "
                                                     << brief(dev.state());
            }
        }
        if (!pressed) return ::testing::AssertionFailure() << "the die's button takes no press: " << brief(dev.state());
    }
    settled_ = false;
    json rolling = dev.state();
    if (rolling["gameStatus"] != 99) return ::testing::AssertionFailure() << "the die is not rolling: " << brief(rolling);
    // The other device waits meanwhile: what reaches it is read afterwards.
    bool thrown = dev.ok("until gameStatus != 99 10").value("met", false);
    json s = dev.state();
    if (!thrown) return ::testing::AssertionFailure() << "the throw did not end: " << brief(s);
    if (s["lastDice"] != face)
        return ::testing::AssertionFailure() << "rigged " << face << " but read " << s["lastDice"] << ": " << brief(s);
    if (s["gameStatus"] == 95) {
        int colour = s["playerTurn"];
        std::vector<int> movable;
        for (int k = 0; k < 4; ++k)
            if (s["canMove"][k] != 100) movable.push_back(k);
        if (movable.empty()) return ::testing::AssertionFailure() << "state 95 without a movable chip: " << brief(s);
        std::string chip = kColourWords[colour] + std::to_string(movable[rng_() % movable.size()] + 1);
        dev.ok("touch " + chip);
        json after = dev.state();
        if (after["gameStatus"] != 96)
            return ::testing::AssertionFailure() << "first touch on " << chip << " did not choose it: " << brief(after);
        dev.ok("touch " + chip);
        after = dev.state();
        if (after["gameStatus"] != 101)
            return ::testing::AssertionFailure() << "second touch on " << chip << " did not move it: " << brief(after);
        ++moves_;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult OnlinePair::playToTheEnd(int maxTurns) {
    for (int turn = 0; turn < maxTurns; ++turn) {
        ::testing::AssertionResult r = playTurn();
        if (!r) return r << " (turn " << turn << ", " << moves_ << " moves)";
        // Both devices must report the end; agree() then polls again and compares the seats and
        // names as well.
        if (last_[0]["gameOver"] == true && last_[1]["gameOver"] == true) return agree();
    }
    return ::testing::AssertionFailure() << "no winner after " << maxTurns << " turns";
}

::testing::AssertionResult OnlinePair::leaveThroughMenu(int i) {
    settled_ = false;
    DriverProcess& d = device(i);
    json s = d.state();
    // A popup (the winner's, a reminder) closes with a short animation.
    for (int tries = 0; tries < 10 && (s["popup"]["open"] == true || s["masterGUITrigger"] == true); ++tries) {
        if (findButton(s, "Ok")) d.send("press Ok");  // refused while it moves: tried again
        d.ok("frames 10");
        s = d.state();
    }
    // The pause button is the one drawn with the pause picture.
    std::string pause;
    for (const json& b : s["buttons"])
        if (b.value("image", std::string()).find("PauseButton") != std::string::npos) pause = b["style"];
    if (pause.empty()) return ::testing::AssertionFailure() << "no pause button: " << s["buttons"].dump();
    d.ok("press " + pause);
    d.ok("frames 2");
    json r = d.send("press MAIN_MENU");
    if (!r.value("ok", false)) return ::testing::AssertionFailure() << "no MAIN_MENU: " << r.dump();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult OnlinePair::backInMainMenu(int i, double seconds) {
    bool ended = stepUntil([i](const json& a, const json& b) {
        const json& s = i == 0 ? a : b;
        return s["gameStatus"] == 1 && s["playMode"] == 0 && s["gameIsPlaying"] == false;
    }, seconds);
    if (!ended) return ::testing::AssertionFailure() << "device " << i << " is still in the match: " << brief(last_[i]);
    DriverProcess& d = device(i);
    // A popup and a dialogue box close with a short animation.
    for (int tries = 0; tries < 20; ++tries) {
        json s = d.state();
        if (findButton(s, "PLAY")) return ::testing::AssertionSuccess();
        if (findButton(s, "Ok")) d.send("press Ok");  // refused while it moves: tried again
        else if (findButton(s, "xButton")) d.ok("press xButton");
        else if (s.contains("rating") && s["rating"]["open"] == true) d.ok("key Escape");  // the rating prompt
        d.ok("frames 10");
    }
    return ::testing::AssertionFailure() << "no main menu on device " << i << ": " << d.state()["buttons"].dump();
}

}  // namespace ludotest

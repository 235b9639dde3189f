#include "tests/online_e2e/online_rig.h"

namespace ludotest {
namespace {

using nlohmann::json;
const char* const kColourWords[4] = {"Red", "Blue", "Yellow", "Green"};

bool inMatch(const json& s) { return s.is_object() && s["gameStatus"] == 101 && s["room"]["gameStarted"] == true; }
// The device's player may throw: by touching the die, and through the button.
// (A colour that has finished is in turn only until the master passes it on.)
bool inTurn(const json& s) {
    return s.is_object() && s["gameStatus"] == 101 && s["channel"]["myTurn"] == true && s["gameOver"] == false &&
           s["GCPlayerStatus"][s["playerTurn"].get<int>()] == 1;
}
bool mayThrow(const json& s) { return inTurn(s) && findButton(s, "ROLLDICE") != nullptr; }

// A your-turn reminder may cover the throwing device's button.
bool mayThrowSoon(const json& s) { return mayThrow(s) || (inTurn(s) && s["popup"]["open"] == true); }
// The colour in turn is a leaver's, played by the computer on the master.
bool computersTurn(const json& s) {
    return s.is_object() && s["room"]["seats"][s["playerTurn"].get<int>()] == "computer";
}

// The live devices show the same match: the same board and the same colour
// in turn, and exactly one of them may throw (none when the computer plays
// the colour in turn), or the match is over on all.
bool settled(const std::vector<json>& all) {
    const json* first = nullptr;
    int live = 0, throwers = 0, inTurnCount = 0;
    bool allOver = true, all101 = true;
    for (const json& s : all) {
        if (s.is_null()) continue;
        if (!s.is_object()) return false;
        ++live;
        if (!first) first = &s;
        if (s["brikkePos"] != (*first)["brikkePos"] || s["playerTurn"] != (*first)["playerTurn"]) return false;
        allOver = allOver && s["gameOver"] == true;
        all101 = all101 && s["gameStatus"] == 101;
        throwers += mayThrowSoon(s);
        inTurnCount += inTurn(s);
    }
    if (live == 0) return false;
    if (allOver) {
        for (const json& s : all)
            if (s.is_object() && s["GCPlayerStatus"] != (*first)["GCPlayerStatus"]) return false;
        return true;
    }
    if (!all101 || inTurnCount > 1) return false;
    if (throwers == 0) {
        // Nobody may throw: only right while the computer plays the colour
        // in turn, as the master's device says.
        for (const json& s : all)
            if (s.is_object() && s["room"]["isMaster"] == true) return computersTurn(s);
        return false;
    }
    return throwers == 1;
}

std::string brief(const json& s) {
    if (!s.is_object()) return "(gone)";
    return "state " + s["gameStatus"].dump() + " turn " + s["playerTurn"].dump() + " over " + s["gameOver"].dump() +
           " completed " + s["playersCompleted"].dump() + " status " + s["GCPlayerStatus"].dump() + " board " +
           s["brikkePos"].dump() + " channel " + s["channel"].dump() + " room " + s["room"].dump() + " popup " +
           s["popup"].dump();
}

}  // namespace

const json* findButton(const json& state, const std::string& label) {
    if (!state.is_object() || !state.contains("buttons")) return nullptr;
    for (const json& b : state["buttons"])
        if (b.value("enabled", false) && (b["text"] == label || b["style"] == label)) return &b;
    return nullptr;
}

OnlineRig::OnlineRig(const std::string& relayAddress, unsigned seed, int count)
    : devices_(static_cast<size_t>(count)),
      last_(static_cast<size_t>(count)),
      atTheEnd_(static_cast<size_t>(count)),
      decided_(static_cast<size_t>(count)),
      rng_(seed),
      leftRig_(static_cast<size_t>(count), 0) {
    for (int i = 0; i < count; ++i) {
        devices_[i] = std::make_unique<DriverProcess>(
            std::vector<std::string>{"--headless", "--lang", "keys", "--seed",
                                     std::to_string(seed + static_cast<unsigned>(i)), "--relay", relayAddress});
        devices_[i]->ok("frames 10");
        devices_[i]->ok("set onOffSwitch2 true");  // quick roll: the die spins in place
    }
}

json OnlineRig::pollState(int i) {
    if (!devices_[i]) return nullptr;
    json r = devices_[i]->send("state");
    json s = r.is_object() ? r["state"] : json();
    // The first sight of the device's end of the match: its result message.
    bool showsResult = s.is_object() && s["gameOver"] == true && s["popup"]["open"] == true &&
                       s["popup"]["text"].get<std::string>().find("WINS") != std::string::npos;
    if (showsResult && atTheEnd_[i].is_null()) atTheEnd_[i] = s;
    if (s.is_object() && s["gameOver"] == true && s["playMode"] != 0 && decided_[i].is_null()) decided_[i] = s;
    return s;
}

void OnlineRig::dismissResults() {
    // A finisher's message (a match of three or four goes on after it) is
    // read and closed, as a player would: a move that reaches the device
    // meanwhile waits under it. The your-turn reminder is the thrower's, and
    // the result of a match that is over stays up to be read.
    for (int i = 0; i < count(); ++i) {
        const json& s = last_[i];
        if (!s.is_object() || s["popup"]["open"] != true || s["popup"]["text"] == "YOURTURN" || s["gameOver"] == true)
            continue;
        // A press while it still slides in is refused (tried again); one that
        // is taken gets the frames of its closing, which a second press would
        // start anew.
        if (findButton(s, "Ok") && devices_[i]->send("press Ok").value("ok", false)) devices_[i]->ok("frames 40");
    }
}

void OnlineRig::pollAll() {
    for (int i = 0; i < count(); ++i) last_[i] = pollState(i);
}

std::string OnlineRig::briefAll() const {
    std::string s;
    for (int i = 0; i < count(); ++i) s += "\n " + std::to_string(i) + ": " + brief(last_[i]);
    return s;
}

void OnlineRig::step(int frames) {
    settled_ = false;
    for (auto& d : devices_)
        if (d) d->ok("frames " + std::to_string(frames));
}

void OnlineRig::kill(int i) {
    settled_ = false;
    if (!devices_[i]) return;
    devices_[i]->kill();
    devices_[i].reset();
}

void OnlineRig::quit(int i) {
    settled_ = false;
    if (!devices_[i]) return;
    devices_[i]->ok("quit");
    devices_[i]->finish();
    devices_[i].reset();
}

::testing::AssertionResult OnlineRig::startMatch(int first) {
    for (json& s : atTheEnd_) s = nullptr;
    for (json& s : decided_) s = nullptr;
    for (int k = 0; k < count(); ++k) {
        int i = (first + k) % count();
        DriverProcess& d = device(i);
        if (!d.send("press PLAY").value("ok", false)) return ::testing::AssertionFailure() << "no PLAY on device " << i;
        d.ok("frames 5");
        if (!d.send("press PLAYONLINE").value("ok", false))
            return ::testing::AssertionFailure() << "no PLAYONLINE on device " << i;
        if (i != first) continue;
        // The first waits in its room before the others look for one, so
        // that they join it rather than opening rooms of their own.
        bool waiting = stepUntil(
            [i](const std::vector<json>& s) { return s[i]["gameStatus"] == 8 && s[i]["room"]["players"] >= 1; }, 10);
        if (!waiting)
            return ::testing::AssertionFailure() << "device " << i << " did not get a room: " << brief(last_[i]);
    }
    return waitForStart(first);
}

::testing::AssertionResult OnlineRig::startFriendMatch(int first, int size) {
    for (json& s : atTheEnd_) s = nullptr;
    for (json& s : decided_) s = nullptr;
    std::string code;
    for (int k = 0; k < count(); ++k) {
        int i = (first + k) % count();
        DriverProcess& d = device(i);
        if (!d.send("press PLAY").value("ok", false)) return ::testing::AssertionFailure() << "no PLAY on device " << i;
        d.ok("frames 5");
        if (!d.send("press PLAYFRIEND").value("ok", false))
            return ::testing::AssertionFailure() << "no PLAYFRIEND on device " << i;
        d.ok("frames 2");
        // A joiner's own room (its size does not matter) is left for the friend's.
        std::string sizeButton = "FRIEND_SIZE_" + std::to_string(i == first ? size : 2);
        if (!d.send("press " + sizeButton).value("ok", false))
            return ::testing::AssertionFailure()
                   << "no " << sizeButton << " on device " << i << ": " << brief(d.state());
        bool waiting = stepUntil(
            [i](const std::vector<json>& s) {
                return s[i]["gameStatus"] == 8 && s[i]["room"]["players"] >= 1 && s[i]["room"]["friendCode"] != "";
            },
            10);
        if (!waiting)
            return ::testing::AssertionFailure() << "device " << i << " did not get a room: " << brief(last_[i]);
        if (i == first) {
            code = last_[i]["room"]["friendCode"];
            if (last_[i]["room"]["maxPlayers"] != size)
                return ::testing::AssertionFailure() << "the room's size is not " << size << ": " << brief(last_[i]);
            continue;
        }
        d.ok("set room.codeTyped \"" + code + "\"");
        d.ok("frames 2");
        if (!d.send("press FRIEND_JOIN").value("ok", false))
            return ::testing::AssertionFailure() << "no FRIEND_JOIN on device " << i;
        // In the friend's room with the others who joined so far (the last
        // one to join starts the match).
        int before = last_[first]["room"]["players"].get<int>();
        bool joined = stepUntil(
            [i, first, before](const std::vector<json>& s) {
                return s[first]["room"]["players"].get<int>() == before + 1 &&
                       s[i]["room"]["maxPlayers"] == s[first]["room"]["maxPlayers"];
            },
            20);
        if (!joined)
            return ::testing::AssertionFailure() << "device " << i << " did not join by code " << code << briefAll();
    }
    return waitForStart(first);
}

::testing::AssertionResult OnlineRig::waitForStart(int first) {
    // Frame by frame: at no moment may two devices throw.
    bool started = false, twoInTurn = false;
    for (int frame = 0; frame < 20 * 60 && !started && !twoInTurn; ++frame) {
        step(1);
        pollAll();
        int inTurnCount = 0;
        started = true;
        for (const json& s : last_) {
            inTurnCount += inTurn(s);
            started = started && inMatch(s);
        }
        twoInTurn = inTurnCount > 1;
        started = started && settled(last_);
    }
    if (twoInTurn) return ::testing::AssertionFailure() << "two devices may throw:" << briefAll();
    if (!started) return ::testing::AssertionFailure() << "the match did not start:" << briefAll();
    for (int i = 0; i < count(); ++i)
        if (last_[i]["room"]["isMaster"] != (i == first))
            return ::testing::AssertionFailure() << "device " << first << " made the room and should be its master";
    return ::testing::AssertionSuccess();
}

int OnlineRig::deviceInTurn() {
    int who = -1;
    for (int i = 0; i < count(); ++i)
        if (mayThrowSoon(last_[i])) who = who < 0 ? i : count();
    return who == count() ? -1 : who;
}

::testing::AssertionResult OnlineRig::agree() {
    pollAll();
    const json* a = nullptr;
    for (const json& b : last_) {
        if (b.is_null()) continue;
        if (!a) {
            a = &b;
            continue;
        }
        for (const char* key :
             {"brikkePos", "playerTurn", "GCPlayerStatus", "GCPlayerIds", "GCPlayerAlias", "gameOver"})
            if ((*a)[key] != b[key])
                return ::testing::AssertionFailure()
                       << key << " differs: " << (*a)[key].dump() << " vs " << b[key].dump();
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult OnlineRig::settle(double seconds) {
    // Settled on two polls in a row: a turn-over still in an outbox would
    // otherwise look like a device in turn.
    int stable = 0;
    bool ready = stepUntil(
        [&](const std::vector<json>& all) {
            stable = settled(all) ? stable + 1 : 0;
            if (stable == 0) dismissResults();
            return stable >= 2;
        },
        seconds);
    settled_ = ready;
    if (!ready) {
        std::string buttons;
        for (const json& s : last_)
            if (s.is_object())
                buttons += "\n buttons " + s["buttons"].dump().substr(0, 300) + " masterGUITrigger " +
                           s["masterGUITrigger"].dump();
        return ::testing::AssertionFailure() << "the devices do not agree:" << briefAll() << buttons;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult OnlineRig::playTurn() {
    if (!settled_) {
        ::testing::AssertionResult ready = settle();
        if (!ready) return ready;
    }
    const json* any = nullptr;
    for (const json& s : last_)
        if (s.is_object()) any = &s;
    if (!any) return ::testing::AssertionFailure() << "no device is left";
    if ((*any)["gameOver"] == true) return ::testing::AssertionSuccess();
    int d = deviceInTurn();
    if (d < 0 && computersTurn(*any)) {
        // The master's device plays a leaver's colour: its throw (and move)
        // reaches every board before the turn settles anew.
        json before = *any;
        bool played = stepUntil(
            [&before](const std::vector<json>& all) {
                for (const json& s : all)
                    if (s.is_object() && s["brikkePos"] == before["brikkePos"] &&
                        s["playerTurn"] == before["playerTurn"] && s["gameStatus"] == 101)
                        return false;
                return true;
            },
            30);
        if (!played)
            return ::testing::AssertionFailure() << "the computer does not play the leaver's colour:" << briefAll();
        return settle();
    }
    if (d < 0) return ::testing::AssertionFailure() << "no device may throw";
    ::testing::AssertionResult thrown = throwOnce(d);
    if (!thrown) return thrown;
    // The other devices have applied the move (or the throw without one).
    return settle();
}

int OnlineRig::waitForThrower(double seconds) {
    settled_ = false;
    int who = -1;
    stepUntil(
        [&](const std::vector<json>&) {
            who = deviceInTurn();
            return who >= 0;
        },
        seconds);
    return who;
}

::testing::AssertionResult OnlineRig::throwOnce(int d, int rigged) {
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
                return ::testing::AssertionFailure()
                       << "the die's button went away under the press: " << brief(dev.state());
            }
        }
        if (!pressed) return ::testing::AssertionFailure() << "the die's button takes no press: " << brief(dev.state());
    }
    settled_ = false;
    json rolling = dev.state();
    if (rolling["gameStatus"] != 99)
        return ::testing::AssertionFailure() << "the die is not rolling: " << brief(rolling);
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
        // The master's device may go straight on with a leaver's colour.
        if (after["gameStatus"] != 101 && !computersTurn(after))
            return ::testing::AssertionFailure() << "second touch on " << chip << " did not move it: " << brief(after);
        ++moves_;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult OnlineRig::playToTheEnd(int maxTurns) {
    for (int turn = 0; turn < maxTurns; ++turn) {
        ::testing::AssertionResult r = playTurn();
        if (!r) return r << " (turn " << turn << ", " << moves_ << " moves)";
        bool allOver = true;
        for (const json& s : last_) allOver = allOver && (s.is_null() || s["gameOver"] == true);
        if (allOver) return agree();
    }
    return ::testing::AssertionFailure() << "no winner after " << maxTurns << " turns";
}

::testing::AssertionResult OnlineRig::leaveThroughMenu(int i) {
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

::testing::AssertionResult OnlineRig::backInMainMenu(int i, double seconds) {
    bool ended = stepUntil(
        [i](const std::vector<json>& all) {
            const json& s = all[i];
            return s["gameStatus"] == 1 && s["playMode"] == 0 && s["gameIsPlaying"] == false;
        },
        seconds);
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

#pragma once
// A player at the real `ludo` who has only a keyboard (test language: every
// text is its own key), through the automation driver: headless, or in a
// window on its own virtual X server. Buttons are reached by moving the key
// focus and pressing Enter; the pointer is never used.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/driver_process.h"

namespace keys {

using nlohmann::json;

enum class Where { Headless, Window };

inline const char* whereName(Where w) { return w == Where::Headless ? "Headless" : "Window"; }
inline bool haveXvfb() { return access("/usr/bin/xvfb-run", X_OK) == 0; }

inline std::vector<std::string> programArgs(Where where, std::vector<std::string> extra) {
    std::vector<std::string> a;
    if (where == Where::Window)
        a = {"-a", "-s", "-screen 0 1280x1024x24", ludotest::DriverProcess::ludoPath(), "--driver"};
    else a = {"--headless"};
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
}

inline std::string label(const json& b) {
    return b["text"].get<std::string>().empty() ? b["style"].get<std::string>() : b["text"].get<std::string>();
}

struct KeyPlayer {
    Where where;
    ludotest::DriverProcess p;

    // `extra` follows the mode; the seed and the test language come first.
    KeyPlayer(Where w, std::vector<std::string> extra = {})
        : where(w), p(programArgs(w, withDefaults(std::move(extra))), w == Where::Window ? "/usr/bin/xvfb-run" : "") {}

    static std::vector<std::string> withDefaults(std::vector<std::string> extra) {
        std::vector<std::string> a{"--seed", "11", "--lang", "keys"};
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    }

    // False when the window could not be opened here (the test skips then).
    bool started() { return p.send("frames 3").is_object(); }

    json state() { return p.state(); }
    void key(const std::string& name) { p.ok("key " + name); }
    bool until(const std::string& cond, double seconds = 10) {
        return p.ok("until " + cond + " " + std::to_string(seconds))["met"].get<bool>();
    }

    // The label of the button the key focus is on, "" when none is shown.
    std::string focus() {
        json f = state()["keyFocus"];
        return f.is_null() ? std::string() : label(f);
    }

    // Moves the focus forward until it is on the button `name`; false when a
    // whole round over the screen's buttons does not reach it.
    bool focusOn(const std::string& name) {
        for (int i = 0; i < 16; ++i) {
            if (focus() == name) return true;
            key("Down");
        }
        return false;
    }

    // Focuses the button and presses Enter; fails the test when it is not
    // among the topmost screen's buttons.
    void pressByKeys(const std::string& name) {
        json before = state();
        ASSERT_TRUE(focusOn(name)) << name << " not reachable; buttons: " << before["buttons"].dump();
        key("Return");
        p.ok("frames 2");
    }

    // Main menu -> a match against the computer, chosen with keys only: the
    // players menu's button, the level, then the colour by digit 1..4.
    void startAgainstComputerByKeys(int players, const std::string& level, int colourDigit) {
        pressByKeys("PLAY");
        ASSERT_TRUE(until("gameStatus == 2"));
        pressByKeys("PLAYCOMPUTER");
        pressByKeys("Players" + std::to_string(players));
        pressByKeys(level);
        ASSERT_TRUE(until("gameStatus == 3", 3));
        key(std::to_string(colourDigit));
        ASSERT_TRUE(until("gameStatus == 101", 5));
    }

    // Closes the shell's popup with the keys once it is in place (popups slide in).
    void answerPopupByKeys(const std::string& button) {
        p.ok("wait 0.5");
        pressByKeys(button);
        ASSERT_TRUE(until("popup.open == false", 3));
        p.ok("frames 2");  // the shell gives the keys back in its next GUI pass
    }
};

}  // namespace keys

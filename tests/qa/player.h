#pragma once
// A player at the real `ludo` (headless, test language: every text is its
// own key), driven through the automation driver: presses, touches, waits,
// and the few checks every scenario needs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/driver_process.h"

namespace qa {

using nlohmann::json;

inline bool hasButton(const json& s, const std::string& text) {
    for (const auto& b : s["buttons"])
        if (b["enabled"] == true && (b["text"] == text || (b["text"] == "" && b["style"] == text))) return true;
    return false;
}
inline bool hasLabel(const json& s, const std::string& text) {
    for (const auto& l : s["labels"])
        if (l["text"] == text) return true;
    return false;
}
inline bool logged(const json& s, const std::string& part) {
    for (const auto& e : s["log"])
        if (e[1].get<std::string>().find(part) != std::string::npos) return true;
    return false;
}

struct Player {
    ludotest::DriverProcess p;

    explicit Player(std::vector<std::string> extra = {}, std::string lang = "keys")
        : p(args(std::move(extra), std::move(lang))) {
        p.ok("frames 2");
    }
    static std::vector<std::string> args(std::vector<std::string> extra, std::string lang) {
        std::vector<std::string> a{"--headless", "--seed", "11", "--lang", std::move(lang)};
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    }

    json state() { return p.state(); }
    void press(const std::string& label) { p.ok("press " + label); }
    bool until(const std::string& cond, double seconds = 10) {
        return p.ok("until " + cond + " " + std::to_string(seconds))["met"].get<bool>();
    }
    json prefs() { return p.ok("prefs")["prefs"]; }
    // Presses the popup's button once it is in place (popups slide in).
    void answerPopup(const std::string& button) {
        ASSERT_TRUE(until("popup.open == true", 30));
        p.ok("wait 0.5");
        press(button);
        ASSERT_TRUE(until("popup.open == false", 3));
    }

    // Main menu -> a match against the computer in state 101.
    void startAgainstComputer(int players, const std::string& level, const std::string& colour) {
        press("PLAY");
        ASSERT_TRUE(until("gameStatus == 2"));
        press("PLAYCOMPUTER");
        press("Players" + std::to_string(players));
        press(level);
        p.ok("frames 1");
        p.ok("touch " + colour);
        ASSERT_TRUE(until("gameStatus != 3", 2));
    }

    // Retypes name field i (1..4) of the players menu's names step.
    void typeName(int i, const std::string& name) {
        json s = state();
        float f = s["scaleFactor"], W = s["screenW"], H = s["screenH"], sc = s["myScale"];
        float y = H / 2 - 100 * sc + 50 * sc * (i - 1) + 24 * sc;
        p.ok("tap " + std::to_string(W / 2 * f) + " " + std::to_string(y * f));
        for (int k = 0; k < 12; ++k) p.ok("key Backspace");
        p.ok("type " + name);
    }
};

}  // namespace qa

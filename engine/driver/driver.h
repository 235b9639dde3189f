#pragma once
// The automation driver: one command per line in, one line of JSON out.
// The command set and the `state` object are the contract that tests, QA
// scripts, bots and benchmarks rely on (documented in the README).
//
// The driver runs frames itself (Application::runFrame) and feeds scripted
// input before each one. What it needs from other modules (recorded GUI
// buttons, sounds, music, preferences, object lookup through cameras) comes
// through DriverHooks, filled in by engine/runtime/systems.cpp; the game
// replaces the sound and music ones with its own (app/register_shell.cpp).
//
// Each engine command is one handler in a table of driver.cpp, looked up
// before the game's commands (addCommand).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace eng {

class GameObject;

struct DriverButton {
    std::string text;
    std::string style;
    std::string image;  // picture name of a button without text
    Rect rect;          // physical pixels
    bool enabled = true;
};
struct DriverLabel {
    std::string text;
    std::string style;
    Rect rect;
};
struct DriverMusic {
    bool playing = false;
    std::string song;
    float volume = 0;
};
struct DriverPref {
    std::string key;
    std::string type;  // "int", "float", "string"
    long long i = 0;
    double f = 0;
    std::string s;
};

struct DriverHooks {
    std::function<std::vector<DriverButton>()> buttons;
    // The buttons that took a click in the last frame (a press checks it reached one).
    std::function<std::vector<DriverButton>()> clicks;
    std::function<std::vector<DriverLabel>()> labels;
    std::function<std::vector<int>()> drainSounds;
    std::function<std::optional<DriverMusic>()> music;
    std::function<std::vector<DriverPref>()> prefs;
    // Screen pixel where the object's centre appears through the camera that renders it.
    std::function<bool(GameObject*, Vec2&)> locate;
    std::function<bool(GameObject*, Color&)> color;
    // The control that the keys' focus is on (menus), if one is shown.
    std::function<std::optional<DriverButton>()> keyFocus;
};

class Driver {
public:
    static Driver& get();
    DriverHooks hooks;

    // Game commands beyond the engine's (such as `die`): the handler gets the
    // rest of the line and returns an error text, empty on success.
    void addCommand(const std::string& name, std::function<std::string(const std::string& args)> handler);

    // Handles one line and returns the one-line JSON reply.
    std::string handle(const std::string& line);
    bool quitRequested() const { return quit_; }

    void reset();

private:
    bool quit_ = false;
    std::vector<std::pair<std::string, std::function<std::string(const std::string&)>>> commands_;
};

}  // namespace eng

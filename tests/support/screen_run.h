#pragma once
// The set-up shared by the fixtures of the game's screens (ads, shell,
// dialogs): the engine readied once per test program, and each test on a
// new application run whose UI texts are read from the game's strings.
#include <string>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/gui/gui_system.h"
#include "engine/locale/localization.h"
#include "engine/prefs/preferences.h"
#include "engine/res/resources.h"

namespace ludotest {

// The engine's part of the set-up, once per test program whichever fixtures
// it holds: the log's echo off and the immediate-mode GUI set up.
inline void setUpEngineOnce() {
    static const bool done = [] {
        eng::Log::setEchoToStderr(false);
        eng::gui::init();
        return true;
    }();
    (void)done;
}

// True the first time a test program calls it for `Fixture` (after the
// engine's part): the fixture then does its own one-time set-up (audio,
// physics, its components).
template <class Fixture>
bool firstSetUpOf() {
    setUpEngineOnce();
    static bool done = false;
    if (done) return false;
    done = true;
    return true;
}

// A new application run on `backend`: the run reset, the preferences opened
// from `prefsDir` when one is given, the UI texts in `language` ("keys": the
// keys themselves), and the log emptied so that a test sees only its own
// entries.
inline void beginScreenRun(eng::HeadlessBackend& backend, const std::string& language,
                           const std::string& prefsDir = {}) {
    eng::Application& app = eng::Application::get();
    app.setBackend(&backend);
    app.resetRun();
    if (!prefsDir.empty()) eng::Preferences::open(prefsDir);
    eng::Localization::load(eng::Resources::root());
    eng::Localization::setLanguage(language);
    eng::Log::clear();
}

}  // namespace ludotest

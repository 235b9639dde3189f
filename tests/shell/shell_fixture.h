/*
 * Gives each test a temporary data folder of its own and an application run on it, driven frame by
 * frame without a window. SetUp registers the component types before a scene text that names them
 * can be loaded. A test then sets preferences if it needs to, calls load, advances with frames,
 * and reads the recorded buttons, labels and log. Calling fresh in the middle of a test starts a
 * new run over the same folder, so only what was stored there carries over.
 */
#pragma once
// A fresh headless application run in this process with a small scene of
// the shell's own (the shell and the two audio controllers) in a temporary
// data folder, and helpers to press recorded buttons and send keys.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "audio/audio_controller.h"
#include "audio/music_controller.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/application.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/recording.h"
#include "engine/locale/localization.h"
#include "engine/prefs/preferences.h"
#include "engine/res/resources.h"
#include "shell/init.h"
#include "shell/register_shell.h"
#include "tests/support/driver_process.h"
#include "tests/support/gui_press.h"
#include "tests/support/screen_run.h"

namespace ludo::test {

// initValues is spliced in unquoted as the JSON value of the _init component's "values", so it
// must be a complete object; "{}" leaves the fields unset.
inline std::string shellScene(
    const std::string& initValues = "{\"AppName\":\"Ludo\",\"AndroidID\":\"org.ludo.board\"}") {
    return R"({"objects":[
      {"name":"_init","components":[{"type":"_init","values":)" +
           initValues + R"(}]},
      {"name":"AudioController","components":[{"type":"AudioController"}]},
      {"name":"MusicController","components":[{"type":"MusicController"}]}]})";
}

// Records by-name calls that reach it, to stand in for another subsystem's object.
class Probe : public eng::Component {
public:
    // Static, so it outlives the Probe objects and their scenes; SetUp clears it between tests. An
    // entry is the bare name, or "show:text" when the call carried a value.
    static inline std::vector<std::string> calls;
    void awake() override {
        for (const char* m : {"rateButtonPressed", "openNativeShare", "openNativeShareWithMessage", "probeYes", "show",
                              "OpenBoardChooser", "showInterstitial"})
            bind(m,
                 [m](const eng::Value& v) { calls.push_back(std::string(m) + (v.isNone() ? "" : ":" + v.asText())); });
    }
};

class ShellRun : public ::testing::Test {
protected:
    // A step of 1/60 s makes 60 frames one second of game time, which the frame counts in the
    // tests rely on.
    eng::HeadlessBackend backend{{1080, 1920}, 1.0 / 60.0};
    std::string dir;

    void SetUp() override {
        if (ludotest::firstSetUpOf<ShellRun>()) eng::audio::init(true);
        registerShellComponents();
        // The registration is kept from one test to the next in the same process, so Probe is
        // added only when it is absent.
        if (!eng::ComponentFactory::has("Probe")) eng::ComponentFactory::add<Probe>("Probe");
        Probe::calls.clear();
        dir = ludotest::makeTempDir("shell-unit");
        fresh();
    }
    // The run is reset and the preferences closed while their folder still exists. The error_code
    // form of remove_all reports a failure without throwing.
    void TearDown() override {
        eng::Application::get().resetRun();
        eng::Preferences::close();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // A new application run on the same data folder (a restart).
    void fresh(const std::string& language = "keys") { ludotest::beginScreenRun(backend, language, dir); }
    // A failed ASSERT_TRUE returns from this helper only; the test that called it goes on running.
    void load(const std::string& scene = shellScene()) { ASSERT_TRUE(eng::Scene::current().loadText(scene)); }
    void frames(int n = 1) { eng::Application::get().runFrames(n); }
    _init& shell() { return *_init::instance(); }

    const eng::gui::RecordedButton* button(const std::string& label) { return ludotest::enabledButton(label); }
    bool hasLabel(const std::string& text) { return ludotest::lastFrameHasLabel(text); }
    bool press(const std::string& label) { return ludotest::pressButton(label); }
    // A frame runs between press and release, so the components get one frame with the key down
    // and another after it goes up.
    void key(eng::Key k) {
        eng::Input::feedKeyDown(k);
        frames();
        eng::Input::feedKeyUp(k);
        frames();
    }
    // Matches any part of an entry: "myScale: 2" is also found in "myScale: 2.5". Entries from
    // earlier steps count too, so clear the log first when only new ones matter.
    bool logged(const std::string& part) {
        for (const auto& e : eng::Log::peek())
            if (e.text.find(part) != std::string::npos) return true;
        return false;
    }
};

}  // namespace ludo::test

#pragma once
// A fresh headless application run in this process with the ads controller,
// the house provider drawing its cards, a probe that records the answers it
// gets, and a temporary data folder. Frames are a quarter of a second long,
// so minutes of real time pass in a few thousand frames.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ads/ads_controller.h"
#include "ads/register_ads.h"
#include "engine/ads/house_ads.h"
#include "engine/core/application.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/messaging.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/recording.h"
#include "engine/locale/localization.h"
#include "engine/prefs/preferences.h"
#include "engine/res/resources.h"
#include "engine/ui/ui_element.h"
#include "tests/support/driver_process.h"
#include "tests/support/gui_press.h"
#include "tests/support/screen_run.h"

namespace ludo::adstest {

// Records every by-name call that reaches it, with its argument.
class AnswerProbe : public eng::Component {
public:
    static inline std::vector<std::string> calls;
    void awake() override {
        for (const char* m : {"reward", "timedCall"})
            bind(m, [m](const eng::Value& v) {
                calls.push_back(std::string(m) + (v.isNone() ? "" : ":" + v.describe()));
            });
    }
};

inline std::string controllerScene(const std::string& values = "{}") {
    return R"({"objects":[
      {"name":"AdsController","components":[{"type":"AdsController","values":)" +
           values + R"(}]},
      {"name":"Receiver","components":[{"type":"AnswerProbe"}]}]})";
}

class AdsRun : public ::testing::Test {
protected:
    eng::HeadlessBackend backend{{1080, 1920}, 0.25};
    std::string dir;

    void SetUp() override {
        if (ludotest::firstSetUpOf<AdsRun>()) {
            eng::ui::registerTypes();
            eng::ads::install();
            registerAdsComponents();
            eng::ComponentFactory::add<AnswerProbe>("AnswerProbe");
        }
        AnswerProbe::calls.clear();
        dir = ludotest::makeTempDir("ads-unit");
        eng::Application::get().info.dataPath = dir;  // a new run keeps it
        ludotest::beginScreenRun(backend, "keys", dir);
    }
    void TearDown() override {
        eng::Application::get().resetRun();
        eng::Preferences::close();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // A device that has consented before (the controller initialises at once).
    void consented() {
        eng::Preferences::setInt("UserConsent", 1);
        eng::Preferences::save();
    }
    void load(const std::string& scene) { ASSERT_TRUE(eng::Scene::current().loadText(scene)); }
    void frames(int n = 1) { eng::Application::get().runFrames(n); }
    // Runs frames until real time reaches t seconds.
    void runTo(double t) {
        while (eng::Time::realtimeSinceStartup + 1e-9 < t) frames();
    }
    AdsController& ads() { return *AdsController::instance(); }
    eng::ads::HouseAds& house() { return *eng::ads::houseAds(); }
    eng::ads::AdsStatus status() { return eng::ads::service().status(); }
    void call(const std::string& method, const eng::Value& arg = {}) {
        eng::Messaging::send("AdsController", method, arg);
    }
    bool logged(const std::string& text) {
        for (const auto& e : eng::Log::peek())
            if (e.text == text) return true;
        return false;
    }
    int count(const std::string& text) {
        int n = 0;
        for (const auto& e : eng::Log::peek()) n += e.text == text;
        return n;
    }
    const eng::gui::RecordedButton* button(const std::string& label) { return ludotest::enabledButton(label); }
    bool press(const std::string& label) { return ludotest::pressButton(label); }
};

}  // namespace ludo::adstest

// `press` on GUI buttons, in process: it answers ok only when the press
// reached the button it names.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/application.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/driver/driver.h"
#include "engine/gui/gui.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/recording.h"
#include "tests/support/headless_engine.h"

using namespace eng;
using nlohmann::json;

namespace {

struct Panel : Component {
    float y = 100;    // top of the button
    float speed = 0;  // pixels per frame while sliding
    float stopAt = 100;
    int clicks = 0;
    void update() override { y = std::min(y + speed, stopAt); }
    void onGUI() override {
        if (gui::Button({100, y, 300, 80}, "Ok")) ++clicks;
    }
};

std::vector<DriverButton> asDriverButtons(const std::vector<gui::RecordedButton>& from) {
    std::vector<DriverButton> out;
    for (const auto& b : from) out.push_back({b.text, b.style, b.image, b.rect, b.enabled});
    return out;
}

class PressTest : public ludotest::HeadlessEngineTest {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gui::init(LUDO_SOURCE_DIR "/assets/fonts")); }
    void SetUp() override {
        HeadlessEngineTest::SetUp();
        // As the runtime wires them (engine/runtime/systems.cpp).
        Driver::get().hooks.buttons = [] { return asDriverButtons(gui::lastFrameButtons()); };
        Driver::get().hooks.clicks = [] { return asDriverButtons(gui::lastFrameClicks()); };
        panel = Scene::current().create("Panel")->addComponent<Panel>();
    }
    void TearDown() override {
        Driver::get().hooks = {};
        HeadlessEngineTest::TearDown();
    }
    json run(const std::string& line) { return json::parse(Driver::get().handle(line)); }

    Panel* panel = nullptr;
};

TEST_F(PressTest, AStillButtonIsPressed) {
    Application::get().runFrame();
    json r = run("press Ok");
    EXPECT_TRUE(r["ok"]) << r.dump();
    EXPECT_EQ(panel->clicks, 1);
}

// A window entering from above: the button drawn in the last frame is 60 px
// lower by the time the pointer goes down and up.
TEST_F(PressTest, AButtonStillSlidingInIsNotReportedAsPressed) {
    panel->speed = 60;
    panel->stopAt = 1000;
    Application::get().runFrame();
    json r = run("press Ok");
    EXPECT_EQ(panel->clicks, 0);
    EXPECT_FALSE(r["ok"]) << "ok for a press that clicked nothing: " << r.dump();
    EXPECT_NE(r.value("error", "").find("reached no button"), std::string::npos) << r.dump();

    // Once it stands still, the same command reaches it.
    Application::get().runFrames(30);
    r = run("press Ok");
    EXPECT_TRUE(r["ok"]) << r.dump();
    EXPECT_EQ(panel->clicks, 1);
}

}  // namespace

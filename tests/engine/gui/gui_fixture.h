/*
 * Lets a test register drawing code with probe, feed input, run frames and look up what was
 * recorded. Application and Log are shared by the whole process, so SetUp and TearDown put them
 * back around each test. The helpers tap, typeText and key run frames themselves, because fed
 * input reaches the controls only when a frame runs.
 */
#pragma once
// A fresh headless run per test with the GUI system up, and a component
// whose onGUI runs a test's lambda in every pass.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/application.h"
#include "engine/core/component.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/gui/gui.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/recording.h"

struct GuiProbe : eng::Component {
    std::function<void()> draw;
    void onGUI() override {
        // The component exists before probe assigns its function, and calling an empty
        // std::function throws.
        if (draw) draw();
    }
};

class GuiTest : public ::testing::Test {
protected:
    // Runs once for each test suite, not for each test, so what it sets up is shared by the
    // suite's tests.
    static void SetUpTestSuite() { ASSERT_TRUE(eng::gui::init(LUDO_SOURCE_DIR "/assets/fonts")); }
    void SetUp() override {
        eng::Log::setEchoToStderr(false);
        eng::Application::get().resetRun();
        eng::Application::get().setBackend(&backend);
        eng::Log::clear();
    }
    void TearDown() override {
        eng::Application::get().resetRun();
        // The backend is a member of the fixture, so the application must let go of it before it
        // is destroyed.
        eng::Application::get().setBackend(nullptr);
    }
    GuiProbe* probe(std::function<void()> draw, int depth = 0, const std::string& name = "probe") {
        auto* p = eng::Scene::current().create(name)->addComponent<GuiProbe>();
        p->draw = std::move(draw);
        p->guiDepth = depth;
        return p;
    }
    void frame() { eng::Application::get().runFrame(); }
    void frames(int n) { eng::Application::get().runFrames(n); }
    // Down in one frame, up in the next (as the driver's tap).
    void tap(eng::Vec2 p) {
        eng::Input::feedPointerDown(p);
        frame();
        eng::Input::feedPointerUp(p);
        frame();
    }
    void typeText(const std::string& t) {
        eng::Input::feedText(t);
        frame();
    }
    void key(eng::Key k) {
        eng::Input::feedKeyDown(k);
        frame();
        eng::Input::feedKeyUp(k);
        frame();
    }
    // Gives the first button with exactly this text, or null. The pointer leads into the last
    // frame's recording, so look the button up again after running another frame.
    const eng::gui::RecordedButton* recorded(const std::string& text) {
        for (const auto& b : eng::gui::lastFrameButtons())
            if (b.text == text) return &b;
        return nullptr;
    }
    bool logged(const std::string& part) {
        for (const auto& e : eng::Log::peek())
            if (e.text.find(part) != std::string::npos) return true;
        return false;
    }
    eng::HeadlessBackend backend{{1080, 1920}, 0.02};
};

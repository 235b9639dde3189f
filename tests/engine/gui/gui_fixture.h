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
#include "tests/support/headless_engine.h"

struct GuiProbe : eng::Component {
    std::function<void()> draw;
    void onGUI() override {
        // The component exists before probe assigns its function, and calling an empty
        // std::function throws.
        if (draw) draw();
    }
};

class GuiTest : public ludotest::HeadlessEngineTest {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(eng::gui::init(LUDO_SOURCE_DIR "/assets/fonts")); }
    GuiProbe* probe(std::function<void()> draw, int depth = 0, const std::string& name = "probe") {
        auto* p = eng::Scene::current().create(name)->addComponent<GuiProbe>();
        p->draw = std::move(draw);
        p->guiDepth = depth;
        return p;
    }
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
    const eng::gui::RecordedButton* recorded(const std::string& text) {
        for (const auto& b : eng::gui::lastFrameButtons())
            if (b.text == text) return &b;
        return nullptr;
    }
};

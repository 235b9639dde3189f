#pragma once
// A fresh headless run of the engine for each test: the log's echo off and
// its buffer empty, the application reset onto `backend` (a phone's portrait
// screen and 0.02 s frames unless the fixture says otherwise), and reset and
// let go again after the test. Fixtures that need more (the GUI, physics,
// the driver's hooks) derive from it and call its SetUp first, its TearDown
// last.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace ludotest {

class HeadlessEngineTest : public ::testing::Test {
protected:
    explicit HeadlessEngineTest(eng::Vec2 screen = {1080, 1920}, double frameSeconds = 0.02)
        : backend(screen, frameSeconds) {}

    void SetUp() override {
        eng::Log::setEchoToStderr(false);
        eng::Application::get().resetRun();
        eng::Application::get().setBackend(&backend);
        eng::Log::clear();
    }
    void TearDown() override {
        eng::Application::get().resetRun();
        eng::Application::get().setBackend(nullptr);
    }

    eng::Scene& scene() { return eng::Scene::current(); }
    void frame() { eng::Application::get().runFrame(); }
    void frames(int n) { eng::Application::get().runFrames(n); }
    // Whether an entry of the log since the test began holds `part`.
    bool logged(const std::string& part) {
        for (const auto& e : eng::Log::peek())
            if (e.text.find(part) != std::string::npos) return true;
        return false;
    }

    eng::HeadlessBackend backend;
};

}  // namespace ludotest

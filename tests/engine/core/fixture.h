/*
 * Gives each test derived from it an application reset to its starting state, which moves only
 * when the test calls frames(), on a headless backend stepping 0.02 s a frame.
 */
#pragma once
// A fresh headless application run per test.
#include <gtest/gtest.h>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Log::setEchoToStderr(false);
        eng::Application::get().resetRun();
        eng::Application::get().setBackend(&backend);
        // Cleared last, so that lines logged by the reset itself cannot satisfy logged().
        eng::Log::clear();
    }
    void TearDown() override {
        eng::Application::get().resetRun();
        // The backend is a member of the fixture, so the application must drop its pointer before
        // the fixture dies.
        eng::Application::get().setBackend(nullptr);
    }
    eng::Scene& scene() { return eng::Scene::current(); }
    void frames(int n) { eng::Application::get().runFrames(n); }
    bool logged(const std::string& part) {
        for (const auto& e : eng::Log::peek())
            if (e.text.find(part) != std::string::npos) return true;
        return false;
    }
    eng::HeadlessBackend backend{{1080, 1920}, 0.02};
};

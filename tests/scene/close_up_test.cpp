// The die's close-up inset stays clear of the match screen's top band, where
// the logo and the pause button are, on portrait and landscape screens.
#include "match/match_screen.h"
#include "match/match_settings.h"
#include "tests/scene/scene_fixture.h"

namespace scenetest {
namespace {

// Each case gets its own fixture, so the main scene is loaded anew for every width and height
// pair.
class CloseUp : public ::testing::TestWithParam<std::pair<int, int>> {
protected:
    // The parameter is readable during construction, so the backend has its size before SetUp
    // loads the scene on it.
    CloseUp() : backend_({static_cast<float>(GetParam().first), static_cast<float>(GetParam().second)}) {}
    void SetUp() override { ASSERT_TRUE(loadMainScene(&backend_)); }
    void TearDown() override {
        // The run is reset while the backend is still set; the pointer is then cleared because
        // backend_ dies with the fixture.
        eng::Application::get().resetRun();
        eng::Application::get().setBackend(nullptr);
    }
    eng::HeadlessBackend backend_;
};

TEST_P(CloseUp, TheInsetLiesBelowTheLogoAndThePauseButton) {
    auto [W, H] = GetParam();
    eng::Application::get().runFrames(3);
    eng::GameObject* cam = object("diceCamera");
    ASSERT_NE(cam, nullptr);
    cam->setActive(true);
    eng::Application::get().runFrames(2);
    auto* c = cam->getComponent<eng::Camera>();
    ASSERT_NE(c, nullptr);
    // The rect holds fractions of the screen with y counted downwards, so a y of 0.25 on a 1920
    // high screen gives a top of 480 pixels.
    const float top = c->rect.y * static_cast<float>(H), side = c->rect.height * static_cast<float>(H);
    ASSERT_GT(ludo::MatchSettings::scaleFactor * ludo::MatchSettings::myScale, 1.0f) << "the shell's scale is set";
    EXPECT_GE(top, ludo::MatchScreen::boardBands().top) << "the inset covers the logo and the pause button";
    EXPECT_LE(top + side, static_cast<float>(H));
    EXPECT_LE((c->rect.x + c->rect.width) * static_cast<float>(W), static_cast<float>(W));
}

INSTANTIATE_TEST_SUITE_P(Screens, CloseUp,
                         ::testing::Values(std::pair{1080, 1920}, std::pair{1536, 2048}, std::pair{1920, 1080},
                                           std::pair{540, 960}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, hence
                             // 1080x1920.
                             return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

}  // namespace
}  // namespace scenetest

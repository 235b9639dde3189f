#include "engine/gui/internal.h"
#include "engine/gui/skin.h"
#include "gui_fixture.h"

using namespace eng;

TEST_F(GuiTest, ToggleFlipsOnClickAndIsRecordedAsAButton) {
    bool on = false;
    probe([&] { on = gui::Toggle({0, 0, 240, 26}, on, "Switch"); });
    tap({20, 13});
    EXPECT_TRUE(on);
    tap({20, 13});
    EXPECT_FALSE(on);
    Input::feedPointerDown({20, 13});
    frame();
    Input::feedPointerUp({400, 400});
    frame();
    EXPECT_FALSE(on);
    ASSERT_NE(recorded("Switch"), nullptr);
    EXPECT_EQ(recorded("Switch")->style, "toggle");
}

// The track is 420 wide with a 20 wide thumb: the thumb centre travels
// from x 10 to x 410 for the values 0 to 1.
class SliderTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        probe([this] { value = gui::HorizontalSlider({0, 100, 420, 40}, value, 0, 1); });
    }
    float value = 0.5f;
};

TEST_F(SliderTest, ClickOnTheTrackJumpsAndDragFollows) {
    Input::feedPointerDown({110, 120});
    frame();
    EXPECT_NEAR(value, 0.25f, 1e-4);
    Input::feedPointerMove({310, 125});
    frame();
    EXPECT_NEAR(value, 0.75f, 1e-4);
    Input::feedPointerMove({2000, 125});  // beyond the end: clamped
    frame();
    EXPECT_FLOAT_EQ(value, 1.0f);
    Input::feedPointerUp({2000, 125});
    frame();
    Input::feedPointerMove({10, 120});  // released: no longer follows
    frame();
    EXPECT_FLOAT_EQ(value, 1.0f);
}

TEST_F(SliderTest, GrabbingTheThumbOffCentreDoesNotJump) {
    // thumb centre at 210 for 0.5; grab it 6 px right of its centre
    Input::feedPointerDown({216, 120});
    frame();
    EXPECT_NEAR(value, 0.5f, 1e-4);
    Input::feedPointerMove({256, 120});
    frame();
    EXPECT_NEAR(value, 0.6f, 1e-4);
}

TEST_F(GuiTest, SliderThroughTheMatrixAndVertical) {
    float h = 0, v = 0;
    probe([&] {
        gui::setMatrix(2.0f);
        h = gui::HorizontalSlider({0, 0, 120, 20}, h, 0, 10);  // thumb 20: centre from 10 to 110
        v = gui::VerticalSlider({200, 0, 20, 120}, v, 0, 1);
    });
    Input::feedPointerDown({120, 20});  // GUI x 60: half way
    frame();
    EXPECT_NEAR(h, 5.0f, 1e-3);
    Input::feedPointerUp({120, 20});
    frame();
    Input::feedPointerDown({420, 220});  // GUI y 110: the bottom end
    frame();
    EXPECT_NEAR(v, 1.0f, 1e-3);
}

TEST_F(GuiTest, ScrollViewClipsScrollsAndKeepsTheCallersPosition) {
    Vec2 scroll{0, 0};
    int clicks[10] = {};
    probe([&] {
        scroll = gui::BeginScrollView({0, 0, 300, 200}, scroll, {0, 0, 280, 1000});
        for (int i = 0; i < 10; ++i)
            if (gui::Button({0, i * 100.0f, 280, 90}, "row" + std::to_string(i))) ++clicks[i];
        gui::EndScrollView();
    });
    frame();
    // rows whose centre is outside the view are not visible
    EXPECT_NE(recorded("row0"), nullptr);
    EXPECT_NE(recorded("row1"), nullptr);
    EXPECT_EQ(recorded("row2"), nullptr);
    // drag the content up by 250 px
    Input::feedPointerDown({100, 180});
    frame();
    Input::feedPointerMove({100, 100});
    frame();
    Input::feedPointerMove({100, -70});
    frame();
    Input::feedPointerUp({100, -70});
    frame();
    EXPECT_FLOAT_EQ(scroll.y, 250);
    EXPECT_EQ(clicks[1], 0) << "a drag is not a click on the row it started on";
    ASSERT_NE(recorded("row3"), nullptr);
    EXPECT_EQ(recorded("row3")->rect, (Rect{0, 50, 280, 90}));
    tap({100, 60});
    EXPECT_EQ(clicks[3], 1);
    // the position is clamped to the content
    scroll = {0, 5000};
    frame();
    EXPECT_FLOAT_EQ(scroll.y, 800);
    // a press outside the view does not reach the clipped rows
    tap({100, 250});  // row 10 would be at y 250 - but rows end at 9
    scroll = {0, 0};
    frame();
    tap({100, 250});  // row 2 sits at y 200..290, below the view
    EXPECT_EQ(clicks[2], 0);
}

TEST_F(GuiTest, DrawTextureScaleModes) {
    auto tex = Texture::solid(Color::white(), 200, 100);
    probe([&] {
        gui::DrawTexture({0, 0, 100, 100}, tex, gui::ScaleMode::ScaleToFit);
        gui::DrawTexture({200, 0, 100, 100}, tex, gui::ScaleMode::ScaleAndCrop);
        gui::DrawTexture({400, 0, 100, 100}, tex, gui::ScaleMode::StretchToFill);
    });
    frame();
    const auto& cmds = gui::detail::ctx().cmds;
    ASSERT_EQ(cmds.size(), 3u);
    EXPECT_EQ(cmds[0].rect, (Rect{0, 25, 100, 50}));
    EXPECT_EQ(cmds[1].rect, (Rect{200, 0, 100, 100}));
    EXPECT_FLOAT_EQ(cmds[1].u0, 0.25f);
    EXPECT_FLOAT_EQ(cmds[1].u1, 0.75f);
    EXPECT_EQ(cmds[2].rect, (Rect{400, 0, 100, 100}));
}

TEST_F(GuiTest, ColourTintsWhatIsDrawn) {
    probe([&] {
        gui::color = Color(1, 1, 1, 0.5f);
        gui::Box({0, 0, 100, 100});
    });
    frame();
    const auto& cmds = gui::detail::ctx().cmds;
    ASSERT_EQ(cmds.size(), 1u);
    Color box = gui::skin().find("box")->normal.background;
    EXPECT_FLOAT_EQ(cmds[0].color.a, box.a * 0.5f);
}

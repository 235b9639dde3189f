/*
 * Feeds pointer presses and releases to buttons, repeat buttons and windows, then checks which
 * control reports the click and what the frame's recording lists. A control reports a click by
 * returning true inside the probe's lambda, so the lambdas count into captured locals, and a total
 * of exactly 1 also shows that a single pass reported it. Events fed to Input are seen by the next
 * frame(), so each check follows the order feed, frame, expect. Recorded rectangles are in screen
 * pixels, with the matrix and the window's offset already applied.
 */
#include "gui_fixture.h"

using namespace eng;

// Clicks: down in one frame, up in the next, on the same button.
TEST_F(GuiTest, ButtonClicksOnceWhenPressedAndReleasedOnIt) {
    int clicks = 0;
    probe([&] {
        if (gui::Button({100, 100, 200, 50}, "Play")) ++clicks;
    });
    frame();
    Input::feedPointerDown({150, 120});
    frame();
    EXPECT_EQ(clicks, 0) << "the press alone must not click";
    Input::feedPointerUp({150, 120});
    frame();
    EXPECT_EQ(clicks, 1);
    frames(3);
    EXPECT_EQ(clicks, 1) << "no repeat clicks after the release";
}

TEST_F(GuiTest, PressOrReleaseOutsideDoesNotClick) {
    int clicks = 0;
    probe([&] {
        if (gui::Button({100, 100, 200, 50}, "Play")) ++clicks;
    });
    struct Case {
        Vec2 down, up;
        const char* what;
    };
    const Case cases[] = {
        {{50, 50}, {50, 50}, "pressed and released outside"},
        {{150, 120}, {500, 500}, "pressed on it, released outside"},
        {{500, 500}, {150, 120}, "pressed outside, released on it"},
    };
    // The cases share one counter that has to stay 0, so a click in one case fails the later ones
    // too. Each case ends with a release and a frame, which leaves no press held for the next.
    for (const auto& c : cases) {
        Input::feedPointerDown(c.down);
        frame();
        Input::feedPointerUp(c.up);
        frame();
        EXPECT_EQ(clicks, 0) << c.what;
    }
    // Press and release within one frame still clicks.
    Input::feedPointerDown({150, 120});
    Input::feedPointerUp({150, 120});
    frame();
    // The counter was still 0 after the loop, so this 1 comes from the single-frame press alone.
    EXPECT_EQ(clicks, 1);
}

TEST_F(GuiTest, OverlappingControlsTheTopOneGetsTheClick) {
    int bottom = 0, top = 0, sameComponentLower = 0, sameComponentUpper = 0;
    // Lower guiDepth is on top, whatever the creation order.
    probe(
        [&] {
            if (gui::Button({0, 0, 300, 300}, "Top")) ++top;
        },
        -1, "upper");
    // Created second but with the higher depth: if creation order decided, this component would
    // cover "Top" and take the tap at 100, 100.
    probe(
        [&] {
            if (gui::Button({0, 0, 300, 300}, "Bottom")) ++bottom;
            // within one component the later control is on top
            if (gui::Button({500, 500, 100, 100}, "A")) ++sameComponentLower;
            if (gui::Button({550, 550, 100, 100}, "B")) ++sameComponentUpper;
        },
        5, "lower");
    tap({100, 100});
    EXPECT_EQ(top, 1);
    EXPECT_EQ(bottom, 0);
    // Both A (500 to 600) and B (550 to 650) contain 575 on each axis, so only the order within
    // the component decides.
    tap({575, 575});
    EXPECT_EQ(sameComponentUpper, 1);
    EXPECT_EQ(sameComponentLower, 0);
    tap({520, 520});  // only A is there
    EXPECT_EQ(sameComponentLower, 1);
    // drawing order follows: the top component's button is recorded last
    const auto& bs = gui::lastFrameButtons();
    // The size check stops the test before back() could read an empty list.
    ASSERT_EQ(bs.size(), 4u);
    EXPECT_EQ(bs.back().text, "Top");
}

TEST_F(GuiTest, LabelsAndBoxesDoNotTakeTheClickFromAButtonBelow) {
    int clicks = 0;
    probe([&] {
        if (gui::Button({0, 0, 200, 100}, "Under")) ++clicks;
        // The box spans -50 to 350 on both axes, so the box and the label both cover the tapped
        // point and are drawn after the button.
        gui::Box({-50, -50, 400, 400});
        gui::Label({0, 0, 200, 100}, "Over");
    });
    tap({50, 50});
    EXPECT_EQ(clicks, 1);
}

TEST_F(GuiTest, DisabledButtonDoesNotClickAndIsRecordedDisabled) {
    int clicks = 0, under = 0;
    probe([&] {
        if (gui::Button({0, 0, 200, 100}, "Under")) ++under;
        gui::enabled = false;
        if (gui::Button({0, 0, 200, 100}, "Off")) ++clicks;
        // The flag applies to the controls that follow it, so it has to be set back before "On" is
        // drawn.
        gui::enabled = true;
        gui::Button({0, 200, 200, 100}, "On");
    });
    tap({50, 50});
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(under, 0) << "a disabled control on top still covers what is below";
    ASSERT_NE(recorded("Off"), nullptr);
    EXPECT_FALSE(recorded("Off")->enabled);
    EXPECT_TRUE(recorded("On")->enabled);
}

TEST_F(GuiTest, EnabledAndColourAreResetForEveryPass) {
    bool firstSeesEnabled = false;
    probe([&] {
        // Overwritten in every pass, so after two frames it holds what the last pass started with,
        // although the pass before had left the flag false.
        firstSeesEnabled = gui::enabled;
        gui::enabled = false;
        gui::color = Color(1, 1, 1, 0.2f);
    });
    frames(2);
    EXPECT_TRUE(firstSeesEnabled);
}

TEST_F(GuiTest, MatrixScalesHitTestingAndRecordsPhysicalPixels) {
    int clicks = 0;
    probe([&] {
        gui::setMatrix(2.0f);
        if (gui::Button({100, 100, 100, 40}, "Scaled")) ++clicks;
    });
    frame();
    const auto* b = recorded("Scaled");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->rect, (Rect{200, 200, 200, 80}));
    tap({150, 120});  // inside the unscaled rectangle, outside the scaled one
    EXPECT_EQ(clicks, 0);
    // Pointer positions are screen pixels: 350, 270 divided by 2 is 175, 135 in GUI units, inside
    // x 100 to 200 and y 100 to 140.
    tap({350, 270});
    EXPECT_EQ(clicks, 1);
}

TEST_F(GuiTest, MatrixWithTranslation) {
    int clicks = 0;
    probe([&] {
        gui::setMatrix(gui::Matrix{1.5f, 1.5f, 10, 20});
        if (gui::Button({0, 0, 100, 100}, "T")) ++clicks;
    });
    frame();
    EXPECT_EQ(recorded("T")->rect, (Rect{10, 20, 150, 150}));
    // Undoing the matrix gives (155 - 10) / 1.5 and (165 - 20) / 1.5, both about 96.7 and inside
    // the 100 wide button. Without the translation they would be 103.3 and 110, a miss.
    tap({155, 165});
    EXPECT_EQ(clicks, 1);
}

TEST_F(GuiTest, PictureButtonRecordsItsPicturePath) {
    auto tex = Resources::loadTexture("GUI/GUI_Images_100p/PauseButton");
    ASSERT_TRUE(tex);
    probe([&] { gui::Button({10, 10, 35, 35}, tex, "AlertRed"); });
    frame();
    const auto& bs = gui::lastFrameButtons();
    ASSERT_EQ(bs.size(), 1u);
    // A picture button has no text to look it up by, so it is read by index.
    EXPECT_EQ(bs[0].text, "");
    EXPECT_EQ(bs[0].image, "GUI/GUI_Images_100p/PauseButton");
}

TEST_F(GuiTest, RepeatButtonIsTrueEveryFrameWhileHeld) {
    int held = 0;
    probe([&] {
        if (gui::RepeatButton({0, 0, 100, 100}, "+")) ++held;
    });
    Input::feedPointerDown({50, 50});
    frame();
    frames(3);
    // One frame with the press plus three more, each counted once, so the button is true in a
    // single pass per frame.
    EXPECT_EQ(held, 4);
    Input::feedPointerUp({50, 50});
    frame();
    frames(2);
    EXPECT_EQ(held, 4);
}

TEST_F(GuiTest, RecordingListsButtonsAndLabelsInDrawingOrder) {
    probe([&] {
        gui::Label({0, 0, 100, 20}, "first");
        gui::Button({0, 30, 100, 20}, "b1");
        gui::Window(
            1, {200, 200, 300, 200},
            [&](int) {
                gui::Button({10, 50, 100, 40}, "inWindow");
            },
            "Title");
        gui::Button({0, 60, 100, 20}, "b2");
        gui::Label({0, 90, 100, 20}, "");  // empty labels are not recorded
    });
    frame();
    std::vector<std::string> texts;
    for (const auto& b : gui::lastFrameButtons()) texts.push_back(b.text);
    // The window's button is listed where the Window call stands, between b1 and b2, even though
    // the window lies above both for clicks.
    EXPECT_EQ(texts, (std::vector<std::string>{"b1", "inWindow", "b2"}));
    // The window's corner 200, 200 plus the button's own 10, 50.
    EXPECT_EQ(recorded("inWindow")->rect, (Rect{210, 250, 100, 40}));
    std::vector<std::string> labels;
    for (const auto& l : gui::lastFrameLabels()) labels.push_back(l.text);
    EXPECT_EQ(labels, (std::vector<std::string>{"first", "Title"}));
}

TEST_F(GuiTest, WindowIsAboveControlsDrawnAfterIt) {
    int inside = 0, after = 0;
    probe([&] {
        gui::Window(1, {0, 0, 400, 400}, [&](int) {
            if (gui::Button({10, 10, 100, 100}, "inside")) ++inside;
        });
        if (gui::Button({0, 0, 400, 400}, "after")) ++after;
    });
    // This point lies in both buttons; the check of `after` further down covers this tap as well
    // as the next.
    tap({50, 50});
    EXPECT_EQ(inside, 1);
    tap({300, 300});  // the window's own area covers the later button
    EXPECT_EQ(after, 0);
}

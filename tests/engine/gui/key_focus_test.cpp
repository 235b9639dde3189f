// The menus' key focus: which buttons it visits, what Enter does, what takes
// it away.
#include "engine/gui/key_focus.h"
#include "gui_fixture.h"

using namespace eng;

namespace {
// An empty result means no focus, or a focused control whose text is empty. The slider test
// therefore asks keyFocus() itself.
std::string focused() {
    auto f = gui::keyFocus();
    return f ? f->text : std::string();
}
}  // namespace

TEST_F(GuiTest, KeyFocusVisitsTheTopmostScreensEnabledButtonsAndEnterClicks) {
    int pressed = 0;
    bool popup = false, toggle = false;
    // A screen of three buttons (the middle one disabled) and a toggle; a
    // popup window of two buttons on top of it when `popup` is set.
    probe([&] {
        // Each button stores its own number instead of counting, so `pressed` names the last one
        // that fired; 9 would mean the disabled button did.
        if (gui::Button({0, 0, 200, 40}, "One")) pressed = 1;
        gui::enabled = false;
        if (gui::Button({0, 50, 200, 40}, "Off")) pressed = 9;
        gui::enabled = true;
        toggle = gui::Toggle({0, 100, 200, 40}, toggle, "Switch");
        if (popup)
            gui::Window(1, {300, 300, 400, 200}, [&](int) {
                if (gui::Button({10, 10, 100, 40}, "Yes")) pressed = 2;
                if (gui::Button({120, 10, 100, 40}, "No")) pressed = 3;
            });
    });
    frame();
    EXPECT_EQ(focused(), "") << "none before a key";
    // The moves build on each other: each row starts from the focus the row before left. The last
    // one wraps back from "One" to "Switch", which the Space check below relies on.
    const struct {
        Key key;
        const char* focus;
    } moves[] = {
        {Key::Down, "One"},  {Key::Tab, "Switch"},  {Key::Right, "One"},  // wraps, skips the disabled one
        {Key::Up, "Switch"}, {Key::BackTab, "One"}, {Key::Left, "Switch"},
    };
    for (const auto& m : moves) {
        key(m.key);
        EXPECT_EQ(focused(), m.focus);
    }
    key(Key::Space);
    EXPECT_TRUE(toggle) << "Space flips the focused toggle";
    // From "Switch", the last control, Down wraps to "One", so Return stores 1.
    key(Key::Down);
    key(Key::Return);
    EXPECT_EQ(pressed, 1);

    popup = true;
    frame();
    EXPECT_EQ(focused(), "Yes") << "a player moving by keys finds it on the popup's first button";
    // Two steps over two buttons go from "Yes" to "No" and back. If the screen below took part,
    // the focus would end elsewhere.
    key(Key::Down);
    key(Key::Down);
    EXPECT_EQ(focused(), "Yes") << "only the popup's buttons";
    key(Key::Tab);
    key(Key::Return);
    EXPECT_EQ(pressed, 3);
}

TEST_F(GuiTest, KeyFocusPrefersTheLowerDepthAndGivesWayToTheGameAndThePointer) {
    bool held = false;
    int pressed = 0;
    probe(
        [&] {
            if (gui::Button({0, 0, 200, 40}, "Below")) pressed = 1;
        },
        0, "below");
    probe(
        [&] {
            // Called again in every pass while the flag is set; the test ends the hold just by no
            // longer calling it.
            if (held) gui::holdKeyFocus();
            if (gui::Button({0, 300, 200, 40}, "Above")) pressed = 2;
        },
        -5, "above");
    frame();
    key(Key::Down);
    EXPECT_EQ(focused(), "Above");
    key(Key::Return);
    EXPECT_EQ(pressed, 2);

    // Cleared so that the earlier press of "Above" cannot hide a press made while the focus is
    // held.
    pressed = 0;
    held = true;  // a GUI pass holding it counts from the next frame's keys
    frame();
    key(Key::Down);
    key(Key::Return);
    EXPECT_EQ(pressed, 0) << "held: the keys are the game's";
    EXPECT_EQ(focused(), "");

    held = false;
    // No separate frame() runs between the end of the hold and this key, and the focus still has
    // to be there when key() returns.
    key(Key::Down);
    EXPECT_EQ(focused(), "Above");
    // The point is outside both buttons, so the press clears the focus without clicking anything.
    tap({900, 1500});
    EXPECT_EQ(focused(), "") << "a pointer press hides it";
    key(Key::Return);
    EXPECT_EQ(pressed, 0) << "Enter without a focus presses nothing";
    frames(3);
    EXPECT_EQ(focused(), "") << "after a pointer press the focus is not brought back";
}

TEST_F(GuiTest, ATextFieldKeepsItsKeysAndTabLeavesIt) {
    std::string name = "Al";
    bool ok = false;
    probe([&] {
        // Names the text field that follows, which is how the checks below recognise it as the
        // keyboard's owner.
        gui::SetNextControlName("name");
        name = gui::TextField({0, 0, 300, 40}, name, 10);
        if (gui::Button({0, 60, 200, 40}, "OK")) ok = true;
    });
    frame();
    key(Key::Down);
    EXPECT_EQ(gui::GetNameOfFocusedControl(), "name") << "the focus gives the field the keyboard";
    // Outside a field these keys would move the focus or press a button. The Space key adds no
    // character here: the one space in "Al B" comes from the text fed next.
    for (Key k : {Key::Down, Key::Up, Key::Return, Key::Space}) key(k);
    typeText(" B");
    EXPECT_EQ(name, "Al B");
    EXPECT_FALSE(ok) << "Enter stayed in the field";
    key(Key::Tab);
    EXPECT_EQ(gui::GetNameOfFocusedControl(), "");
    EXPECT_EQ(focused(), "OK");
    key(Key::Return);
    EXPECT_TRUE(ok);
}

TEST_F(GuiTest, AFocusedSliderMovesATenthWithLeftAndRight) {
    float level = 0.5f;
    probe([&] { level = gui::HorizontalSlider({0, 0, 400, 40}, level, 0, 2); });
    frame();
    key(Key::Down);
    ASSERT_TRUE(gui::keyFocus().has_value()) << "a slider takes the focus";
    key(Key::Right);
    // A tenth is taken of the range, not of the value: 0 to 2 gives steps of 0.2, so 0.5 becomes
    // 0.7.
    EXPECT_NEAR(level, 0.7f, 1e-4);
    // Unclamped, twelve more steps would give 0.7 + 2.4 = 3.1, well past the end at 2.
    for (int i = 0; i < 12; ++i) key(Key::Right);
    EXPECT_FLOAT_EQ(level, 2.0f) << "held at its end";
    // One step back from the end gives 1.8 at once, so the presses beyond the end were not stored
    // up.
    key(Key::Left);
    EXPECT_NEAR(level, 1.8f, 1e-4);
    key(Key::Down);  // the only control: the focus stays, the value too
    EXPECT_NEAR(level, 1.8f, 1e-4);
}

/*
 * Types into text fields and checks the strings they return, the focus and what gets drawn. A
 * probe callback passes a string to a field and stores the returned one, so the test's own string
 * carries the text from frame to frame. Tests set the focus by name or by a tap, run a frame, then
 * send text or keys and compare the string.
 */
#include "engine/gui/internal.h"
#include "gui_fixture.h"

using namespace eng;

namespace {
// Every text drawn in the last frame, in drawing order.
std::vector<std::string> drawnTexts() {
    // Reads the command list the latest frame left behind, so a frame must run before the call.
    std::vector<std::string> out;
    for (const auto& c : gui::detail::ctx().cmds)
        if (c.type == gui::detail::DrawCmd::Type::Text) out.push_back(c.text);
    return out;
}
}  // namespace

class TextFieldTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        probe([this] {
            gui::SetNextControlName("name1");
            first = gui::TextField({0, 0, 300, 48}, first, 5);
            gui::SetNextControlName("name2");
            second = gui::TextField({0, 100, 300, 48}, second, 12);
            gui::Button({0, 300, 100, 40}, "OK");
        });
    }
    // Both the input and the output of the fields in the probe, and the values the tests compare.
    std::string first, second;
};

TEST_F(TextFieldTest, TypedTextGoesToTheFocusedFieldUpToItsMaximum) {
    typeText("abc");
    EXPECT_EQ(first, "") << "nothing has the focus yet";
    gui::FocusControl("name1");
    frame();
    EXPECT_EQ(gui::GetNameOfFocusedControl(), "name1");
    // Anna- already fills all 5 places, so nothing of Lena gets in.
    typeText("Anna-");
    typeText("Lena");
    EXPECT_EQ(first, "Anna-") << "at most 5 characters";
    EXPECT_EQ(second, "");
    key(Key::Backspace);
    EXPECT_EQ(first, "Anna");
    // Anna leaves one place, so the first character fits and the second is dropped. The result has
    // 6 bytes, which shows that the limit counts characters.
    typeText("\xC3\xA9\xC3\xA9");  // two characters of two bytes each
    EXPECT_EQ(first, "Anna\xC3\xA9");
    key(Key::Backspace);
    EXPECT_EQ(first, "Anna") << "Backspace removes a whole character";
}

TEST_F(TextFieldTest, PressingAFieldFocusesItAndPressingElsewhereUnfocuses) {
    // The second field covers y 100 to 148, so this point lies inside it.
    tap({10, 110});
    EXPECT_EQ(gui::GetNameOfFocusedControl(), "name2");
    typeText("Bo");
    EXPECT_EQ(second, "Bo");
    tap({10, 310});  // the OK button
    EXPECT_EQ(gui::GetNameOfFocusedControl(), "");
    typeText("x");
    EXPECT_EQ(second, "Bo");
}

TEST_F(TextFieldTest, FocusGoesAwayWhenTheFieldIsNoLongerDrawn) {
    gui::FocusControl("name1");
    frame();
    EXPECT_EQ(gui::GetNameOfFocusedControl(), "name1");
    // Stops the callback, so name1 is not drawn in the next frame and must lose the focus.
    Scene::current().find("probe")->setActive(false);
    frame();
    EXPECT_EQ(gui::GetNameOfFocusedControl(), "");
}

TEST_F(GuiTest, SingleLineFieldDropsNewlinesTextAreaKeepsThem) {
    std::string line, area;
    probe([&] {
        gui::SetNextControlName("line");
        line = gui::TextField({0, 0, 300, 40}, line);
        gui::SetNextControlName("area");
        area = gui::TextArea({0, 100, 300, 120}, area, 80);
    });
    gui::FocusControl("line");
    frame();
    // Newlines arrive both inside typed text and by the Return key; the field must drop both and
    // the area keep both.
    typeText("a\nb");
    key(Key::Return);
    EXPECT_EQ(line, "ab");
    gui::FocusControl("area");
    frame();
    typeText("a\nb");
    key(Key::Return);
    EXPECT_EQ(area, "a\nb\n");
}

TEST_F(GuiTest, PasswordFieldDrawsTheMaskCharacterOnly) {
    std::string pw;
    probe([&] {
        gui::SetNextControlName("pw");
        pw = gui::PasswordField({0, 0, 300, 40}, pw, U'#', 4);
    });
    gui::FocusControl("pw");
    frame();
    typeText("secret");
    EXPECT_EQ(pw, "secr");
    gui::FocusControl("");
    frame();
    auto texts = drawnTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "####");
    // Changed from outside, the string must show at once: two characters, two masks.
    pw = "ab";
    frame();
    EXPECT_EQ(drawnTexts(), (std::vector<std::string>{"##"}));
}

TEST_F(GuiTest, DisabledFieldIgnoresTyping) {
    std::string t = "keep";
    probe([&] {
        gui::enabled = false;
        gui::SetNextControlName("f");
        t = gui::TextField({0, 0, 300, 40}, t);
    });
    gui::FocusControl("f");
    frame();
    typeText("x");
    key(Key::Backspace);
    EXPECT_EQ(t, "keep");
}

/*
 * Runs retained UI elements in a headless engine and checks where they are placed, what they draw
 * and which events they send. Input is fed first and takes effect in the frame that follows;
 * results are then read from the elements, from the buttons and labels recorded for the last
 * frame, and from a receiver that stores calls made by name. A button therefore needs one frame
 * before it can be looked up, and its record must not be used after the next frame. Sizes are
 * given in canvas units and come out doubled in physical pixels.
 */
#include <gtest/gtest.h>

#include "engine/core/application.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/gui/gui.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/internal.h"
#include "engine/gui/recording.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_input_field.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_panel.h"
#include "tests/support/headless_engine.h"

using namespace eng;
using namespace eng::ui;

namespace {
// Receives by-name calls and remembers them.
struct Receiver : Component {
    // Method name and argument of each call, in the order of arrival.
    std::vector<std::pair<std::string, Value>> calls;
    void awake() override {
        // The lambda keeps the pointer m itself, which stays valid because it points to a string
        // literal.
        for (const char* m : {"setBoard0", "answer", "changed"})
            bind(m, [this, m](const Value& v) { calls.push_back({m, v}); });
    }
};

// An immediate-mode button that covers a large area, so it counts the taps that the retained UI
// above it lets through.
struct ImmediateButton : Component {
    int clicks = 0;
    Rect rect{0, 0, 1080, 1920};
    void onGUI() override {
        if (gui::Button(rect, "under")) ++clicks;
    }
};
}  // namespace

class UITest : public ludotest::HeadlessEngineTest {
protected:
    UITest() : HeadlessEngineTest({1240, 1920}) {}  // canvas scale 2 with the reference width 620
    // Runs once for the whole suite. The types have to be registered before a scene text can
    // create UI components by their type name.
    static void SetUpTestSuite() {
        ASSERT_TRUE(gui::init(LUDO_SOURCE_DIR "/assets/fonts"));
        registerTypes();
    }
    // Press and release each get a frame of their own, so the GUI sees the pointer go down before
    // it goes up.
    void tap(Vec2 p) {
        Input::feedPointerDown(p);
        frame();
        Input::feedPointerUp(p);
        frame();
    }
    // Finds a button of the last frame by its text, or by its style if it has no text. A button
    // with text is not found by its style: the one with style "Button-Board0" below answers only
    // to "Board 1". The pointer is good until the next frame.
    const gui::RecordedButton* recorded(const std::string& textOrStyle) {
        for (const auto& b : gui::lastFrameButtons())
            if (b.text == textOrStyle || (b.text.empty() && b.style == textOrStyle)) return &b;
        return nullptr;
    }
};

TEST_F(UITest, PlacementFollowsAnchorPivotPositionAndScale) {
    Scene& s = Scene::current();
    auto* panelObj = s.create("Panel");
    auto* panel = panelObj->addComponent<UIPanel>();
    panel->size = {300, 200};  // centred: 600 x 400 physical
    // The screen centre is (620, 960), so the left edge is 620 − 300 = 320 and the top is 960 −
    // 200 = 760.
    EXPECT_EQ(panel->screenRect(), (Rect{320, 760, 600, 400}));
    auto* childObj = s.create("Child", panelObj);
    auto* child = childObj->addComponent<UIPanel>();
    child->size = {100, 50};
    child->anchor = {1, 1};  // the panel's top-right corner
    child->pivot = {1, 1};
    childObj->transform().setLocalPosition({-10, -20, 0});  // 10 left, 20 down
    // Positions count upwards while screen rectangles count downwards, so −20 moves the child
    // down. Its right edge is the panel's 920 less 10 · 2, and its top is 760 + 20 · 2.
    EXPECT_EQ(child->screenRect(), (Rect{920 - 20 - 200, 760 + 40, 200, 100}));
    // scaling the panel's object shrinks both about the panel's centre
    panelObj->transform().setLocalScale({0.5f, 0.5f, 1});
    EXPECT_EQ(panel->screenRect(), (Rect{470, 860, 300, 200}));
    // The panel's scale of 0.5 cancels the canvas scale of 2, so the child's size and offsets now
    // count one to one: right edge 770 − 10, top 860 + 20.
    EXPECT_EQ(child->screenRect(), (Rect{770 - 10 - 100, 860 + 20, 100, 50}));
    // an object without a UI element in between stands for its parent's rectangle
    auto* mid = s.create("Group");
    mid->transform().setLocalScale({0.5f, 0.5f, 1});
    auto* inner = s.create("Inner", mid)->addComponent<UIPanel>();
    inner->size = {100, 100};
    // The group has no rectangle of its own, yet its scale counts: 100 · 2 · 0.5 = 100, centred on
    // the screen.
    EXPECT_EQ(inner->screenRect(), (Rect{570, 910, 100, 100}));
    // stretch fills the parent (plus its size)
    auto* fill = s.create("Fill", panelObj)->addComponent<UIPanel>();
    fill->stretch = true;
    fill->size = {0, 0};
    EXPECT_EQ(fill->screenRect(), panel->screenRect());
}

TEST_F(UITest, ButtonFromSceneDataCallsAMethodByNameAndIsRecorded) {
    ASSERT_TRUE(Scene::current().loadText(R"({"objects": [
        {"name": "Panel-BoardChooser", "components": [{"type": "UIPanel", "values": {"size": [400, 300]}}]},
        {"name": "Button-Board0", "parent": "Panel-BoardChooser", "position": [0, 50, 0],
         "components": [{"type": "UIButton", "values": {"size": [200, 60],
            "onClick": {"target": "Receiver", "method": "setBoard0"}}}]},
        {"name": "Text", "parent": "Button-Board0",
         "components": [{"type": "UILabel", "values": {"text": "Board 1", "stretch": true, "size": [0, 0]}}]},
        {"name": "Receiver", "components": []}
    ]})"));
    // The scene text leaves this object without components, so the test adds its own receiver
    // before the tap. The button finds it by the object name given in onClick.
    auto* rx = Scene::current().find("Receiver")->addComponent<Receiver>();
    frame();
    // The button has no text of its own; it is recorded under the text of its child label, while
    // its style is the object's name.
    const auto* b = recorded("Board 1");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->style, "Button-Board0");
    EXPECT_EQ(b->rect, (Rect{420, 800, 400, 120}));  // 50 up from the centre, scale 2
    EXPECT_TRUE(b->enabled);
    ASSERT_FALSE(gui::lastFrameLabels().empty());
    EXPECT_EQ(gui::lastFrameLabels().back().text, "Board 1");
    // The centre is worked out before tap runs its frames. After that b must not be read any more.
    tap(b->rect.center());
    ASSERT_EQ(rx->calls.size(), 1u);
    EXPECT_EQ(rx->calls[0].first, "setBoard0");
    // hidden with its panel: not drawn, not pressable
    Scene::current().find("Panel-BoardChooser")->setActive(false);
    frame();
    EXPECT_EQ(recorded("Board 1"), nullptr);
    // This point lies inside the rectangle the button had while its panel was active.
    tap({620, 820});
    EXPECT_EQ(rx->calls.size(), 1u);
}

TEST_F(UITest, ButtonFunctionArgumentsAndInteractable) {
    Scene& s = Scene::current();
    auto* rx = s.create("Receiver")->addComponent<Receiver>();
    auto* btn = s.create("Button-Close")->addComponent<UIButton>();
    btn->size = {60, 60};
    int fn = 0;
    btn->onClicked = [&] { ++fn; };
    // With the last field true, the call carries the fixed argument −1. The toggle and input field
    // tests pass false and receive the control's own value instead.
    btn->onClick.add({"Receiver", "answer", Value(-1), true});
    frame();
    const auto* rec = recorded("Button-Close");  // no text: found by its name
    ASSERT_NE(rec, nullptr);
    const eng::Vec2 centre = rec->rect.center();  // the record goes with the next frame
    tap(centre);
    EXPECT_EQ(fn, 1);
    ASSERT_EQ(rx->calls.size(), 1u);
    EXPECT_EQ(rx->calls[0].second, Value(-1));
    // A button that is not interactable is still drawn and recorded, but as not enabled, and a tap
    // on it runs no handler.
    btn->interactable = false;
    frame();
    EXPECT_FALSE(recorded("Button-Close")->enabled);
    tap(centre);
    EXPECT_EQ(fn, 1);
}

TEST_F(UITest, RetainedUIIsAboveTheImmediateGUI) {
    Scene& s = Scene::current();
    auto* imm = s.create("Shell")->addComponent<ImmediateButton>();
    imm->guiDepth = -100;  // even the topmost immediate-mode control
    auto* dialog = s.create("Dialog")->addComponent<UIPanel>();
    dialog->size = {300, 300};
    dialog->color = Color::white();
    auto* ok = s.create("OK", dialog->gameObject())->addComponent<UIButton>();
    ok->text = "OK";
    ok->size = {100, 40};
    int okClicks = 0;
    ok->onClicked = [&] { ++okClicks; };
    // OK covers x 520 to 720 and y 920 to 1000. The dialog covers x 320 to 920 and y 660 to 1260,
    // so the second tap hits its panel only, and the panel has to keep it from the button
    // underneath.
    tap({620, 960});  // on OK
    EXPECT_EQ(okClicks, 1);
    tap({620, 1200});  // on the dialog's panel, off the button
    EXPECT_EQ(imm->clicks, 0);
    tap({100, 100});  // outside the dialog
    EXPECT_EQ(imm->clicks, 1);
}

TEST_F(UITest, ToggleFlipsAndSendsTheValue) {
    Scene& s = Scene::current();
    auto* rx = s.create("Receiver")->addComponent<Receiver>();
    auto* t = s.create("Toggle-Ads")->addComponent<UIToggle>();
    t->size = {200, 40};
    t->text = "Ads";
    t->onValueChanged.add({"Receiver", "changed", {}, false});
    frame();
    tap(recorded("Ads")->rect.center());
    EXPECT_TRUE(t->isOn);
    ASSERT_EQ(rx->calls.size(), 1u);
    EXPECT_EQ(rx->calls[0].second, Value(true));
    t->setIsOn(true);  // no change: no event
    EXPECT_EQ(rx->calls.size(), 1u);
    // The toggle really changes from on to off here, and still no event may go out.
    t->setIsOnWithoutNotify(false);
    EXPECT_EQ(rx->calls.size(), 1u);
}

TEST_F(UITest, InputFieldTakesTypingUpToItsLimitAndKeepsItsLabelInStep) {
    Scene& s = Scene::current();
    auto* rx = s.create("Receiver")->addComponent<Receiver>();
    auto* fieldObj = s.create("InputField");
    auto* field = fieldObj->addComponent<UIInputField>();
    field->size = {300, 50};
    field->characterLimit = 4;
    // The label is named by its object, here a child of the field, and receives the field's text.
    field->textObject = "Text";
    auto* label = s.create("Text", fieldObj)->addComponent<UILabel>();
    label->stretch = true;
    label->size = {0, 0};
    field->onValueChanged.add({"Receiver", "changed", {}, false});
    frame();
    Input::feedText("abc");
    frame();
    EXPECT_EQ(field->text, "") << "not focused";
    // The field is centred on the screen, so this tap gives it the focus. The text typed before
    // that is lost and does not appear later.
    tap({620, 960});
    EXPECT_TRUE(field->isFocused());
    Input::feedText("abcdef");
    frame();
    EXPECT_EQ(field->text, "abcd");
    EXPECT_EQ(label->text, "abcd");
    Input::feedKeyDown(Key::Backspace);
    frame();
    EXPECT_EQ(label->text, "abc");
    // One call for the whole typed text, cut to four characters, and one for Backspace. The text
    // typed without focus sent none.
    ASSERT_EQ(rx->calls.size(), 2u);
    EXPECT_EQ(rx->calls.back().second, Value(std::string("abc")));
    field->setText("");
    // Focus can also be given from code, without a tap. The field was emptied first, so the label
    // must show just the new character.
    field->focus();
    frame();
    Input::feedText("z");
    frame();
    EXPECT_EQ(label->text, "z");
}

// With its text shown by a label, the field's cursor stands after the text,
// where the next character goes (it was drawn at the field's left edge, in
// front of the text).
TEST_F(UITest, InputFieldCursorFollowsTheTextOfItsLabel) {
    Scene& s = Scene::current();
    auto* fieldObj = s.create("InputField");
    auto* field = fieldObj->addComponent<UIInputField>();
    field->size = {300, 50};
    field->textObject = "Text";
    auto* label = s.create("Text", fieldObj)->addComponent<UILabel>();
    label->stretch = true;
    label->alignment = Anchor::MiddleLeft;
    // Collects the texts as they are drawn, cursor included. Comparing the whole list also shows
    // that the text is drawn once, and not by both the field and its label.
    auto drawn = [] {
        std::vector<std::string> out;
        for (const auto& c : gui::detail::ctx().cmds)
            if (c.type == gui::detail::DrawCmd::Type::Text) out.push_back(c.text);
        return out;
    };
    frame();
    field->focus();
    frame();
    Input::feedText("abc");
    frame();
    EXPECT_EQ(drawn(), std::vector<std::string>{"abc|"});
    Input::feedKeyDown(Key::Backspace);
    frame();
    EXPECT_EQ(drawn(), std::vector<std::string>{"ab|"});
    EXPECT_EQ(label->text, "ab") << "the cursor is not part of the text";
    ASSERT_NE(gui::lastFrameLabels().size(), 0u);
    // The recorded label leaves out the cursor, although the draw command contains it.
    EXPECT_EQ(gui::lastFrameLabels().back().text, "ab");
    gui::FocusControl("");
    frame();
    frame();
    EXPECT_EQ(drawn(), std::vector<std::string>{"ab"}) << "no cursor without the keyboard";
}

TEST_F(UITest, LabelStripsRichTextTags) {
    // The last "<" opens no tag and has no closing bracket, so it has to stay in the text.
    EXPECT_EQ(stripRichText("Welcome to <color=#FF0000FF>Ludo</color>, <b>have fun</b> <3"),
              "Welcome to Ludo, have fun <3");
}

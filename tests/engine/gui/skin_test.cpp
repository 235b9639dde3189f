/*
 * Checks how a GUI skin is read from JSON text or loaded by path, and how controls pick their
 * styles from it. The first test inspects parsed Style objects directly. The next two draw
 * controls inside a probe callback, let frames pass and then look at the style name recorded for
 * the drawn control. A skin given to setSkin is the one gui::skin() returns, so it has to be set
 * before the frame that draws. The last test goes through three shipped skins in ascending scale
 * and compares them with a fixed list of style names.
 */
#include "engine/gui/skin.h"
#include "gui_fixture.h"

using namespace eng;

TEST_F(GuiTest, SkinFromTextWithBasedOnStatesAndAlignment) {
    auto skin = std::make_shared<gui::Skin>();
    // Special refers to Base before Base appears in the text, and its own fontSize of 30 competes
    // with 20 for the whole skin, so this input covers both late resolution and precedence.
    ASSERT_TRUE(skin->parse(R"({"name": "t", "fontSize": 20, "styles": {
        "Special": {"basedOn": "Base", "fontSize": 30, "hover": {"textColor": "#00ff00"}},
        "Base": {"normal": {"background": "#ff000080", "textColor": "#ffffff"},
                 "alignment": "LowerRight", "padding": [1, 2, 3, 4], "bold": true, "wordWrap": true}}})"));
    const gui::Style* s = skin->find("Special");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->name, "Special");
    EXPECT_EQ(s->fontSize, 30);
    EXPECT_TRUE(s->bold);
    EXPECT_EQ(s->alignment, Anchor::LowerRight);
    EXPECT_EQ(s->padding, (gui::Edges{1, 2, 3, 4}));
    // The fourth hex pair is alpha: 0x80 is 128, and 128 / 255 is about 0.502. The tolerance
    // absorbs float rounding.
    EXPECT_NEAR(s->normal.background.a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(s->hover.textColor, (Color{0, 1, 0, 1}));
    EXPECT_EQ(s->hover.background, s->normal.background) << "a state copies normal for what it leaves out";
    EXPECT_EQ(s->onNormal.textColor, s->normal.textColor);
    EXPECT_EQ(skin->fontSize(), 20);
    EXPECT_TRUE(skin->has("button")) << "default styles stay";
    EXPECT_FALSE(skin->parse("{not json"));
}

TEST_F(GuiTest, MissingStyleWarnsOnceAndFallsBackToTheControlDefault) {
    probe([&] {
        gui::Button({0, 0, 100, 40}, "b", "NoSuchStyle");
        gui::Label({0, 50, 100, 40}, "l", "NoSuchStyle");
        gui::Button({0, 100, 100, 40}, "c", gui::skin().style("AlsoMissing"));
    });
    frames(3);
    EXPECT_EQ(recorded("b")->style, "button");
    EXPECT_EQ(gui::lastFrameLabels().at(0).style, "label");
    int warnings = 0;
    for (const auto& e : Log::peek())
        if (e.text.find("NoSuchStyle") != std::string::npos) ++warnings;
    // Two controls over three frames ask for this name six times, so a count of one shows that the
    // warning is tied to the name, not to the control or the frame.
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(logged("AlsoMissing"));
}

TEST_F(GuiTest, SetSkinChangesTheStylesControlsUse) {
    auto skin = std::make_shared<gui::Skin>();
    ASSERT_TRUE(skin->parse(R"({"styles": {"button": {"fixedWidth": 77}, "Players1": {"basedOn": "button"}}})"));
    gui::setSkin(skin);
    // Comparing addresses proves that setSkin installs this very object and not a copy.
    EXPECT_EQ(&gui::skin(), skin.get());
    probe([&] { gui::Button({0, 0, 100, 40}, "x", "Players1"); });
    frame();
    EXPECT_EQ(recorded("x")->style, "Players1");
    EXPECT_FLOAT_EQ(gui::skin().find("Players1")->fixedWidth, 77);
}

// The shipped skins: every style the screens name, with its pictures.
TEST_F(GuiTest, ShippedSkinsHaveEveryStyleTheScreensUse) {
    const char* names[] = {"_100p", "_150p", "_200p"};
    const char* styles[] = {"button",
                            "label",
                            "box",
                            "toggle",
                            "window",
                            "textField",
                            "textArea",
                            "horizontalSlider",
                            "horizontalSliderThumb",
                            "verticalScrollbar",
                            "Players1",
                            "Players2",
                            "Players3",
                            "Players4",
                            "AlertRed",
                            "ButtonTiny",
                            "xButton",
                            "Chat",
                            "PopupWindow",
                            "musicSlider",
                            "musicSliderThumb",
                            "soundSliderThumb",
                            "onOffSlider",
                            "onOffSliderThumb",
                            "SliderLabel",
                            "TextFieldWithX",
                            "Dot",
                            "Rating"};
    int previousButtonFont = 0;
    for (const char* n : names) {
        // Cleared before each load, so that the log checks below blame only the skin of this
        // round.
        Log::clear();
        auto skin = gui::Skin::load(std::string("GUI/") + n);
        ASSERT_TRUE(skin) << n;
        for (const char* s : styles) {
            const gui::Style* st = skin->find(s);
            ASSERT_NE(st, nullptr) << n << " lacks " << s;
        }
        EXPECT_FALSE(logged("missing")) << n << ": a picture of the skin is missing";
        EXPECT_FALSE(logged("not found")) << n;
        // These names must also stand in the styles list: its ASSERT_NE is what makes it valid to
        // use the result of find() here without a null check.
        for (const char* s : {"button", "Players1", "PopupWindow", "musicSlider", "onOffSliderThumb", "xButton"})
            EXPECT_TRUE(skin->find(s)->normal.image && skin->find(s)->normal.image->valid()) << n << " " << s;
        int font = skin->find("button")->fontSize;
        EXPECT_GT(font, previousButtonFont) << "fonts grow with the scale";
        previousButtonFont = font;
    }
    for (int size : {16, 24, 32}) {
        auto sizes = gui::fontSizes();
        EXPECT_NE(std::find(sizes.begin(), sizes.end(), size), sizes.end()) << size;
    }
}

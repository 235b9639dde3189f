#include "engine/gui/gui_layout.h"
#include "gui_fixture.h"

using namespace eng;
namespace L = eng::gui::layout;

// The built-in button style has a margin of 4 on every side.
TEST_F(GuiTest, HorizontalGroupWithFlexibleSpacesSpreadsThreeButtons) {
    int clicksB = 0;
    probe([&] {
        L::BeginArea({20, 10, 600, 400});
        L::BeginHorizontal();
        L::Button("A", {L::Width(100)});
        L::FlexibleSpace();
        if (L::Button("B", {L::Width(100)})) ++clicksB;
        L::FlexibleSpace();
        L::Button("C", {L::Width(100)});
        L::EndHorizontal();
        L::EndArea();
    });
    frame();
    ASSERT_NE(recorded("A"), nullptr);
    float y = recorded("A")->rect.y;
    EXPECT_FLOAT_EQ(recorded("A")->rect.x, 24);
    EXPECT_FLOAT_EQ(recorded("B")->rect.x, 270);  // centred: 20 + 300 - 50
    EXPECT_FLOAT_EQ(recorded("C")->rect.x, 516);  // right edge at 620 - 4
    EXPECT_FLOAT_EQ(recorded("C")->rect.width, 100);
    EXPECT_FLOAT_EQ(y, 14);
    EXPECT_FLOAT_EQ(recorded("B")->rect.y, y);
    tap(recorded("B")->rect.center());
    EXPECT_EQ(clicksB, 1);
}

TEST_F(GuiTest, ButtonsWithoutWidthShareTheRowAndSpaceIsFixed) {
    probe([&] {
        L::BeginArea({0, 0, 300, 100});
        L::BeginHorizontal();
        L::Button("AB");
        L::Space(20);
        L::Button("BA");
        L::EndHorizontal();
        L::EndArea();
    });
    frame();
    const auto* l = recorded("AB");
    const auto* r = recorded("BA");
    ASSERT_TRUE(l && r);
    EXPECT_FLOAT_EQ(l->rect.width, r->rect.width);
    // margins 4, the space 20 between them: 4 + w + 4 + 20 + 4 + w + 4 = 300
    EXPECT_FLOAT_EQ(l->rect.width, 132);
    EXPECT_FLOAT_EQ(r->rect.x, 4 + 132 + 4 + 20 + 4);
}

TEST_F(GuiTest, FlexibleSpacesCentreAScrollViewAndItsRowsScroll) {
    Vec2 scroll{0, 0};
    int rows = 3;
    probe([&] {
        L::BeginArea({0, 0, 600, 400});
        L::BeginHorizontal();
        L::FlexibleSpace();
        L::BeginVertical();
        L::FlexibleSpace();
        scroll = L::BeginScrollView(scroll, {L::Width(300)});
        for (int i = 0; i < rows; ++i) L::Button("row" + std::to_string(i), {L::Height(48)});
        L::EndScrollView();
        L::FlexibleSpace();
        L::EndVertical();
        L::FlexibleSpace();
        L::EndHorizontal();
        L::EndArea();
    });
    frame();
    // content: 3 rows of 48 with collapsed margins of 4 = 160 high
    ASSERT_NE(recorded("row0"), nullptr);
    EXPECT_EQ(recorded("row0")->rect, (Rect{154, 124, 292, 48}));
    EXPECT_FLOAT_EQ(recorded("row2")->rect.y, 124 + 2 * 52);
    // more rows than fit: the view takes the whole height and scrolls
    rows = 20;
    frame();
    frame();
    EXPECT_FLOAT_EQ(recorded("row0")->rect.y, 4);
    scroll = {0, 104};
    frame();
    EXPECT_EQ(recorded("row0"), nullptr);
    ASSERT_NE(recorded("row2"), nullptr);
    EXPECT_FLOAT_EQ(recorded("row2")->rect.y, 4);
}

TEST_F(GuiTest, LayoutOutsideAnAreaStacksControlsDownTheScreen) {
    probe([&] {
        L::Label("one", {L::Height(30)});
        L::Label("two", {L::Height(30)});
    });
    frame();
    const auto& ls = gui::lastFrameLabels();
    ASSERT_EQ(ls.size(), 2u);
    EXPECT_FLOAT_EQ(ls[1].rect.y - ls[0].rect.y, 34);
    EXPECT_FLOAT_EQ(ls[0].rect.width, 1080 - 8);
}

TEST_F(GuiTest, WrappedLabelGetsTheHeightOfItsLines) {
    std::string text(60, 'x');
    for (size_t i = 5; i < text.size(); i += 6) text[i] = ' ';
    probe([&] {
        L::BeginArea({0, 0, 200, 800});
        L::Label(text);
        L::Button("below");
        L::EndArea();
    });
    frame();
    const auto& ls = gui::lastFrameLabels();
    ASSERT_EQ(ls.size(), 1u);
    EXPECT_GT(ls[0].rect.height, 60) << "several lines";
    EXPECT_GE(recorded("below")->rect.y, ls[0].rect.y + ls[0].rect.height);
}

// A screen that changes between the Layout pass and a later pass of the
// same frame (a click closes one screen and opens another) asks for groups
// the Layout pass never made; nested ones must stay valid until they end.
TEST_F(GuiTest, GroupsMissingFromTheLayoutPassNestSafely) {
    bool extra = false;
    probe([&] {
        if (eng::GuiEvent::current().pass == eng::GuiPass::Layout) return;
        if (!extra) return;
        eng::Vec2 scroll = eng::gui::layout::BeginScrollView({0, 0});
        (void)scroll;
        for (int row = 0; row < 3; ++row) {
            eng::gui::layout::BeginHorizontal();
            eng::gui::layout::BeginVertical();
            eng::gui::layout::Button("inner");
            eng::gui::layout::EndVertical();
            eng::gui::layout::Button("row");
            eng::gui::layout::EndHorizontal();
        }
        eng::gui::layout::EndScrollView();
    });
    frame();
    extra = true;
    frames(2);  // under ASan this read freed group entries before
    EXPECT_TRUE(logged("differ from the Layout pass"));
}

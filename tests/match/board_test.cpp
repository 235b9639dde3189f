// Board selection: the stored board, the chooser panel, a stored index that
// names no board.
#include "engine/gui/gui_system.h"
#include "engine/gui/recording.h"
#include "match/board_control.h"
#include "tests/match/match_fixture.h"

namespace matchtest {
namespace {
using eng::Preferences;
using ludo::BoardControl;

class Boards : public MatchTest {
protected:
    // Looks at all three boards, so it fails both when the wanted board is hidden and when a
    // second one is left visible.
    void expectVisible(int board) {
        for (int b = 0; b < 3; ++b)
            EXPECT_EQ(object("Board" + std::to_string(b))->activeSelf(), b == board) << "board " << b;
    }
};

TEST_F(Boards, WithoutAStoredChoiceBoardZeroIsActive) {
    EXPECT_EQ(BoardControl::activeBoard, 0);
    expectVisible(0);
    // The default must not be written, so that a missing key keeps meaning that the player has not
    // chosen.
    EXPECT_FALSE(Preferences::hasKey("ActiveBoard"));
}

TEST_F(Boards, AChosenBoardIsShownStoredAndRestoredAfterARestart) {
    ASSERT_TRUE(eng::Messaging::send("Panel-BoardChooser", "OpenBoardChooser"));
    EXPECT_TRUE(InitState::showPanelUI);
    EXPECT_TRUE(object("BoardChooserPanel")->activeSelf());
    eng::Messaging::send("Panel-BoardChooser", "setBoard2");
    EXPECT_FALSE(InitState::showPanelUI);
    EXPECT_FALSE(object("BoardChooserPanel")->activeSelf());
    EXPECT_EQ(BoardControl::activeBoard, 2);
    expectVisible(2);
    // After the restart the board has to come from the stored key, not from what the earlier
    // session had in memory.
    restartApplication();
    EXPECT_EQ(BoardControl::activeBoard, 2);
    expectVisible(2);
    EXPECT_EQ(Preferences::getInt("ActiveBoard"), 2);
}

TEST_F(Boards, ThePanelShowsABoardButtonPerBoardThatAPlayerCanTouch) {
    // The scene leaves the panel object empty; the chooser fills it.
    ASSERT_TRUE(eng::gui::init());  // record what the GUI draws
    eng::Messaging::send("Panel-BoardChooser", "OpenBoardChooser");
    frames(1);
    // These point at buttons of the last recorded frame, so they are used only before the next
    // frames() call.
    std::vector<const eng::gui::RecordedButton*> boards;
    // rfind() with position 0 tests for a prefix: it can match only at the start of the style
    // name.
    for (const auto& b : eng::gui::lastFrameButtons())
        if (b.style.rfind("Button-Board", 0) == 0 && b.enabled) boards.push_back(&b);
    ASSERT_EQ(boards.size(), 3u);
    EXPECT_EQ(boards[1]->image, "GUI/Board1");
    tap(boards[1]->rect.center());
    EXPECT_FALSE(InitState::showPanelUI);
    EXPECT_EQ(BoardControl::activeBoard, 1);
    expectVisible(1);
    // A new frame has to be drawn before the recording can show that the buttons are gone.
    frames(1);
    for (const auto& b : eng::gui::lastFrameButtons())
        EXPECT_NE(b.style.rfind("Button-Board", 0), 0u) << "panel hidden";
}

TEST_F(Boards, ChoosingTheActiveBoardOnlyClosesThePanel) {
    eng::Messaging::send("Panel-BoardChooser", "OpenBoardChooser");
    // Board 0 is already active, so the panel closes but no key may appear.
    eng::Messaging::send("Panel-BoardChooser", "ChangeBoard", 0);
    EXPECT_FALSE(InitState::showPanelUI);
    EXPECT_FALSE(Preferences::hasKey("ActiveBoard")) << "nothing stored";
}

TEST_F(Boards, AStoredIndexThatNamesNoBoardShowsBoardZero) {
    // Valid indices are 0 to 2; 7 lies above them, and the -1 sent further down tests the other
    // end.
    Preferences::setInt("ActiveBoard", 7);
    Preferences::save();
    restartApplication();
    EXPECT_TRUE(logged("is not a board"));
    EXPECT_EQ(BoardControl::activeBoard, 0);
    expectVisible(0);
    eng::Messaging::send("GameLudo", "changeBoard", -1);
    EXPECT_EQ(BoardControl::activeBoard, 0);
}

}  // namespace
}  // namespace matchtest

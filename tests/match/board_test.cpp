// Board selection: the stored board, the chooser panel, a stored index that
// names no board.
#include "match/board_control.h"
#include "tests/match/match_fixture.h"

namespace matchtest {
namespace {
using eng::Preferences;
using ludo::BoardControl;

class Boards : public MatchTest {
protected:
    void expectVisible(int board) {
        for (int b = 0; b < 3; ++b)
            EXPECT_EQ(object("Board" + std::to_string(b))->activeSelf(), b == board) << "board " << b;
    }
};

TEST_F(Boards, WithoutAStoredChoiceBoardZeroIsActive) {
    EXPECT_EQ(BoardControl::activeBoard, 0);
    expectVisible(0);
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
    restartApplication();
    EXPECT_EQ(BoardControl::activeBoard, 2);
    expectVisible(2);
    EXPECT_EQ(Preferences::getInt("ActiveBoard"), 2);
}

TEST_F(Boards, ChoosingTheActiveBoardOnlyClosesThePanel) {
    eng::Messaging::send("Panel-BoardChooser", "OpenBoardChooser");
    eng::Messaging::send("Panel-BoardChooser", "ChangeBoard", 0);
    EXPECT_FALSE(InitState::showPanelUI);
    EXPECT_FALSE(Preferences::hasKey("ActiveBoard")) << "nothing stored";
}

TEST_F(Boards, AStoredIndexThatNamesNoBoardShowsBoardZero) {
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

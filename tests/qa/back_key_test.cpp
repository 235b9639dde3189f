// The back key (Escape) on the screens that a player can leave with it: the
// main menu asks before quitting, an open dialog or panel closes as its close
// button does, and the press never reaches the screen below.
#include "tests/qa/player.h"

namespace qa {
namespace {

std::string lastGalleryAnswer(const json& s) {
    std::string answer;
    for (const auto& e : s["log"]) {
        std::string line = e[1];
        if (line.rfind("Dialog gallery: ", 0) == 0) answer = line;
    }
    return answer;
}

bool anyDialogUp(const json& s) {
    for (const auto& [kind, d] : s["dialogs"].items())
        if (d["phase"] != "hidden") return true;
    return false;
}

// Each kind of the dialog gallery, opened twice: once closed by its close
// button, once by the back key; both give the caller the same answer, and
// the gallery under the dialog stays open.
TEST(BackKey, EveryDialogClosesAsItsCloseButtonDoes) {
    Player g;
    g.p.ok("set DebugMode true");
    g.p.ok("frames 2");
    g.press("Dialogs");
    g.p.ok("wait 0.5");
    struct Kind {
        const char* galleryButton;
        const char* closeButton;
    };
    for (Kind k :
         {Kind{"Information", "Button-Close"}, Kind{"Yes / No", "DIALOG_NO"}, Kind{"Menu", "Button-Close"},
          Kind{"Text input", "Button-Close"}, Kind{"Countdown", "Button-Close"}, Kind{"Quit game", "DIALOG_NO"}}) {
        SCOPED_TRACE(k.galleryButton);
        g.press(k.galleryButton);
        g.p.ok("wait 0.8");
        g.press(k.closeButton);
        g.p.ok("wait 0.6");
        std::string byButton = lastGalleryAnswer(g.state());
        ASSERT_FALSE(byButton.empty());

        g.press(k.galleryButton);
        g.p.ok("wait 0.8");
        ASSERT_TRUE(anyDialogUp(g.state()));
        g.p.ok("key Escape");
        g.p.ok("wait 0.6");
        json s = g.state();
        EXPECT_FALSE(anyDialogUp(s));
        EXPECT_EQ(lastGalleryAnswer(s), byButton);
        EXPECT_TRUE(hasButton(s, "Information")) << "the gallery under the dialog stays";
    }
    // The gallery itself, then the main menu's question.
    g.p.ok("key Escape");
    g.p.ok("frames 2");
    json s = g.state();
    EXPECT_FALSE(hasButton(s, "Information"));
    EXPECT_EQ(s["dialogs"]["RequesterQuitGame"]["open"], false) << "the press that closed the gallery went no further";
    g.p.ok("key Escape");
    g.p.ok("frames 2");
    EXPECT_EQ(g.state()["dialogs"]["RequesterQuitGame"]["open"], true);
}

TEST(BackKey, TheBoardChooserClosesAndTheSettingsScreenStays) {
    Player g;
    g.press("SETTINGS");
    g.p.ok("wait 0.6");
    g.press("CHANGE_BOARD");
    g.p.ok("frames 2");
    ASSERT_EQ(g.state()["showPanelUI"], true);
    g.p.ok("key Escape");
    g.p.ok("frames 2");
    json s = g.state();
    EXPECT_EQ(s["showPanelUI"], false);
    EXPECT_EQ(s["showSettings"], true) << "the release went on to the settings screen";
    g.p.ok("key Escape");  // now it is the settings screen's
    g.p.ok("frames 2");
    EXPECT_EQ(g.state()["showSettings"], false);
}

TEST(BackKey, TheStarRatingScreenHasAVisibleCloseButton) {
    Player g;
    g.p.ok("set DebugMode true");
    g.p.ok("frames 2");
    g.press("Test Rating");
    g.p.ok("frames 3");
    json s = g.state();
    ASSERT_EQ(s["rating"]["open"], true);
    ASSERT_TRUE(hasButton(s, "xButton"));
    g.press("xButton");
    g.p.ok("frames 2");
    s = g.state();
    EXPECT_EQ(s["rating"]["open"], false);
    EXPECT_EQ(s["rating"]["showRating"], false) << "the press on the close button chose a star";
    EXPECT_EQ(s["sounds"], json::array({0})) << "the button's sound, not the rating's";
    EXPECT_TRUE(hasButton(s, "PLAY"));
}

// The share box and the chat input close on the back key with the closing
// sound (2), as the instructions do; the main menu under them neither quits
// nor asks to.
TEST(BackKey, TheSharePanelAndTheChatInputCloseWithTheClosingSound) {
    for (const char* panel : {"showShare", "showInputChat", "showInstructions"}) {
        SCOPED_TRACE(panel);
        Player g;
        g.p.ok(std::string("set ") + panel + " true");
        g.p.ok("frames 2");
        g.state();  // sounds so far
        g.p.ok("key Escape");
        g.p.ok("frames 2");
        json s = g.state();
        EXPECT_EQ(s[panel], false);
        EXPECT_EQ(s["sounds"], json::array({2}));
        EXPECT_EQ(s["dialogs"]["RequesterQuitGame"]["open"], false);
        EXPECT_TRUE(hasButton(s, "PLAY"));
    }
}

}  // namespace
}  // namespace qa

// What each kind does beyond answering: the menu's split and size, the text
// input's counter, the countdown, the quick message, the quit dialog, the
// controller's sounds and font, the single instances and the touch shield.
#include <map>

#include "dialogs/quick_message.h"
#include "dialogs/requester_info_ok.h"
#include "dialogs/requester_input_text.h"
#include "dialogs/requester_menu.h"
#include "dialogs/requester_quit_game.h"
#include "dialogs/requester_timer.h"
#include "dialogs/requester_yn.h"
#include "engine/core/random.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_element.h"
#include "engine/ui/ui_input_field.h"
#include "engine/ui/ui_label.h"
#include "tests/dialogs/dialog_fixture.h"

namespace dialogtest {
namespace {
using namespace ludo;

// ------------------------------------------------------------------ menu

TEST_F(DialogRun, MenuShowsOneItemPerPartAndSizesFromTheSceneHeight) {
    load();
    auto* menu = RequesterMenu::instance;
    auto* panel = menu->container->getComponent<eng::ui::UIElement>();
    // Both sizes are read before the first Show, while the panel still has its scene values.
    const float base = panel->size.y, width = panel->size.x;
    // One row is an item's height plus the gap after it, and the panel grows by one row per item:
    // three items give base + 3 * row.
    const float row = menu->menuItem[0]->getComponent<eng::ui::UIElement>()->size.y + menu->SpaceBetweenMenuItems;
    struct Case {
        std::string text;
        std::vector<std::string> items;
    };
    // The text is split at commas and nothing is trimmed or dropped. " x ,,y" gives three items,
    // with the spaces kept and the middle one empty, and an empty text still gives one empty item.
    for (const Case& c :
         {Case{"A,B,C", {"A", "B", "C"}}, Case{"One,Two,Three,Four,Five", {"One", "Two", "Three", "Four", "Five"}},
          Case{"", {""}}, Case{" x ,,y", {" x ", "", "y"}}, Case{"Solo", {"Solo"}}}) {
        SCOPED_TRACE(c.text);
        // The menu is shown again without being closed in between, going from five items down to
        // one, so a height or item left from the previous showing would be noticed.
        menu->Show("Pick", nullptr, "", c.text);
        EXPECT_EQ(menu->shownItems(), c.items);
        // Every showing grows from the scene's height, not from the last one.
        EXPECT_FLOAT_EQ(panel->size.y, base + row * static_cast<float>(c.items.size()));
        EXPECT_EQ(panel->size.x, width);
        EXPECT_NE(menu->phase(), DialogPhase::Hidden);
    }
    // 0.7 s is 42 frames, enough for the opening to end. Just the last showing's item is looked
    // for as an enabled button.
    seconds(0.7f);
    for (const auto& item : {"Solo"}) EXPECT_NE(button(item), nullptr);
}

TEST_F(DialogRun, MenuOfSixPartsIsRefusedAndOpensNothing) {
    load();
    auto* menu = RequesterMenu::instance;
    auto* panel = menu->container->getComponent<eng::ui::UIElement>();
    // A copy of the size, taken before Show, to prove that the refusal happens without resizing
    // the panel.
    const eng::Vec2 before = panel->size;
    menu->Show("Pick", caller(), "answer", "1,2,3,4,5,6");
    EXPECT_TRUE(logged("MenuItems are greater than 5, Max MenuItems = 5"));
    EXPECT_EQ(menu->phase(), DialogPhase::Hidden);
    EXPECT_TRUE(menu->shownItems().empty());
    EXPECT_EQ(panel->size, before);
    // Shown before: the refusal hides the items and leaves the panel as it is.
    menu->Show("Pick", caller(), "answer", "A,B");
    seconds(0.7f);
    menu->Show("Pick", caller(), "answer", "1,2,3,4,5,6,7");
    EXPECT_TRUE(menu->shownItems().empty());
    // A refusal does not close a menu that is already open: the phase stays Open although no item
    // is left in it.
    EXPECT_EQ(menu->phase(), DialogPhase::Open);
}

// ------------------------------------------------------------------ text input

TEST_F(DialogRun, InputCounterCountsDownFromTheLimitAndZeroMeansNoLimit) {
    load();
    auto* in = RequesterInputText::instance;
    in->Show("Name", "Type", caller(), "answer", "Go", false, 100, 0, 0);
    EXPECT_EQ(ludo::labelText(in->charsLeft), "100");
    EXPECT_EQ(ludo::labelText(in->submitButtonText), "Go");
    frames(2);
    type("abc");
    EXPECT_EQ(ludo::labelText(in->charsLeft), "97");
    type("d");
    EXPECT_EQ(ludo::labelText(in->charsLeft), "96");
    type("\xc3\xa9");  // one character of two bytes
    // Five characters have been typed, so 100 - 5 = 95. Counting bytes would give 94, because the
    // last character takes two.
    EXPECT_EQ(ludo::labelText(in->charsLeft), "95");

    // A limit of 0 turns counting off, and the label is then empty instead of showing "0".
    in->Show("Name", "Type", caller(), "answer", "Go", false, 0, 0, 0);
    EXPECT_EQ(ludo::labelText(in->charsLeft), "");
    EXPECT_EQ(in->typed(), "") << "every showing starts empty";
    frames(2);
    // 150 characters are more than the 100 allowed by the first showing, so a limit carried over
    // from it would cut the text.
    std::string longText(150, 'x');
    type(longText);
    EXPECT_EQ(in->typed(), longText);
    EXPECT_EQ(ludo::labelText(in->charsLeft), "");

    // Of eight characters fed at once the first five are kept and the rest dropped, and the
    // counter stops at 0 instead of going negative.
    in->Show("Name", "Type", caller(), "answer", "Go", false, 5, 0, 0);
    frames(2);
    type("abcdefgh");
    EXPECT_EQ(in->typed(), "abcde");
    EXPECT_EQ(ludo::labelText(in->charsLeft), "0");
}

TEST_F(DialogRun, InputBackdropShowsOnlyWhenAskedAndGoesWithTheDialog) {
    load();
    auto* in = RequesterInputText::instance;
    ASSERT_NE(in->blackBG, nullptr);
    // The backdrop is set by each Show: off, then on while the dialog is still up. Reopening must
    // not depend on the earlier choice.
    in->Show("Name", "Type", nullptr, "", "Go", false);
    EXPECT_FALSE(in->blackBG->activeSelf());
    in->Show("Name", "Type", nullptr, "", "Go", true);
    EXPECT_TRUE(in->blackBG->activeSelf());
    EXPECT_EQ(ludo::labelText(in->submitButtonText), "Go");
    // Leaving out the caption gives "Submit", even though the previous showing had set "Go".
    in->Show("Name", "Type", nullptr, "");
    EXPECT_EQ(ludo::labelText(in->submitButtonText), "Submit");
    seconds(0.7f);
    in->closeRequester();
    // The backdrop and the container are both switched off once the closing has run its time.
    seconds(0.4f);
    EXPECT_FALSE(in->blackBG->activeSelf());
    EXPECT_FALSE(in->container->activeSelf());
}

// ------------------------------------------------------------------ countdown

TEST(TimerLabel, ShowsWholeMinutesAndSeconds) {
    // Parts of a second are cut off, not rounded: 125.7 becomes 125 s, which is 2 * 60 + 5 and
    // shows 02:05, and 59.99 still shows 00:59.
    const std::pair<float, const char*> cases[] = {{125.7f, "02:05"}, {600, "10:00"}, {59.99f, "00:59"},
                                                   {0.5f, "00:00"},   {61, "01:01"},  {3599, "59:59"}};
    for (const auto& [t, label] : cases) EXPECT_EQ(ludo::timerLabel(t), label) << t;
}

TEST_F(DialogRun, TimerOfZeroAnswersTrueOnTheNextFrame) {
    load();
    auto* t = RequesterTimer::instance;
    t->Show("Wait", "Soon", 0, caller(), "answer");
    // Show itself does not answer, even with no time to wait, so a caller never gets its answer
    // while it is still inside Show.
    EXPECT_TRUE(Caller::calls.empty());
    frames(1);
    ASSERT_EQ(Caller::calls.size(), 1u);
    EXPECT_EQ(Caller::calls[0].arg, eng::Value(true));
    EXPECT_FALSE(t->timerActive);
    // The answer is given as the closing starts, not when it ends.
    EXPECT_EQ(t->phase(), DialogPhase::Closing);
    EXPECT_TRUE(sounds().empty()) << "the countdown has no sound";
}

TEST_F(DialogRun, TimerShowsItsTimeHoldsAtTimeScaleZeroAndAnswersAnInactiveTarget) {
    load();
    auto* t = RequesterTimer::instance;
    t->Show("Wait", "Soon", 125.7f, caller(), "answer");
    // One frame takes 1/60 s off 125.7, which leaves about 125.68 and the same label.
    frames(1);
    EXPECT_EQ(ludo::labelText(t->timeLabel), "02:05");
    eng::Time::timeScale = 0;
    // The time left is compared exactly: at time scale 0 not even a small step may be taken off
    // during 120 frames.
    const float left = t->timer;
    frames(120);
    EXPECT_EQ(t->timer, left);
    eng::Time::timeScale = 1;
    seconds(0.7f);  // the opening animation runs on game time as well
    // Stopped early (its close button): false, even to an inactive target.
    caller()->setActive(false);
    ASSERT_TRUE(press("Button-Close"));
    ASSERT_EQ(Caller::calls.size(), 1u);
    EXPECT_EQ(Caller::calls[0].arg, eng::Value(false));
    // A further second lets the closing finish and would reveal a second answer from a countdown
    // that was still running.
    frames(60);
    EXPECT_EQ(Caller::calls.size(), 1u) << "a stopped countdown does nothing more";
    EXPECT_EQ(t->phase(), DialogPhase::Hidden);
}

// ------------------------------------------------------------------ quick message

TEST_F(DialogRun, QuickMessageStaysTwoGameSecondsAndWaitsWhileTimeStands) {
    load();
    auto* q = QuickMessage::instance;
    q->Show("Hello");
    EXPECT_EQ(sounds(), std::vector<std::string>{"message"});
    // The banner travels downwards: it starts at y 1000, rests at 0 while open and ends at -1000.
    EXPECT_EQ(q->container->transform().localPosition().y, 1000);
    seconds(0.7f);
    EXPECT_EQ(q->phase(), DialogPhase::Open);
    EXPECT_EQ(q->container->transform().localPosition().y, 0);
    eng::Time::timeScale = 0;
    // These five seconds pass at time scale 0, so they count neither towards the stay nor towards
    // an exit.
    seconds(5);
    EXPECT_EQ(q->phase(), DialogPhase::Open);
    eng::Time::timeScale = 1;
    // Game time so far is 0.7 + 1.2 = 1.9 s, just under the two seconds. The next 0.2 s makes it
    // 2.1 s and starts the exit.
    seconds(1.2f);
    EXPECT_EQ(q->phase(), DialogPhase::Open) << "1.9 s of game time";
    seconds(0.2f);
    EXPECT_EQ(q->phase(), DialogPhase::Closing);
    seconds(0.6f);
    EXPECT_EQ(q->phase(), DialogPhase::Hidden);
    EXPECT_EQ(q->container->transform().localPosition().y, -1000);
}

TEST_F(DialogRun, SecondQuickMessageLeavesWithTheFirstOnesExit) {
    load();
    auto* q = QuickMessage::instance;
    q->Show("First");
    seconds(1.0f);
    // The second message replaces the text of the banner already on screen, and the exit set by
    // the first Show stays in force.
    q->Show("Second");
    EXPECT_EQ(q->text(), "Second");
    // 1.0 + 0.95 = 1.95 s after the first Show, so the banner is still open; the next 0.1 s takes
    // it to 2.05 s.
    seconds(0.95f);
    EXPECT_EQ(q->phase(), DialogPhase::Open);
    seconds(0.1f);  // 2 s after the first Show
    EXPECT_EQ(q->phase(), DialogPhase::Closing);
    EXPECT_EQ(q->text(), "Second");
    seconds(0.6f);
    EXPECT_EQ(q->phase(), DialogPhase::Hidden);
    // The second Show's own two seconds end 3.0 s after the first Show. The clock goes from 2.65
    // to 3.65 s here, so that moment is passed with the banner already hidden.
    seconds(1.0f);  // the second message's own exit finds it gone
    EXPECT_EQ(q->phase(), DialogPhase::Hidden);
    EXPECT_EQ(sounds().size(), 2u);
}

// ------------------------------------------------------------------ quit game

std::string sceneWithGames(int ids, bool escape = false) {
    // The list of ids is copied before it is replaced, then its first `ids` entries are put back.
    // `ids` must not exceed the number of games in the scene file.
    return dialogScene([ids, escape](nlohmann::json& s) {
        auto& v = componentValues(s, "RequesterQuitGame", "RequesterQuitGame");
        auto all = v["GameBundleId"];
        v["GameBundleId"] = nlohmann::json::array();
        for (int k = 0; k < ids; ++k) v["GameBundleId"].push_back(all[k]);
        v["enableEscapeKeyChk"] = escape;
    });
}

std::vector<float> shownX(const RequesterQuitGame* q) {
    std::vector<float> xs;
    // The positions come in the order of shownGames(), so the expected lists below check the order
    // from left to right as well as the spacing.
    for (int k : q->shownGames()) xs.push_back(q->gameGO[k]->transform().localPosition().x);
    return xs;
}

TEST_F(DialogRun, QuitDialogLaysOutTheOtherGamesForOneToFourIds) {
    // Places are 210 apart and centred on 0, so two games stand at -105 and 105. Four ids give the
    // same row as three, because no more than three games are shown.
    const std::map<int, std::vector<float>> expected = {
        {1, {0}}, {2, {-105, 105}}, {3, {-210, 0, 210}}, {4, {-210, 0, 210}}};
    for (const auto& [ids, xs] : expected) {
        SCOPED_TRACE(ids);
        // Starts a new run for each number of ids, on top of the one gtest has already set up; the
        // fixture's one-time registration is guarded and not repeated.
        SetUp();
        load(sceneWithGames(ids));
        auto* q = RequesterQuitGame::instance;
        EXPECT_EQ(q->canShowCount, ids);
        std::set<int> firsts;
        // The first game is drawn at random, so many rounds are needed to see every start. With
        // four ids and an even draw, the chance of missing one in 40 rounds is about 4 * 0.75^40,
        // below 1 in 20,000.
        for (int round = 0; round < 40; ++round) {
            q->open({});
            EXPECT_EQ(shownX(q), xs);
            // The order wraps at the number of ids: with four ids and a start at 3 the games are
            // 3, 0, 1.
            auto shown = q->shownGames();
            // Cyclically consecutive from the start.
            for (size_t i = 1; i < shown.size(); ++i) EXPECT_EQ(shown[i], (shown[i - 1] + 1) % ids);
            firsts.insert(shown[0]);
        }
        EXPECT_EQ(static_cast<int>(firsts.size()), ids) << "every start is drawn";
    }
}

TEST_F(DialogRun, RepeatedOpeningShowsOneSetOfGames) {
    load(sceneWithGames(4, true));
    auto* q = RequesterQuitGame::instance;
    for (int k = 0; k < 6; ++k) {
        eng::Input::feedKeyDown(eng::Key::Escape);
        frames();
        eng::Input::feedKeyUp(eng::Key::Escape);
        frames();
        // The count must stay at three however often the key is pressed; games added to those of
        // an earlier opening would make it six or more.
        EXPECT_EQ(q->shownGames().size(), 3u);
    }
}

TEST_F(DialogRun, QuitNoNotifiesOnlyATableCallerAfterTheClosing) {
    // Opened by the back key: nobody to notify.
    load(sceneWithGames(4, true));
    auto* q = RequesterQuitGame::instance;
    eng::Input::feedKeyDown(eng::Key::Escape);
    frames();
    eng::Input::feedKeyUp(eng::Key::Escape);
    seconds(0.7f);
    ASSERT_EQ(q->phase(), DialogPhase::Open);
    ASSERT_TRUE(press("No"));
    // Waits past the end of the closing, the moment at which a caller would be notified, before
    // checking that nobody was.
    seconds(0.5f);
    EXPECT_EQ(q->phase(), DialogPhase::Hidden);
    EXPECT_TRUE(q->shownGames().empty());
    EXPECT_TRUE(Caller::calls.empty());

    // Opened with "Go" and "Func": the call comes once the closing has ended.
    q->open({"Caller", "closed"});
    seconds(0.7f);
    ASSERT_TRUE(press("No"));
    // Right after the press the dialog is still closing and the caller has heard nothing; the call
    // is seen after the 0.4 s below.
    EXPECT_TRUE(Caller::calls.empty());
    EXPECT_EQ(q->phase(), DialogPhase::Closing);
    seconds(0.4f);
    ASSERT_EQ(Caller::calls.size(), 1u);
    EXPECT_EQ(Caller::calls[0].method, "closed");
    EXPECT_TRUE(Caller::calls[0].arg.isNone());

    // A table without "Func" notifies nobody.
    q->open({"Caller", ""});
    seconds(0.7f);
    ASSERT_TRUE(press("No"));
    seconds(0.4f);
    // The one call is still that of the opening before, since `calls` is not cleared in between.
    EXPECT_EQ(Caller::calls.size(), 1u);
}

TEST_F(DialogRun, QuitYesQuitsAtOnceAndGameButtonsOpenTheirStorePage) {
    load();
    auto* q = RequesterQuitGame::instance;
    EXPECT_FALSE(q->enableEscapeKeyChk) << "only the main menu's back key opens it (through the shell)";
    q->open({});
    seconds(0.7f);
    // The first shown game is random, so its index is read from the dialog and used for both the
    // button and the expected address.
    int first = q->shownGames().at(0);
    // The button may be listed under its full image path or under the short name; the second press
    // is tried only if the first finds nothing.
    ASSERT_TRUE(press("GUI/OtherGames/Game" + std::to_string(first)) || press("Game" + std::to_string(first)));
    ASSERT_FALSE(eng::openedURLs().empty());
    EXPECT_EQ(eng::openedURLs().back(), q->storeAppPageURL + q->GameBundleId[first]);
    // The index arrives as text. One outside the list opens nothing, so the last address is still
    // that of the game pressed above.
    q->gameButtonPressed("7");
    EXPECT_EQ(eng::openedURLs().back(), q->storeAppPageURL + q->GameBundleId[first]) << "no game 7";
    // Opening a store page leaves the game running; just the press on Yes below asks the
    // application to quit.
    EXPECT_FALSE(eng::Application::get().quitting());
    ASSERT_TRUE(press("Yes"));
    EXPECT_TRUE(eng::Application::get().quitting());
    EXPECT_EQ(q->phase(), DialogPhase::Open) << "no closing animation";
}

// The fixed captions follow the language at once.
TEST_F(DialogRun, FixedCaptionsFollowTheLanguage) {
    load();
    auto* q = RequesterQuitGame::instance;
    q->open({});
    frames(1);
    // The labels are looked up once and kept, because the dialog is not opened again: the change
    // of language has to reach captions already on screen.
    auto* title = ludo::labelBelow(q->gameObject(), "Header");
    auto* yes = ludo::labelBelow(q->gameObject(), "YesText");
    EXPECT_EQ(ludo::labelText(title), "Quit the game?");
    EXPECT_EQ(ludo::labelText(yes), "Yes");
    eng::Localization::setLanguage("RU");
    frames(1);
    EXPECT_EQ(ludo::labelText(title), "Выйти из игры?");
    EXPECT_EQ(ludo::labelText(yes), "Да");
}

// ------------------------------------------------------------------ controller

TEST_F(DialogRun, ControllerExitSoundFallsBackToTheButtonSound) {
    load(dialogScene([](nlohmann::json& s) {
        componentValues(s, "RequesterController", "RequesterController").erase("exitButtonSnd");
    }));
    auto* c = RequesterController::instance;
    // Without this check the comparison below would also pass with both sounds null.
    ASSERT_NE(c->buttonSnd, nullptr);
    EXPECT_EQ(c->exitButtonSnd, c->buttonSnd);
    RequesterInfoOK::instance->Show("Body");
    seconds(0.7f);
    // Drops the sounds played so far, so that what is drained after the press belongs to the close
    // button alone.
    RequesterController::drainPlayed();
    ASSERT_TRUE(press("Button-Close"));
    auto played = RequesterController::drainPlayed();
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0], c->buttonSnd);
}

TEST_F(DialogRun, ControllerFontAndCloseButtonTextAdjust) {
    for (bool adjust : {false, true}) {
        SCOPED_TRACE(adjust);
        SetUp();
        // A text label under a close button (the information dialog's).
        load(dialogScene([adjust](nlohmann::json& s) {
            auto& v = componentValues(s, "RequesterController", "RequesterController");
            v["myFont"] = "DejaVuSans-Bold";
            // A value of 0, 0 leaves the label where the scene put it. Any other value here
            // replaces the position instead of being added: 7, 7 becomes 4, -2 and not 11, 5.
            v["closeButtonTextAdjust"] = adjust ? nlohmann::json{4, -2} : nlohmann::json{0, 0};
            s["objects"].push_back({{"name", "XText"},
                                    {"parent", "Button-Close"},
                                    {"position", {7, 7, 0}},
                                    {"components", {{{"type", "UILabel"}, {"values", {{"text", "x"}}}}}}});
        }));
        eng::GameObject* x = eng::Scene::current().findAny("XText");
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(x->transform().localPosition(), adjust ? (eng::Vec3{4, -2, 0}) : (eng::Vec3{7, 7, 0}));
        // Labels at the root of the scene are passed over; those with a parent must have taken the
        // controller's font.
        for (auto* l : eng::Scene::current().findAll<eng::ui::UILabel>())
            if (l->gameObject()->transform().parent()) {
                EXPECT_EQ(l->font, "DejaVuSans-Bold") << l->gameObject()->name();
            }
    }
}

TEST_F(DialogRun, SecondComponentOfAKindRemovesItself) {
    load();
    auto* first = RequesterYN::instance;
    auto* extra = first->gameObject()->addComponent<RequesterYN>();
    auto* ctl = RequesterController::instance;
    auto* extraCtl = ctl->gameObject()->addComponent<RequesterController>();
    // The extra components are gone after one frame, so from here on their pointers are just
    // compared and must not be dereferenced.
    frames(1);
    EXPECT_EQ(RequesterYN::instance, first);
    EXPECT_EQ(RequesterController::instance, ctl);
    for (const auto& c : first->gameObject()->components()) EXPECT_NE(c.get(), extra);
    for (const auto& c : ctl->gameObject()->components()) EXPECT_NE(c.get(), extraCtl);
    // The remaining component must still work, and one press must give one answer, not one for
    // each component that was added.
    first->Show("Still?", "Q", caller(), "answer");
    seconds(0.7f);
    ASSERT_TRUE(press("Yes"));
    EXPECT_EQ(Caller::calls.size(), 1u);
}

TEST_F(DialogRun, WithoutAControllerDialogsStillAnswerAndClose) {
    // The controller's object stays, since the dialogs are found below it, and loses just its
    // components. Its sounds are then missing while the dialogs must still answer and close.
    load(dialogScene([](nlohmann::json& s) {
        for (auto& o : s["objects"])
            if (o["name"] == "RequesterController") o["components"] = nlohmann::json::array();
    }));
    ASSERT_EQ(RequesterController::instance, nullptr);
    RequesterYN::instance->Show("Sure?", "Q", caller(), "answer");
    seconds(0.7f);
    ASSERT_TRUE(press("No"));
    ASSERT_EQ(Caller::calls.size(), 1u);
    seconds(0.5f);
    EXPECT_EQ(RequesterYN::instance->phase(), DialogPhase::Hidden);
}

// ------------------------------------------------------------------ the shield

// While a dialog is open a touch's ray from the board camera ends on the
// shield, and the full-screen panel takes the pointer from what is below.
TEST_F(DialogRun, OpenDialogsShieldTheBoardFromTouches) {
    // The colour choice's objects are kept as well, because its camera has a shield of its own to
    // be tested.
    load(dialogScene({}, {"MainCamera", "Floor", "ChooseColorCam"}));
    eng::Camera* cam = eng::Camera::main();
    ASSERT_NE(cam, nullptr);
    eng::Camera* colourCam = eng::Scene::current().findAny("ColorCamera")->getComponent<eng::Camera>();
    ASSERT_NE(colourCam, nullptr);
    eng::GameObject* red = eng::Scene::current().findAny("Red");
    ASSERT_NE(red, nullptr);
    auto colourHit = [&]() -> std::string {
        // Red's position is projected to the screen and turned back into a ray, so the test needs
        // no fixed pixel for it. An empty name means that the ray hit nothing.
        eng::Vec3 p = colourCam->worldToScreenPoint(red->transform().position());
        eng::Ray ray = colourCam->screenPointToRay({p.x, p.y});
        auto hit = eng::Physics::raycast(ray.origin, ray.direction);
        return hit && hit->object ? hit->object->name() : "";
    };
    EXPECT_EQ(colourHit(), "Red");
    auto hitAt = [&](eng::Vec2 px) -> std::string {
        eng::Ray ray = cam->screenPointToRay(px);
        auto hit = eng::Physics::raycast(ray.origin, ray.direction);
        return hit && hit->object ? hit->object->name() : "";
    };
    eng::Vec2 corner{60, 1800};
    // The hits before the dialog opens are the baseline: without them, a shield hit later would
    // not prove that anything had been covered.
    EXPECT_EQ(hitAt(corner), "Floor");
    RequesterMenu::instance->Show("Pick", nullptr, "", "A");
    // One frame is enough for both shields to be in place, long before the opening animation has
    // ended.
    frames(1);
    EXPECT_EQ(hitAt(corner), "BoardTouchShield");
    EXPECT_EQ(colourHit(), "ColorTouchShield");
    EXPECT_TRUE(eng::Scene::current().findAny("DialogTouchShield")->activeSelf());
    seconds(0.7f);
    ASSERT_TRUE(press("A"));
    seconds(0.5f);
    // Once the menu has closed the ray reaches the floor again, so the shield must not outlast the
    // dialog.
    EXPECT_EQ(hitAt(corner), "Floor");
    EXPECT_FALSE(eng::Scene::current().findAny("DialogTouchShield")->activeSelf());
    // The colour choice's own camera is covered too.
    // The quick message is a banner, not a dialog: it shields nothing.
    QuickMessage::instance->Show("Hi");
    frames(1);
    EXPECT_EQ(hitAt(corner), "Floor");
}

}  // namespace
}  // namespace dialogtest

namespace dialogtest {
namespace {

// On a wide landscape screen (19.5:9) the tallest dialogs still fit.
class WideScreen : public DialogRun {
protected:
    void SetUp() override {
        // The size is set before the base SetUp begins the run, so the scene is built for the wide
        // screen from the start.
        backend.setScreenSize({2340, 1080});
        DialogRun::SetUp();
    }
};

TEST_F(WideScreen, DialogsShrinkToFitTheScreenHeight) {
    load();
    // Five items is the most the menu accepts and so makes its tallest panel.
    ludo::RequesterMenu::instance->Show("Pick", nullptr, "", "1,2,3,4,5");
    ludo::RequesterQuitGame::instance->open({});
    seconds(0.7f);
    for (eng::GameObject* panel :
         {ludo::RequesterMenu::instance->container, ludo::RequesterQuitGame::instance->container}) {
        // The rectangle is measured on the screen, after scaling, and therefore compared with the
        // screen height of 1080.
        eng::Rect r = panel->getComponent<eng::ui::UIElement>()->screenRect();
        SCOPED_TRACE(panel->name());
        EXPECT_GE(r.y, 0);
        EXPECT_LE(r.y + r.height, 1080);
        EXPECT_GT(r.height, 800) << "no smaller than it needs to be";
    }
    // Portrait keeps the full size.
    backend.setScreenSize({1080, 1920});
    // The scale is worked out anew while running, so a frame must pass after the change of size.
    // It sits on the controller's own transform.
    frames(1);
    EXPECT_EQ(ludo::RequesterController::instance->transform().localScale().x, 1.0f);
}

}  // namespace
}  // namespace dialogtest

// Every answer of the information, yes/no, menu and text-input dialogs,
// pressed through their real buttons: the value, the frame it arrives in,
// the sound, and the rules that drop an answer.
#include "dialogs/requester_info_ok.h"
#include "dialogs/requester_input_text.h"
#include "dialogs/requester_menu.h"
#include "dialogs/requester_yn.h"
#include "engine/ui/ui_element.h"
#include "engine/ui/ui_label.h"
#include "tests/dialogs/dialog_fixture.h"

namespace dialogtest {
namespace {
using namespace ludo;

// Opens one kind with a target and method (both may be empty).
using Opener = std::function<Requester*(eng::GameObject* go, const std::string& func)>;

// These four functions give the dialogs' different Show signatures one shape, so a test can take
// the dialog as a parameter. They return the base type, through which the tests read the phase.
Requester* openInfo(eng::GameObject* go, const std::string& func) {
    RequesterInfoOK::instance->Show("Body", "Title", go, func);
    return RequesterInfoOK::instance;
}
Requester* openYN(eng::GameObject* go, const std::string& func) {
    RequesterYN::instance->Show("Sure?", "Question", go, func);
    return RequesterYN::instance;
}
Requester* openMenu(eng::GameObject* go, const std::string& func) {
    // The choices are one comma-separated string, and the answer is the position in it counted
    // from 0: pressing B gives 1 and C gives 2.
    RequesterMenu::instance->Show("Pick", go, func, "A,B,C");
    return RequesterMenu::instance;
}
Requester* openInput(eng::GameObject* go, const std::string& func) {
    RequesterInputText::instance->Show("Name", "Type it", go, func);
    return RequesterInputText::instance;
}

// One button of one dialog with everything its press must cause. An empty typed text skips the
// typing step.
struct AnswerCase {
    const char* name;
    Opener open;
    std::string typed;   // typed before pressing (text input)
    std::string button;  // pressed by text or by object name
    eng::Value answer;
    const char* sound;
};

class Answers : public DialogRun, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(Answers, ArriveInThePressFrameWithTheirSoundThenTheDialogCloses) {
    load();
    const AnswerCase& c = GetParam();
    Requester* d = c.open(caller(), "answer");
    // The information dialog takes 0.6 seconds to open, so after 0.7 it must have reached Open
    // before the button is pressed.
    seconds(0.7f);
    ASSERT_EQ(d->phase(), DialogPhase::Open);
    if (!c.typed.empty()) type(c.typed);
    // The result is dropped on purpose: this clears the sounds of opening and typing, so that the
    // later call returns just what the press caused.
    sounds();
    ASSERT_TRUE(press(c.button)) << c.button;
    ASSERT_EQ(Caller::calls.size(), 1u);
    EXPECT_EQ(Caller::calls[0].method, "answer");
    EXPECT_EQ(Caller::calls[0].arg, c.answer) << Caller::calls[0].arg.describe();
    // The frame counter is compared after press returns, so an answer put off to a later frame
    // would not match.
    EXPECT_EQ(Caller::calls[0].frame, eng::Time::frameCount) << "the answer comes in the frame of the release";
    EXPECT_EQ(sounds(), std::vector<std::string>{c.sound});
    EXPECT_EQ(d->phase(), DialogPhase::Closing);
    // Closing takes at most 0.4 seconds in the dialogs whose times are checked below, so half a
    // second is enough to reach Hidden. The input shield has to be down again by then too.
    seconds(0.5f);
    EXPECT_EQ(d->phase(), DialogPhase::Hidden);
    EXPECT_FALSE(ludo::RequesterController::shieldUp());
}

// Close buttons answer as well: false from the information dialog, -1 from the menu and the typed
// text from the input dialog. For the input dialog, the sound is what tells Close from Submit
// here, as both pass on the text.
INSTANTIATE_TEST_SUITE_P(EveryButton, Answers,
                         ::testing::Values(AnswerCase{"InfoOk", openInfo, "", "OK", true, "button"},
                                           AnswerCase{"InfoClose", openInfo, "", "Button-Close", false, "exit"},
                                           AnswerCase{"Yes", openYN, "", "Yes", true, "button"},
                                           AnswerCase{"NoPlaysTheOrdinarySound", openYN, "", "No", false, "button"},
                                           AnswerCase{"MenuSecond", openMenu, "", "B", 1, "button"},
                                           AnswerCase{"MenuThird", openMenu, "", "C", 2, "button"},
                                           AnswerCase{"MenuClose", openMenu, "", "Button-Close", -1, "exit"},
                                           AnswerCase{"Submit", openInput, "Anna", "Submit", std::string("Anna"),
                                                      "button"},
                                           AnswerCase{"InputCloseAnswersTheText", openInput, "Bo", "Button-Close",
                                                      std::string("Bo"), "exit"}),
                         [](const auto& info) { return std::string(info.param.name); });

// No answer or sound name is needed here, since the test expects no call and counts the sounds
// without naming them.
struct DropCase {
    const char* name;
    Opener open;
    std::string button;
};

class DroppedAnswers : public DialogRun, public ::testing::WithParamInterface<DropCase> {};

// No target, no method, an inactive target or one destroyed meanwhile: no
// call, but the sound and the closing still happen.
TEST_P(DroppedAnswers, ReachNobodyButStillSoundAndClose) {
    const DropCase& c = GetParam();
    for (const char* way : {"no target", "no method", "inactive", "destroyed"}) {
        SCOPED_TRACE(way);
        // gtest has already run SetUp once before the body. It is run again for each way, so that
        // a target made inactive or destroyed in one round is not carried into the next.
        SetUp();
        load();
        eng::GameObject* go = std::string(way) == "no target" ? nullptr : caller();
        Requester* d = c.open(go, std::string(way) == "no method" ? "" : "answer");
        seconds(0.7f);
        // The target is switched off after the dialog has opened with it, so it was still valid
        // when Show received it. The dialog therefore has to look at the target when it answers,
        // not just when it opens.
        if (std::string(way) == "inactive") caller()->setActive(false);
        // Destroying the target also happens while the dialog is open. Frames run before the
        // press, so the answer comes well after the object was destroyed.
        if (std::string(way) == "destroyed") {
            eng::Scene::current().destroy(caller());
            frames();
        }
        sounds();
        ASSERT_TRUE(press(c.button));
        EXPECT_TRUE(Caller::calls.empty());
        EXPECT_EQ(sounds().size(), 1u);
        seconds(0.5f);
        EXPECT_EQ(d->phase(), DialogPhase::Hidden);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, DroppedAnswers,
                         ::testing::Values(DropCase{"InfoOK", openInfo, "OK"}, DropCase{"YN", openYN, "Yes"},
                                           DropCase{"Menu", openMenu, "A"}, DropCase{"InputText", openInput, "Submit"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A second tap while the dialog shrinks away answers (and sounds) nothing.
TEST_F(DialogRun, DoubleTapAnswersOnce) {
    load();
    // Each dialog is paired with one button that answers it; all four run in turn in the same
    // loaded scene.
    const std::pair<Opener, const char*> kinds[] = {
        {openInfo, "OK"}, {openYN, "No"}, {openMenu, "A"}, {openInput, "Submit"}};
    for (const auto& [open, label] : kinds) {
        SCOPED_TRACE(label);
        // The list of calls is static and shared by all rounds, so it is emptied here to let the
        // count below start from 0.
        Caller::calls.clear();
        Requester* d = open(caller(), "answer");
        seconds(0.7f);
        sounds();
        ASSERT_TRUE(press(label));
        ASSERT_EQ(d->phase(), DialogPhase::Closing);
        // The press itself must still find the button, which shows that the answer is dropped by
        // the closing dialog and not because there was nothing to hit.
        ASSERT_TRUE(press(label)) << "still on screen while it closes";
        EXPECT_EQ(Caller::calls.size(), 1u);
        // Sounds were last cleared before the first press, so this single entry covers both
        // presses.
        EXPECT_EQ(sounds().size(), 1u);
        seconds(0.5f);
        EXPECT_EQ(d->phase(), DialogPhase::Hidden);
    }
}

TEST_F(DialogRun, PanelDialogReopenedFromItsOwnAnswerLosesTheNewTarget) {
    load();
    auto* yn = RequesterYN::instance;
    // The handler runs inside the dialog's own answer, before its closing has started. Checking
    // the method name keeps a later answer2 from opening the dialog once more.
    caller()->getComponent<Caller>()->onCall = [&](const std::string& m, const eng::Value&) {
        if (m == "answer") yn->Show("Again?", "Question", caller(), "answer2");
    };
    yn->Show("First?", "Question", caller(), "answer");
    seconds(0.7f);
    ASSERT_TRUE(press("Yes"));
    ASSERT_EQ(Caller::calls.size(), 1u);
    // The closing that follows the answer cleared what the re-open stored.
    EXPECT_EQ(yn->returnGO, nullptr);
    EXPECT_EQ(yn->returnFunc, "");
    seconds(0.5f);
    // The Show made from the handler does not keep the dialog open either: the closing runs to its
    // end.
    EXPECT_EQ(yn->phase(), DialogPhase::Hidden);
}

// A Show while the closing animation runs: the dialog ends open and the
// answer goes to the new caller. Both animation styles.
TEST_F(DialogRun, ShowDuringTheClosingEndsOpenAndAnswersTheNewCaller) {
    load();
    // The information dialog scales its container, while the input dialog scales its own game
    // object, so the two go through different closing code.
    for (bool panelStyle : {true, false}) {
        SCOPED_TRACE(panelStyle ? "panel-scaled" : "object-scaled");
        Caller::calls.clear();
        Requester* d = panelStyle ? openInfo(caller(), "answer") : openInput(caller(), "answer");
        std::string button = panelStyle ? "OK" : "Submit";
        seconds(0.7f);
        ASSERT_TRUE(press(button));
        ASSERT_EQ(d->phase(), DialogPhase::Closing);
        // A few frames let the closing get under way, so the second Show interrupts an animation
        // that has already begun.
        frames(6);
        if (panelStyle) RequesterInfoOK::instance->Show("Second", "Title", caller(), "answer2");
        else RequesterInputText::instance->Show("Second", "Type", caller(), "answer2");
        // One second is longer than the rest of the closing and the new opening together. If the
        // old closing still completed, it would have hidden the container by now and the checks
        // below would fail.
        seconds(1.0f);
        EXPECT_EQ(d->phase(), DialogPhase::Open);
        EXPECT_TRUE(d->container->activeSelf());
        EXPECT_EQ(d->animated()->transform().localScale().x, 1.0f);
        ASSERT_TRUE(press(button));
        // The list is not cleared between the two presses: entry 0 is the answer to the first Show
        // and entry 1 the one to the second.
        ASSERT_EQ(Caller::calls.size(), 2u);
        EXPECT_EQ(Caller::calls[1].method, "answer2");
        seconds(0.5f);
    }
}

// The animation settings are read from the dialog's ht, which holds the latest animation: the
// opening after Show, the closing after exit or closeRequester. Time is then advanced to see the
// scales actually reached.
TEST_F(DialogRun, AnimationsUseTheirScalesTimesAndCurves) {
    load();
    auto* info = RequesterInfoOK::instance;
    info->Show("Body");
    // No frame has run since Show, so the small starting scale must be set by Show itself. The
    // container keeps a z of 1, while the input dialog below shrinks on all three axes.
    EXPECT_EQ(info->container->transform().localScale(), (eng::Vec3{0.1f, 0.1f, 1}));
    EXPECT_EQ(info->ht.object, info->container);
    EXPECT_EQ(info->ht.time, 0.6f);
    EXPECT_EQ(info->ht.easetype, "easeOutBack");
    seconds(0.3f);
    // A linear curve would be at 0.55 here, halfway from 0.1 to 1. easeOutBack overshoots its end
    // value and is already slightly above 1.
    EXPECT_GT(info->container->transform().localScale().x, 0.9f) << "easeOutBack is past 0.9 at half time";
    // This brings the total to 0.65 seconds, just past the 0.6 of the animation. The scale is
    // compared exactly, so the animation has to finish on its end value and not merely near it.
    seconds(0.35f);
    EXPECT_EQ(info->container->transform().localScale(), (eng::Vec3{1, 1, 1}));
    info->exit();
    EXPECT_EQ(info->ht.to, (eng::Vec3{0, 0, 0}));
    EXPECT_EQ(info->ht.time, 0.4f);
    EXPECT_EQ(info->ht.easetype, "easeInQuad");
    EXPECT_EQ(info->ht.oncomplete, "hideRequester");

    auto* input = RequesterInputText::instance;
    input->Show("Name", "Type", nullptr, "");
    EXPECT_EQ(input->gameObject()->transform().localScale(), (eng::Vec3{0.1f, 0.1f, 0.1f}));
    EXPECT_EQ(input->ht.object, input->gameObject());
    seconds(0.7f);
    // The input dialog closes down to the 0.1 it opens from, not to 0, and in 0.3 seconds instead
    // of 0.4.
    input->closeRequester();
    EXPECT_EQ(input->ht.to, (eng::Vec3{0.1f, 0.1f, 0.1f}));
    EXPECT_EQ(input->ht.time, 0.3f);
    EXPECT_EQ(input->ht.oncomplete, "endCloseRequester");
    seconds(0.4f);
    // Hiding switches off the container, while the scaled object is its parent dialog object,
    // which keeps the small scale until the next Show.
    EXPECT_FALSE(input->container->activeSelf());
    EXPECT_EQ(input->gameObject()->transform().localScale(), (eng::Vec3{0.1f, 0.1f, 0.1f}));
}

TEST_F(DialogRun, SizeRuleReplacesOnlyTheDimensionsGiven) {
    load();
    auto* info = RequesterInfoOK::instance;
    auto* panel = info->container->getComponent<eng::ui::UIElement>();
    // This is a copy, since the panel's size changes below while the original height is still
    // needed for comparison.
    const eng::Vec2 start = panel->size;
    info->Show("Body", "Title", nullptr, "", 300, 0);
    EXPECT_EQ(panel->size, (eng::Vec2{300, start.y}));
    // A 0 leaves that dimension as it is now, not as it was at the start: the width stays at the
    // 300 set by the previous Show.
    info->Show("Body", "Title", nullptr, "", 0, 180);
    EXPECT_EQ(panel->size, (eng::Vec2{300, 180}));
    info->Show("Body", "Title", nullptr, "", 0, 0);
    EXPECT_EQ(panel->size, (eng::Vec2{300, 180}));
    // The short form keeps the title it had.
    info->Show("Only the body");
    EXPECT_EQ(ludo::labelText(info->Header), "Title");
    EXPECT_EQ(ludo::labelText(info->Info), "Only the body");
}

TEST_F(DialogRun, YesNoCaptionsDefaultToTheGameTexts) {
    load();
    auto* yn = RequesterYN::instance;
    yn->Show("Sure?", "Question", nullptr, "");
    EXPECT_EQ(ludo::labelText(yn->YesButton), "Yes");
    EXPECT_EQ(ludo::labelText(yn->NoButton), "No");
    // The language changes after the dialog has been shown once, so the German captions prove that
    // the defaults are looked up at every Show and not kept from the first.
    eng::Localization::setLanguage("DE");
    yn->Show("Sicher?", "Frage", nullptr, "");
    EXPECT_EQ(ludo::labelText(yn->YesButton), "Ja");
    EXPECT_EQ(ludo::labelText(yn->NoButton), "Nein");
    yn->Show("Sure?", "Question", nullptr, "", "Play", "Wait");
    // Captions passed in win over the defaults, whatever the language: German is still set here.
    EXPECT_EQ(ludo::labelText(yn->YesButton), "Play");
}

}  // namespace
}  // namespace dialogtest

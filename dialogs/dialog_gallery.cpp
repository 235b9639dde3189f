/*
 * Shows samples of the dialog kinds and records what they answer. `awake` binds this object's
 * methods by name; a show method that wants a reply gives the dialog this object and the name of
 * an answer handler, and the handler passes the result to `answered`, which stores, logs and
 * displays it. `open` and `close` form a pair: the panel, the shield and the flag sent to `_init`
 * change together.
 */
#include "dialogs/dialog_gallery.h"

#include "dialogs/quick_message.h"
#include "dialogs/requester_controller.h"
#include "dialogs/requester_info_ok.h"
#include "dialogs/requester_input_text.h"
#include "dialogs/requester_menu.h"
#include "dialogs/requester_quit_game.h"
#include "dialogs/requester_timer.h"
#include "dialogs/requester_yn.h"
#include "engine/core/log.h"
#include "engine/core/messaging.h"
#include "engine/core/object.h"
#include "engine/ui/ui_label.h"

namespace ludo {

void DialogGallery::awake() {
    const auto& children = gameObject()->transform().children();
    // Without a child there is no panel, and `open` and `close` then return before touching the
    // shield or the flag.
    panel = children.empty() ? nullptr : children.front()->gameObject();
    bind("open", [this] { open(); });
    bind("close", [this] { close(); });
    bind("showInfo", [this] { showInfo(); });
    bind("showYN", [this] { showYN(); });
    bind("showMenu", [this] { showMenu(); });
    bind("showInput", [this] { showInput(); });
    bind("showTimer", [this] { showTimer(); });
    bind("showQuickMessage", [this] { showQuickMessage(); });
    bind("showQuitGame", [this] { showQuitGame(); });
    bind("infoAnswered", [this](const eng::Value& v) { answered("RequesterInfoOK", v.describe()); });
    bind("ynAnswered", [this](const eng::Value& v) { answered("RequesterYN", v.describe()); });
    bind("menuAnswered", [this](const eng::Value& v) { answered("RequesterMenu", v.describe()); });
    // The typed text is put in quotes, so an empty one still shows, as `RequesterInputText: ""`.
    bind("inputAnswered", [this](const eng::Value& v) { answered("RequesterInputText", "\"" + v.asText() + "\""); });
    bind("timerAnswered", [this](const eng::Value& v) { answered("RequesterTimer", v.describe()); });
    // This handler receives no value, so the recorded answer is the fixed word "No".
    bind("quitClosed", [this] { answered("RequesterQuitGame", "No"); });
}

// The callback given to the shield captures this object, so the hold must not outlast it.
void DialogGallery::onDestroy() { RequesterController::holdShield(this, false); }

void DialogGallery::open() {
    if (!panel) return;
    panel->setActive(true);
    RequesterController::holdShield(this, true, [this] { close(); });
    eng::Messaging::send("_init", "showHideExternalGui", true);
}

void DialogGallery::close() {
    if (!panel) return;
    panel->setActive(false);
    RequesterController::holdShield(this, false);
    eng::Messaging::send("_init", "showHideExternalGui", false);
}

// For example, `quitClosed` leaves "RequesterQuitGame: No" in `lastAnswer` and in the label; a
// missing label is skipped by `setLabel`.
void DialogGallery::answered(const std::string& kind, const std::string& value) {
    lastAnswer = kind + ": " + value;
    eng::Log::info("Dialog gallery: " + kind + " answered " + value);
    setLabel(labelBelow(gameObject(), "Answer"), lastAnswer);
}

void DialogGallery::showInfo() {
    if (auto* d = RequesterInfoOK::instance)
        d->Show("The die is thrown by touching it or with the roll button.", "Information", gameObject(),
                "infoAnswered");
}

void DialogGallery::showYN() {
    if (auto* d = RequesterYN::instance)
        d->Show("Do you want to start a new match?", "Question", gameObject(), "ynAnswered");
}

// The choices travel as one comma-separated string.
void DialogGallery::showMenu() {
    if (auto* d = RequesterMenu::instance)
        d->Show("Choose a board", gameObject(), "menuAnswered", "Classic,Wood,Night");
}

// The `DIALOG_SUBMIT` text is looked up on each call, so it follows the language set at that
// moment.
void DialogGallery::showInput() {
    if (auto* d = RequesterInputText::instance)
        d->Show("Your name", "The name shown beside your colour.", gameObject(), "inputAnswered",
                dialogText("DIALOG_SUBMIT"), true, 12, 0, 0);
}

void DialogGallery::showTimer() {
    if (auto* d = RequesterTimer::instance)
        d->Show("Next match", "The next match starts when the time runs out.", 5, gameObject(), "timerAnswered");
}

void DialogGallery::showQuickMessage() {
    if (auto* d = QuickMessage::instance) d->Show("Blue brought a chip home!");
}

// The reply target is given by object name here, not by pointer as in the other samples.
void DialogGallery::showQuitGame() {
    if (auto* d = RequesterQuitGame::instance) d->open({gameObject()->name(), "quitClosed"});
}

}  // namespace ludo

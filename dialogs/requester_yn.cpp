/*
 * Asks a yes/no question and sends the answer to a stored target. Every Show() overload ends in
 * the longest one, which writes the four labels, stores the target, applies the size and opens the
 * panel. The two button handlers then answer, play the sound and close, and the back key takes the
 * No path.
 */
#include "dialogs/requester_yn.h"

#include "engine/core/field_table.h"
#include "engine/core/params.h"
#include "engine/ui/ui_label.h"

namespace ludo {

void RequesterYN::configure(const eng::Params& v) {
    // clang-format off
    static const eng::FieldTable<RequesterYN> table = eng::FieldTable<RequesterYN>()
        .param("Info", &RequesterYN::infoName_)
        .param("Header", &RequesterYN::headerName_)
        .param("YesButton", &RequesterYN::yesName_)
        .param("NoButton", &RequesterYN::noName_);
    // clang-format on
    table.configure(*this, v);
}

void RequesterYN::awake() {
    // An object that fails to claim the shared instance registers none of the four names below.
    if (!claimInstance(instance)) return;
    bind("buttonYesPressed", [this] { buttonYesPressed(); });
    bind("buttonNoPressed", [this] { buttonNoPressed(); });
    bind("exit", [this] { exit(); });
    bind("hideRequester", [this] { hideRequester(); });
}

void RequesterYN::findFields() {
    Info = labelBelow(gameObject(), infoName_);
    Header = labelBelow(gameObject(), headerName_);
    YesButton = labelBelow(gameObject(), yesName_);
    NoButton = labelBelow(gameObject(), noName_);
}

// The info text comes before the header here, the reverse of RequesterTimer::Show. Both are
// strings, so the compiler does not catch a swap.
void RequesterYN::Show(const std::string& info, const std::string& header, eng::GameObject* go,
                       const std::string& func) {
    Show(info, header, go, func, dialogText("DIALOG_YES"), dialogText("DIALOG_NO"), 0, 0);
}

void RequesterYN::Show(const std::string& info, const std::string& header, eng::GameObject* go, const std::string& func,
                       float width, float height) {
    Show(info, header, go, func, dialogText("DIALOG_YES"), dialogText("DIALOG_NO"), width, height);
}

void RequesterYN::Show(const std::string& info, const std::string& header, eng::GameObject* go, const std::string& func,
                       const std::string& yesButtonText, const std::string& noButtonText) {
    Show(info, header, go, func, yesButtonText, noButtonText, 0, 0);
}

void RequesterYN::Show(const std::string& info, const std::string& header, eng::GameObject* go, const std::string& func,
                       const std::string& yesButtonText, const std::string& noButtonText, float width, float height) {
    // Comes first because the label pointers set by findFields() are used right after it.
    resolve();
    setLabel(Info, info);
    setLabel(Header, header);
    setLabel(YesButton, yesButtonText);
    setLabel(NoButton, noButtonText);
    storeTarget(go, func);
    applySize(width, height);
    open();
}

void RequesterYN::buttonYesPressed() {
    // Lets just one answer through: a second press, or the other button, does nothing while the
    // dialog closes.
    if (closing()) return;
    answer(true, true);
    buttonSound();
    exit();
}

void RequesterYN::buttonNoPressed() {
    if (closing()) return;
    answer(false, true);
    buttonSound();
    exit();
}

}  // namespace ludo

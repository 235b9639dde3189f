/*
 * Fills an information dialog and reports which button closed it. The shorter Show forms all end
 * in the longest one, which resolves the labels, sets texts, answer target and size, and opens
 * last, so the dialog appears with its new content. Both buttons follow one order: answer, sound,
 * close.
 */
#include "dialogs/requester_info_ok.h"

#include "engine/core/field_table.h"
#include "engine/core/params.h"
#include "engine/ui/ui_label.h"

namespace ludo {

void RequesterInfoOK::configure(const eng::Params& v) {
    // clang-format off
    static const eng::FieldTable<RequesterInfoOK> table = eng::FieldTable<RequesterInfoOK>()
        .param("Info", &RequesterInfoOK::infoName_)
        .param("Header", &RequesterInfoOK::headerName_);
    // clang-format on
    table.configure(*this, v);
}

void RequesterInfoOK::awake() {
    // An object that fails to claim the instance binds no names.
    if (!claimInstance(instance)) return;
    bind("buttonOKPressed", [this] { buttonOKPressed(); });
    bind("buttonExitPressed", [this] { buttonExitPressed(); });
    bind("exit", [this] { exit(); });
    bind("hideRequester", [this] { hideRequester(); });
    bind("Show", [this](const eng::Value& v) { Show(v.asText()); });
}

void RequesterInfoOK::findFields() {
    Info = labelBelow(gameObject(), infoName_);
    Header = labelBelow(gameObject(), headerName_);
}

void RequesterInfoOK::Show(const std::string& info) {
    // Needed before the long form makes its own resolve() call, because Header is read here to
    // pass the present title on.
    resolve();
    Show(info, labelText(Header), nullptr, "", 0, 0);
}

void RequesterInfoOK::Show(const std::string& info, const std::string& header) {
    Show(info, header, nullptr, "", 0, 0);
}

void RequesterInfoOK::Show(const std::string& info, const std::string& header, eng::GameObject* go,
                           const std::string& func) {
    Show(info, header, go, func, 0, 0);
}

void RequesterInfoOK::Show(const std::string& info, const std::string& header, eng::GameObject* go,
                           const std::string& func, float width, float height) {
    resolve();
    setLabel(Info, info);
    setLabel(Header, header);
    storeTarget(go, func);
    applySize(width, height);
    open();
}

void RequesterInfoOK::buttonOKPressed() {
    // A press that arrives while the dialog is closing is dropped, so it cannot send a second
    // answer.
    if (closing()) return;
    answer(true, true);
    buttonSound();
    exit();
}

void RequesterInfoOK::buttonExitPressed() {
    if (closing()) return;
    answer(false, true);
    exitSound();
    exit();
}

}  // namespace ludo

/*
 * Asks the player for a line of text and sends it to the object and method given to Show. The
 * shorter Show forms fill in defaults for the longest one, which sets up labels, limit and target,
 * empties the old text, opens, and then gives the field the focus. While the player types,
 * inputFieldUpdated recounts what typed() returns, and both buttons answer with that same text.
 * endCloseRequester is the last step of a showing and undoes the backdrop and the focus.
 */
#include "dialogs/requester_input_text.h"

#include "engine/core/field_table.h"
#include "engine/core/messaging.h"
#include "engine/core/object.h"
#include "engine/core/params.h"
#include "engine/core/scene.h"
#include "engine/gui/gui.h"
#include "engine/ui/ui_input_field.h"
#include "engine/ui/ui_label.h"

namespace ludo {

// Counts the bytes that do not have the form 10xxxxxx, as those continue a character already
// counted. "é" is C3 A9: C3 counts, A9 masks to 80 and does not, so the length is 1. Malformed
// text is not detected.
int utf8Length(const std::string& text) {
    int n = 0;
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
}

void RequesterInputText::configure(const eng::Params& v) {
    // clang-format off
    static const eng::FieldTable<RequesterInputText> table = eng::FieldTable<RequesterInputText>()
        .param("headerText", &RequesterInputText::headerName_)
        .param("infoText", &RequesterInputText::infoName_)
        .param("inputField", &RequesterInputText::fieldName_)
        .param("userInput", &RequesterInputText::userInputName_)
        .param("submitButtonText", &RequesterInputText::submitName_)
        .param("charsLeft", &RequesterInputText::charsLeftName_)
        .param("blackBG", &RequesterInputText::blackBGName_)
        .param("maxChars", &RequesterInputText::maxChars);
    // clang-format on
    table.configure(*this, v);
}

void RequesterInputText::awake() {
    if (!claimInstance(instance)) return;
    bind("buttonSubmitPressed", [this] { buttonSubmitPressed(); });
    bind("buttonExitPressed", [this] { buttonExitPressed(); });
    bind("inputFieldUpdated", [this] { inputFieldUpdated(); });
    bind("closeRequester", [this] { closeRequester(); });
    bind("endCloseRequester", [this] { endCloseRequester(); });
}

// Objects that are not found leave null pointers, which the code using them checks for.
void RequesterInputText::findFields() {
    headerText = labelBelow(gameObject(), headerName_);
    infoText = labelBelow(gameObject(), infoName_);
    eng::GameObject* field = findBelow(gameObject(), fieldName_);
    inputField = field ? field->getComponent<eng::ui::UIInputField>() : nullptr;
    userInput = labelBelow(gameObject(), userInputName_);
    submitButtonText = labelBelow(gameObject(), submitName_);
    charsLeft = labelBelow(gameObject(), charsLeftName_);
    if (!blackBGName_.empty()) blackBG = eng::Scene::current().findAny(blackBGName_);
}

// Uses the localized submit text, no backdrop and a limit of 100 characters.
void RequesterInputText::Show(const std::string& header, const std::string& info, eng::GameObject* go,
                              const std::string& func) {
    Show(header, info, go, func, dialogText("DIALOG_SUBMIT"), false, 100, 0, 0);
}

void RequesterInputText::Show(const std::string& header, const std::string& info, eng::GameObject* go,
                              const std::string& func, const std::string& submit, bool showBlackBG) {
    Show(header, info, go, func, submit, showBlackBG, 100, 0, 0);
}

void RequesterInputText::Show(const std::string& header, const std::string& info, eng::GameObject* go,
                              const std::string& func, const std::string& submit, bool showBlackBG, int maxchars,
                              float width, float height) {
    resolve();
    setLabel(headerText, header);
    setLabel(infoText, info);
    setLabel(submitButtonText, submit);
    storeTarget(go, func);
    // A false flag leaves the backdrop as it is; turning it off belongs to endCloseRequester.
    if (showBlackBG && blackBG) blackBG->setActive(true);
    // Replaces the limit from the scene values, also for later counting in inputFieldUpdated.
    maxChars = maxchars;
    // A limit of zero or less reaches the field as 0 and leaves the counter blank.
    if (inputField) inputField->characterLimit = maxchars > 0 ? maxchars : 0;
    setLabel(charsLeft, maxchars > 0 ? std::to_string(maxchars) : "");
    // Both the field and the label are emptied: typed() prefers the label, so text left there from
    // an earlier showing could be answered again.
    if (inputField) inputField->setText("");
    setLabel(userInput, "");
    applySize(width, height);
    open();
    // The player can type at once.
    if (inputField) inputField->focus();
}

// The label wins whenever it exists, even when it is empty; the field is read only without a
// label, and with neither the text is empty.
std::string RequesterInputText::typed() const {
    if (userInput) return userInput->text;
    return inputField ? inputField->text : std::string();
}

// With a limit of 100, "né" leaves 98 although it takes three bytes. Without a limit the counter
// stays blank, as Show left it.
void RequesterInputText::inputFieldUpdated() {
    if (maxChars > 0) setLabel(charsLeft, std::to_string(maxChars - utf8Length(typed())));
}

// A dialog without a parent object makes no sound.
void RequesterInputText::parentSound(const char* method) const {
    eng::Transform* parent = gameObject()->transform().parent();
    if (parent) eng::Messaging::sendTo(parent->gameObject(), method);
}

void RequesterInputText::buttonSubmitPressed() {
    if (closing()) return;
    // The text is read and sent before closing starts, while the field still holds it.
    answer(typed(), true);
    parentSound("playButtonSound");
    closeRequester();
}

void RequesterInputText::buttonExitPressed() {
    if (closing()) return;
    answer(typed(), true);
    parentSound("playExitButtonSound");
    closeRequester();
}

// Turns the backdrop off whether or not this showing asked for it.
void RequesterInputText::endCloseRequester() {
    if (blackBG) blackBG->setActive(false);
    hidePanel();
    // Typing must not go on into a hidden field.
    if (inputField && inputField->isFocused()) eng::gui::FocusControl("");
}

}  // namespace ludo

#pragma once
// RequesterInputText: a text-input dialog (object-scaled, see requester.h).
// Submit and the close button both answer the text typed so far (submit
// with the button sound, close with the exit sound), asking the parent
// object (the controller) for the sound by name. A counter shows how many
// characters are left when there is a limit.
//
// Scene values (names of objects below this one, except "blackBG", which
// names a sibling backdrop so that it does not scale with the dialog):
// "headerText", "infoText", "inputField", "userInput", "submitButtonText",
// "charsLeft", "blackBG", "maxChars". The input field's value-changed event
// is bound to "inputFieldUpdated".
// By name: "buttonSubmitPressed", "buttonExitPressed", "inputFieldUpdated",
// "closeRequester", "endCloseRequester".
#include <string>

#include "dialogs/requester.h"

namespace eng::ui {
class UIInputField;
}

namespace ludo {

class RequesterInputText : public Requester {
public:
    static inline RequesterInputText* instance = nullptr;
    eng::ui::UILabel* headerText = nullptr;
    eng::ui::UILabel* infoText = nullptr;
    eng::ui::UIInputField* inputField = nullptr;
    eng::ui::UILabel* userInput = nullptr;
    eng::ui::UILabel* submitButtonText = nullptr;
    eng::GameObject* blackBG = nullptr;
    eng::ui::UILabel* charsLeft = nullptr;
    int maxChars = 100;

    RequesterInputText() : Requester(DialogStyle::ObjectScaled) {}
    void configure(const eng::Params& values) override;
    void awake() override;

    void Show(const std::string& header, const std::string& info, eng::GameObject* go, const std::string& func);
    void Show(const std::string& header, const std::string& info, eng::GameObject* go, const std::string& func,
              const std::string& submit, bool showBlackBG);
    void Show(const std::string& header, const std::string& info, eng::GameObject* go, const std::string& func,
              const std::string& submit, bool showBlackBG, int maxchars, float width, float height);

    void buttonSubmitPressed();
    void buttonExitPressed();
    void inputFieldUpdated();
    void closeRequester() { close(); }
    void endCloseRequester();

    // The text the dialog answers: what `userInput` shows.
    std::string typed() const;

protected:
    void backKey() override { buttonExitPressed(); }
    void releaseInstance() override {
        if (instance == this) instance = nullptr;
    }
    void findFields() override;

private:
    void parentSound(const char* method) const;
    std::string headerName_ = "Header", infoName_ = "Info", fieldName_ = "InputField", userInputName_ = "Text",
                submitName_ = "SubmitText", charsLeftName_ = "CharsLeft", blackBGName_;
};

// Characters (not bytes) of a UTF-8 text.
int utf8Length(const std::string& text);

}  // namespace ludo

#pragma once
// A text input of the retained-mode UI. A press on it (or focus()) gives it
// the keyboard focus; typed text goes in up to "characterLimit" characters
// (0: no limit), Backspace removes one. Each change sends "onValueChanged"
// with the new text (and runs `onChanged`). When "textObject" names a child
// object with a UILabel, that label shows the text (kept in step) and the
// field draws only its background and the label draws the cursor after the
// text while the field has the keyboard; otherwise the field draws the text
// and its cursor, or "placeholder" in grey while empty.
#include <functional>
#include <string>

#include "engine/ui/ui_element.h"
#include "engine/ui/ui_targets.h"

namespace eng::ui {

class UILabel;

class UIInputField : public UIElement {
public:
    std::string text;
    int characterLimit = 0;
    std::string placeholder;
    std::string textObject;
    float fontSize = 16;
    Color textColor = Color::black();
    bool interactable = true;
    UICallList onValueChanged;
    std::function<void(const std::string&)> onChanged;

    void configure(const Params& values) override;
    void start() override;
    void onGUI() override;

    // Sets the text (cut to the limit) without sending the change event.
    void setText(const std::string& t);
    void focus();
    bool isFocused() const;
    std::string controlName() const;
    UILabel* textLabel() const;

private:
    void syncLabel();
};

}  // namespace eng::ui

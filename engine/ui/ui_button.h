#pragma once
// Pressable controls of the retained-mode UI.
//
// UIButton: a background (a colour, or a picture "image" drawn nine-slice
// with "border"), tinted by "color", "pressedColor" while held and
// "disabledColor" when not "interactable". Its text is "text", or else the
// text of its first UILabel child (as the driver sees it). A click (press
// and release over it) runs `onClicked` and sends "onClick": a table or a
// list of tables {"target", "method", "argument"} (or flat "target" and
// "method" values), each a by-name call.
//
// UIToggle: a check box with a text ("text" or a UILabel child), value
// "isOn"; a click flips it and sends "onValueChanged" with the new value
// (and runs `onChanged`).
#include <functional>
#include <string>

#include "engine/gui/style.h"
#include "engine/res/resources.h"
#include "engine/ui/ui_element.h"
#include "engine/ui/ui_targets.h"

namespace eng::ui {

class UIButton : public UIElement {
public:
    std::string text;
    TextureRef image;
    gui::Edges border;
    Color background{0.13f, 0.44f, 0.84f, 1};  // used when there is no picture
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    Color textColor = Color::white();
    float fontSize = 16;
    bool interactable = true;
    UICallList onClick;
    std::function<void()> onClicked;

    void configure(const Params& values) override;
    void onGUI() override;
    // What a click does (also for code that presses it).
    void click();
    std::string displayText() const;
};

class UIToggle : public UIElement {
public:
    std::string text;
    bool isOn = false;
    bool interactable = true;
    Color textColor = Color::black();
    float fontSize = 16;
    UICallList onValueChanged;
    std::function<void(bool)> onChanged;

    void configure(const Params& values) override;
    void onGUI() override;
    // Changes the value and, when it changed, tells the listeners.
    void setIsOn(bool on);
    void setIsOnWithoutNotify(bool on) { isOn = on; }
    std::string displayText() const;
};

}  // namespace eng::ui

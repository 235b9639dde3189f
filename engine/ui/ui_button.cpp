/*
 * Draws the button and the check box, and turns presses on them into callbacks and by-name calls.
 * In both, onGUI asks pressControl about the press on every pass, draws and records the control
 * only in the Repaint pass, and acts on a click last. The records hold the displayed text and the
 * object's name, which is how a control can be recognised from outside. Configuration runs the
 * base class first, then a field table shared by all instances of the class.
 */
#include "engine/ui/ui_button.h"

#include "engine/core/cursor.h"
#include "engine/core/field_table.h"
#include "engine/core/object.h"
#include "engine/core/params.h"
#include "engine/gui/internal.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_panel.h"

namespace eng::ui {
namespace {
// Goes through the direct children in order and stops at the first with a label, even if that
// label's text is empty. With no label the result is an empty string.
std::string childLabelText(const GameObject* obj) {
    for (auto* ch : obj->transform().children())
        if (auto* l = ch->gameObject()->getComponentInChildren<UILabel>()) return l->plainText();
    return {};
}

gui::Style recordStyle(const GameObject* obj) {
    gui::Style s;
    s.name = obj->name();
    return s;
}
}  // namespace

void UIButton::configure(const Params& v) {
    UIElement::configure(v);
    // clang-format off
    static const FieldTable<UIButton> table = FieldTable<UIButton>()
        .param("text", &UIButton::text)
        .param("background", &UIButton::background)
        .param("pressedColor", &UIButton::pressedColor)
        .param("disabledColor", &UIButton::disabledColor)
        .param("textColor", &UIButton::textColor)
        .param("fontSize", &UIButton::fontSize)
        .param("interactable", &UIButton::interactable);
    // clang-format on
    table.configure(*this, v);
    image = detail::picture(v, "image");
    border = detail::edges(v, "border");
    onClick.configure(v, "onClick", true);
}

std::string UIButton::displayText() const { return text.empty() ? childLabelText(gameObject()) : text; }

// The C++ callback runs before the by-name calls, so those see whatever it changed.
void UIButton::click() {
    if (onClicked) onClicked();
    onClick.invoke();
}

void UIButton::onGUI() {
    gui::detail::OverlayScope scope;
    Rect r = screenRect();
    // Set before pressControl on every pass, so a value left by another control does not decide
    // this one's state.
    gui::enabled = interactable;
    auto press = gui::detail::pressControl(r, gui::detail::Kind::Button);
    if (gui::detail::ctx().pass == GuiPass::Repaint) {
        // Being disabled wins over being held. The tint colours a valid picture directly; without
        // one it is combined with the background colour.
        Color tint = !interactable ? gui::detail::mul(color, disabledColor)
                     : press.held  ? gui::detail::mul(color, pressedColor)
                                   : color;
        Color base = image && image->valid() ? tint : gui::detail::mul(background, tint);
        float scale = pixelScale().y;
        detail::drawBackground(r, base, image, border, scale, 8 * scale);
        // Only the button's own text is drawn here. A child label's text reaches the record
        // through displayText but is not painted by this method.
        if (!text.empty())
            gui::detail::textPhys(r, text, fontSize * scale, true, Anchor::MiddleCenter, true,
                                  interactable ? textColor : gui::detail::dim(textColor));
        if (interactable && gui::detail::pointerOver(r)) PointerCursor::wantHand();
        gui::Content content(displayText(), text.empty() ? image : nullptr);
        gui::detail::recordButton(content, recordStyle(gameObject()), r, interactable);
    }
    if (press.clicked) {
        // Recorded before click() runs, because the handlers may change the text or the picture,
        // and the record should show what was pressed.
        gui::detail::recordClick(gui::Content(displayText(), text.empty() ? image : nullptr), recordStyle(gameObject()),
                                 r);
        click();
    }
}

void UIToggle::configure(const Params& v) {
    UIElement::configure(v);
    // clang-format off
    static const FieldTable<UIToggle> table = FieldTable<UIToggle>()
        .param("text", &UIToggle::text)
        .param("isOn", &UIToggle::isOn)
        .param("interactable", &UIToggle::interactable)
        .param("textColor", &UIToggle::textColor)
        .param("fontSize", &UIToggle::fontSize);
    // clang-format on
    table.configure(*this, v);
    onValueChanged.configure(v, "onValueChanged", true);
}

std::string UIToggle::displayText() const { return text.empty() ? childLabelText(gameObject()) : text; }

// Setting the value it already has tells nobody, so a listener that sets the same value again does
// not loop. The field changes before the listeners run, so they read the new value from isOn.
// Configuring "isOn" writes the field directly and does not come through here.
void UIToggle::setIsOn(bool on) {
    if (on == isOn) return;
    isOn = on;
    if (onChanged) onChanged(on);
    onValueChanged.invoke(Value(on));
}

void UIToggle::onGUI() {
    gui::detail::OverlayScope scope;
    Rect r = screenRect();
    gui::enabled = interactable;
    auto press = gui::detail::pressControl(r, gui::detail::Kind::Toggle);
    if (gui::detail::ctx().pass == GuiPass::Repaint) {
        float scale = pixelScale().y;
        // The box is a square as large as the shorter side, centred vertically at the left. For a
        // 200 x 30 rectangle at scale 1 it is 30 x 30, the face inside the edge 26 x 26, the mark
        // 12 x 12, and the text starts 38 pixels in.
        float box = std::min(r.height, r.width);
        Rect check{r.x, r.y + (r.height - box) / 2, box, box};
        Color edge = gui::detail::mul(color, {0.45f, 0.48f, 0.53f, 1});
        Color face = isOn ? gui::detail::mul(color, {0.26f, 0.63f, 0.28f, 1}) : color;
        if (!interactable) {
            edge = gui::detail::dim(edge);
            face = gui::detail::dim(face);
        }
        // At least one pixel, so the edge stays visible at small scales.
        float b = std::max(1.0f, 2 * scale);
        gui::detail::fillPhys(check, edge, 5 * scale);
        gui::detail::fillPhys({check.x + b, check.y + b, check.width - 2 * b, check.height - 2 * b}, face, 4 * scale);
        if (isOn) {
            float k = check.width * 0.3f;
            gui::detail::fillPhys({check.x + k, check.y + k, check.width - 2 * k, check.height - 2 * k}, Color::white(),
                                  2 * scale);
        }
        if (!text.empty())
            gui::detail::textPhys({r.x + box + 8 * scale, r.y, r.width - box - 8 * scale, r.height}, text,
                                  fontSize * scale, false, Anchor::MiddleLeft, true, textColor);
        if (interactable && gui::detail::pointerOver(r)) PointerCursor::wantHand();
        gui::detail::recordButton(gui::Content(displayText()), recordStyle(gameObject()), r, interactable);
    }
    if (press.clicked) {
        gui::detail::recordClick(gui::Content(displayText()), recordStyle(gameObject()), r);
        // Any drawing in this pass is already done, so the new state shows from a later Repaint.
        setIsOn(!isOn);
    }
}

}  // namespace eng::ui

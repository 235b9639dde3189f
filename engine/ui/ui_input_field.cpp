/*
 * Runs an editable text field through the immediate-mode GUI's editor on each pass and carries a
 * changed text on to the label, the callback and the scene's calls. The member text is the one
 * source: setText and the edit path both cut it to the limit and copy it to the label, but only
 * the edit path reports a change. The GUI tracks the focus by control name, so focus, isFocused
 * and onGUI all go through controlName.
 */
#include "engine/ui/ui_input_field.h"

#include <cstdint>

#include "engine/core/field_table.h"
#include "engine/core/object.h"
#include "engine/core/params.h"
#include "engine/gui/internal.h"
#include "engine/ui/ui_label.h"

namespace eng::ui {
namespace {
// Counts UTF-8 characters, not bytes: a byte of the form 10xxxxxx continues a character and is
// passed over. With limit 2, "aéb" is cut at the b, the third character start, and keeps the three
// bytes of "aé".
std::string cut(const std::string& s, int limit) {
    if (limit <= 0) return s;
    size_t n = 0;
    for (size_t i = 0; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && n++ == static_cast<size_t>(limit))
            return s.substr(0, i);
    return s;
}
}  // namespace

void UIInputField::configure(const Params& v) {
    UIElement::configure(v);
    // clang-format off
    static const FieldTable<UIInputField> table = FieldTable<UIInputField>()
        .param("text", &UIInputField::text)
        .param("characterLimit", &UIInputField::characterLimit)
        .param("placeholder", &UIInputField::placeholder)
        .param("textObject", &UIInputField::textObject)
        .param("fontSize", &UIInputField::fontSize)
        .param("textColor", &UIInputField::textColor)
        .param("interactable", &UIInputField::interactable);
    // clang-format on
    table.configure(*this, v);
    onValueChanged.configure(v, "onValueChanged", true);
}

void UIInputField::start() { syncLabel(); }

UILabel* UIInputField::textLabel() const {
    if (textObject.empty()) return nullptr;
    Transform* t = gameObject()->transform().find(textObject);
    return t ? t->gameObject()->getComponent<UILabel>() : nullptr;
}

void UIInputField::syncLabel() {
    if (UILabel* l = textLabel()) l->text = text;
}

void UIInputField::setText(const std::string& t) {
    text = cut(t, characterLimit);
    syncLabel();
}

std::string UIInputField::controlName() const {
    // The address keeps the name unique among living fields and unchanged for as long as this one
    // exists.
    return "ui-input:" + std::to_string(reinterpret_cast<std::uintptr_t>(this));
}

void UIInputField::focus() { gui::FocusControl(controlName()); }
bool UIInputField::isFocused() const { return gui::GetNameOfFocusedControl() == controlName(); }

void UIInputField::onGUI() {
    gui::detail::OverlayScope scope;
    Rect r = screenRect();
    float scale = pixelScale().y;
    gui::Style look;
    look.name = gameObject()->name();
    look.normal.background = color;
    look.normal.textColor = text.empty() ? Color{0.55f, 0.57f, 0.6f, 1} : textColor;
    look.focused = look.normal;
    look.radius = 6;
    look.fontSize = static_cast<int>(fontSize + 0.5f);
    look.padding = {8, 8, 4, 4};
    look.alignment = Anchor::MiddleLeft;
    // The style is in GUI units; the overlay draws in physical pixels.
    look.radius *= scale;
    look.padding = {look.padding.left * scale, look.padding.right * scale, look.padding.top * scale,
                    look.padding.bottom * scale};
    look.fontSize = static_cast<int>(fontSize * scale + 0.5f);
    gui::enabled = interactable;
    // The name goes to the next control, so it has to be set before editField runs.
    gui::SetNextControlName(controlName());
    UILabel* label = textLabel();
    bool ownText = label == nullptr;
    // the placeholder is shown by drawing it as the field's text while empty
    std::string before = text;
    std::string edited;
    // The placeholder is passed in only while repainting and the result is dropped, so it cannot
    // become the field's text.
    if (ownText && text.empty() && !placeholder.empty() && !isFocused() &&
        gui::detail::ctx().pass == GuiPass::Repaint) {
        edited = gui::detail::editField(r, placeholder, characterLimit, look, false, nullptr, true);
        edited = before;
    } else {
        edited = gui::detail::editField(r, text, characterLimit, look, false, nullptr, ownText);
    }
    if (edited != before) {
        // Text and label are updated before the listeners run, so they read the new value.
        text = cut(edited, characterLimit);
        syncLabel();
        if (onChanged) onChanged(text);
        onValueChanged.invoke(Value(text));
    }
    if (label) label->caret = isFocused() && interactable;
}

}  // namespace eng::ui

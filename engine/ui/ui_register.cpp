/*
 * Ties the type names used in scene data to the component classes, and has the application's reset
 * hook restore the default canvas width.
 */
#include "engine/core/application.h"
#include "engine/core/scene.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_element.h"
#include "engine/ui/ui_input_field.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_panel.h"

namespace eng::ui {
namespace detail {
// Defined in ui_element.cpp; ui_element.h does not declare it.
void resetCanvas();
}

void registerTypes() {
    ComponentFactory::add<UIPanel>("UIPanel");
    ComponentFactory::add<UIImage>("UIImage");
    ComponentFactory::add<UILabel>("UILabel");
    ComponentFactory::add<UIButton>("UIButton");
    ComponentFactory::add<UIToggle>("UIToggle");
    ComponentFactory::add<UIInputField>("UIInputField");
    Application::get().addResetHook("engine.ui", [] { detail::resetCanvas(); });
}

}  // namespace eng::ui

/*
 * Writes the text for a key and sheet from the scene into the label on the same object, again at
 * each GUI layout pass.
 */
#include "dialogs/localized_label.h"

#include "engine/core/application.h"
#include "engine/core/field_table.h"
#include "engine/core/object.h"
#include "engine/core/params.h"
#include "engine/locale/localization.h"
#include "engine/ui/ui_label.h"

namespace ludo {

void LocalizedLabel::configure(const eng::Params& v) {
    // clang-format off
    static const eng::FieldTable<LocalizedLabel> table = eng::FieldTable<LocalizedLabel>()
        .param("key", &LocalizedLabel::key)
        .param("sheet", &LocalizedLabel::sheet);
    // clang-format on
    table.configure(*this, v);
}

void LocalizedLabel::onGUI() {
    // Other GUI passes are skipped, and an empty key leaves the label's own text alone.
    if (key.empty() || eng::GuiEvent::current().pass != eng::GuiPass::Layout) return;
    if (auto* l = gameObject()->getComponent<eng::ui::UILabel>()) l->text = eng::Localization::text(key, sheet);
}

}  // namespace ludo

/*
 * Counts its own updates and, whenever the game clock passes the next deadline, turns the count
 * into a rate, writes it to the label and starts a new count. The deadline starts at 0, so the
 * first text appears early, from very few frames.
 */
#include "shell/fps_gui_text.h"

#include <cmath>

#include "engine/core/field_table.h"
#include "engine/core/object.h"
#include "engine/core/params.h"
#include "engine/core/time.h"
#include "engine/ui/ui_label.h"

namespace ludo {

void FPS_GuiText::configure(const eng::Params& v) {
    // clang-format off
    static const eng::FieldTable<FPS_GuiText> table = eng::FieldTable<FPS_GuiText>()
        .param("updatePeriod", &FPS_GuiText::updatePeriod);
    // clang-format on
    table.configure(*this, v);
}

void FPS_GuiText::update() {
    frames += 1;
    if (eng::Time::time > nextUpdate) {
        // Dividing by the period gives frames per second: 30 frames in a 0.5 second period give
        // 60.
        fps = std::nearbyint(frames / updatePeriod);  // halves to the even integer
        if (auto* label = gameObject()->getComponent<eng::ui::UILabel>())
            label->text = "FPS: " + std::to_string(static_cast<long long>(fps));
        frames = 0;
        nextUpdate = static_cast<float>(eng::Time::time) + updatePeriod;
    }
}

}  // namespace ludo

#pragma once
// Two components the scene carries that do nothing when created, started
// or updated: `GuiController` (no fields) and `zoom` (a camera zoom by
// swipe and pinch that the game does not use; its values are kept as the
// scene sets them).
#include "engine/core/component.h"
#include "engine/core/field_table.h"
#include "engine/core/math.h"
#include "engine/core/params.h"

namespace ludo {

class GuiController : public eng::Component {};

class zoom : public eng::Component {
public:
    float swipefactor = 3;
    float zoomfactor = 25;
    float minpos = 20;
    float maxpos = 29;
    bool isMax = true;
    eng::Vec2 touchStart, touchLast;
    float distance = 0, lastDistance = 0;
    eng::Vec3 position;

    void configure(const eng::Params& v) override {
        // clang-format off
        static const eng::FieldTable<zoom> table = eng::FieldTable<zoom>()
            .param("swipefactor", &zoom::swipefactor)
            .param("zoomfactor", &zoom::zoomfactor)
            .param("minpos", &zoom::minpos)
            .param("maxpos", &zoom::maxpos)
            .param("isMax", &zoom::isMax);
        // clang-format on
        table.configure(*this, v);
    }
};

}  // namespace ludo

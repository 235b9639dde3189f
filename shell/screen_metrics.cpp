#include "shell/screen_metrics.h"

#include <algorithm>
#include <cmath>

namespace ludo {

void measureScreen(GuiScale& g, float physicalW, float physicalH) {
    g.screenW = physicalW;
    g.screenH = physicalH;
    if (g.screenW < g.screenH) g.isPortrait = true;
}

namespace {
// A screen scaled to a logical width of 620 can be too low for the menus:
// 1280x720 gives 348 units and a 3:4 tablet 826, while the settings screen
// needs 440 per scale step. The largest scale whose layouts fit, and a
// factor that fills the screen with it, are used then. True when it changed
// the scale; the logical size then fills the screen (a hair added so that
// the rounding of the factor does not lose a unit).
bool fitScreen(GuiScale& g, float physicalW, float physicalH) {
    float room = physicalH / kLayoutHeight;  // physical pixels per unit
    if (physicalW > physicalH) room = std::min(room, physicalW / kLandscapeLayoutWidth);
    if (room >= g.myScale * g.scaleFactor) return false;
    g.myScale = room >= 2 ? 2.0f : room >= 1.5f ? 1.5f : 1.0f;
    g.scaleFactor = std::clamp(room / g.myScale, 1.0f, physicalW / 620.0f);
    g.screenW = std::floor(physicalW / g.scaleFactor + 0.01f);
    g.screenH = std::floor(physicalH / g.scaleFactor + 0.01f);
    return true;
}
}  // namespace

void applyScale(GuiScale& g) {
    // From the current screen alone, every frame: a window made smaller (or
    // turned back to portrait) gets its smaller scale again.
    g.myScale = 1;
    g.scaleFactor = 1;
    if (g.screenW > 620) {
        g.myScale = 2;
        g.scaleFactor = g.screenW / 620.0f;
        if (fitScreen(g, g.screenW, g.screenH)) return;
        g.screenW = std::floor(g.screenW / g.scaleFactor);
        g.screenH = std::floor(g.screenH / g.scaleFactor);
    } else if (g.screenW > 450) {
        g.myScale = 1.5f;
    }
}

const char* skinSuffix(float myScale) {
    if (myScale == 1.5f) return "_150p";
    if (myScale == 2.0f) return "_200p";
    return "_100p";
}

}  // namespace ludo

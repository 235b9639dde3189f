#include "shell/screen_metrics.h"

#include <cmath>

namespace ludo {

void measureScreen(GuiScale& g, float physicalW, float physicalH) {
    g.screenW = physicalW;
    g.screenH = physicalH;
    if (g.screenW < g.screenH) g.isPortrait = true;
}

void applyScale(GuiScale& g) {
    if (g.screenW > 620) {
        g.myScale = 2;
        g.scaleFactor = g.screenW / 620.0f;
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

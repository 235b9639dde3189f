#pragma once
// The shell's GUI scale from the physical screen size.
//
// Above 620 pixels of width the GUI is drawn through a scaling to a
// logical width of 620 (`scaleFactor`) with sizes doubled (`myScale` 2);
// above 450 sizes grow by half; otherwise scale 1. The thresholds are
// strict. The scale follows the current screen both ways (a window made
// smaller gets the smaller scale), while `isPortrait` never goes back to
// false once the screen was taller than wide.
//
// A screen wider than 620 whose height cannot hold the layouts at that
// scale (any landscape window, a 3:4 tablet) is the exception: it takes the
// largest scale (2, 1.5 or 1) whose layouts fit it, kLayoutHeight units per
// scale step high and, in landscape, kLandscapeLayoutWidth wide, and a
// factor that fills it (at least 1, at most width / 620).
namespace ludo {

// GUI units (at scale 1) that the settings screen needs: its board button
// ends 394 units down and the bottom buttons sit 45 units above the bottom
// edge; in landscape its switches (335 wide, 20 from the left) end left of
// the board picture (128 wide, centred).
constexpr float kLayoutHeight = 440;
constexpr float kLandscapeLayoutWidth = 840;

struct GuiScale {
    float myScale = 1;
    float scaleFactor = 1;
    bool isPortrait = false;
    float screenW = 0, screenH = 0;  // logical size after applyScale
};

// The physical size into screenW/screenH and the portrait latch.
void measureScreen(GuiScale& g, float physicalW, float physicalH);
// The scale from the measured size; divides screenW/screenH when scaling.
void applyScale(GuiScale& g);
// Both, as the shell runs them every frame.
inline void updateScreenMetrics(GuiScale& g, float physicalW, float physicalH) {
    measureScreen(g, physicalW, physicalH);
    applyScale(g);
}

// Skin suffix for a scale: "_150p" and "_200p" for exactly 1.5 and 2,
// "_100p" for every other value.
const char* skinSuffix(float myScale);

}  // namespace ludo

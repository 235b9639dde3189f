#pragma once
// The GUI as an engine frame system: owns the Dear ImGui context and its
// font atlas, runs the per-pass bookkeeping of the immediate-mode controls,
// and at the end of the GUI passes turns the frame's drawing into ImGui draw
// lists and calls ImGui::Render(). Headless the frame is built and never
// rendered; the desktop renderer draws ImGui::GetDrawData() after guiEnd.
#include <string>
#include <vector>

#include "engine/core/application.h"

namespace eng::gui {

class GuiSystem : public EngineSystem {
public:
    void guiBegin() override;
    void guiPassBegin(GuiPass pass) override;
    void guiPassEnd(GuiPass pass) override;
    void guiEnd() override;
};

// Creates the ImGui context with the font atlas (regular and bold DejaVu at
// every size the skins in assets/GUI use, plus common sizes) and registers
// the GuiSystem with the application. `fontPath` is the fonts folder or the
// regular .ttf file (empty: <assets>/fonts). Calling it again keeps the
// context and only registers the system again. False when no font loads
// (the GUI then measures text roughly and draws no text).
bool init(const std::string& fontPath = "");
void shutdown();
bool initialized();
GuiSystem* system();

// Font sizes in the atlas (pixels, ascending).
std::vector<int> fontSizes();

// Whether the controls make draw commands (on by default). A headless run of
// the program shows nothing and turns them off: hit-testing, the recording of
// buttons and labels for the driver and the growth of the font atlas stay
// exactly as when drawn.
void setDrawing(bool on);
bool drawing();

}  // namespace eng::gui

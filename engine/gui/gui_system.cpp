#include "engine/gui/gui_system.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include <imgui.h>
#include <nlohmann/json.hpp>

#include "backends/imgui_impl_opengl3.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/gui/font_atlas.h"
#include "engine/gui/internal.h"
#include "engine/gui/skin.h"
#include "engine/res/resources.h"

namespace eng::gui {
namespace {
namespace fs = std::filesystem;

std::unique_ptr<GuiSystem> g_system;
// True from NewFrame until Render, so that guiEnd renders only an open frame and shutdown can end
// one before it destroys the context.
bool g_frameOpen = false;

// With the desktop renderer up: uploads the atlas again after it grew (the
// ImGui backend makes a new texture) and drops its pixels once they are on
// the GPU; headless the pixels are dropped at once. True when uploaded.
bool syncAtlas() {
    ImGuiIO& io = ImGui::GetIO();
    bool changed = detail::takeAtlasChanged();
    if (!io.BackendRendererUserData) {
        if (Application::get().headless()) detail::releaseAtlasPixels();
        return false;
    }
    bool uploaded = false;
    if (changed && io.Fonts->TexID) {
        ImGui_ImplOpenGL3_DestroyFontsTexture();
        ImGui_ImplOpenGL3_CreateFontsTexture();
        uploaded = true;
    }
    if (io.Fonts->TexID) detail::releaseAtlasPixels();
    return uploaded;
}
}  // namespace

bool init(const std::string& fontPath) {
    auto& c = detail::ctx();
    bool ok = true;
    if (!c.imguiReady) {
        IMGUI_CHECKVERSION();
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.LogFilename = nullptr;
        ok = detail::openFonts(fontPath);
        if (!ok) {
            // ImGui needs a built atlas for its frames even without our fonts.
            io.Fonts->Clear();
            io.Fonts->AddFontDefault();
            unsigned char* px = nullptr;
            int w = 0, h = 0;
            io.Fonts->GetTexDataAsRGBA32(&px, &w, &h);
        }
        c.imguiReady = true;
        Application::get().addResetHook("engine.gui", [] { detail::resetState(); });
    }
    if (!g_system) g_system = std::make_unique<GuiSystem>();
    Application::get().addSystem(g_system.get());
    return ok;
}

void shutdown() {
    auto& c = detail::ctx();
    if (g_system) {
        Application::get().removeSystem(g_system.get());
        g_system.reset();
    }
    if (c.imguiReady) {
        if (g_frameOpen) ImGui::EndFrame();
        g_frameOpen = false;
        detail::closeFonts();
        ImGui::DestroyContext();
    }
    c.imguiReady = false;
    detail::resetState();
}

bool initialized() { return detail::ctx().imguiReady; }
GuiSystem* system() { return g_system.get(); }

std::vector<int> fontSizes() { return detail::candidateSizes(); }

void setDrawing(bool on) { detail::ctx().drawing = on; }
bool drawing() { return detail::ctx().drawing; }

void GuiSystem::guiBegin() {
    auto& c = detail::ctx();
    detail::beginFrame();
    if (!c.imguiReady) return;
    ImGuiIO& io = ImGui::GetIO();
    // Headless nothing is drawn: no ImGui frame (texts are measured on the fonts directly).
    if (!io.BackendRendererUserData) return;
    syncAtlas();
    io.DisplaySize = {static_cast<float>(std::max(1, Screen::width())),
                      static_cast<float>(std::max(1, Screen::height()))};
    io.DeltaTime = Time::unscaledDeltaTime > 0 ? Time::unscaledDeltaTime : 1.0f / 60.0f;
    // 1.86 has no input queue: the current state is set directly.
    Vec2 m = Input::mousePosition();
    io.MousePos = {m.x, m.y};
    io.MouseDown[0] = Input::mouseButton(0);
    // Make sure the renderer's device objects (the font texture among them) exist before the frame.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    g_frameOpen = true;
}

void GuiSystem::guiPassBegin(GuiPass pass) { detail::beginPass(pass); }

void GuiSystem::guiPassEnd(GuiPass pass) { detail::endPass(pass); }

void GuiSystem::guiEnd() {
    auto& c = detail::ctx();
    if (c.imguiReady && g_frameOpen) {
        // Texts of this frame may have grown the atlas: its texture goes up before the lists are made.
        detail::emitDrawLists(syncAtlas());
        ImGui::Render();
        g_frameOpen = false;
    } else if (c.imguiReady) {
        syncAtlas();
    }
    detail::endFrame();
}

}  // namespace eng::gui

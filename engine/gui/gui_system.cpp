/*
 * Builds the font atlas at startup and wraps the engine's GUI passes in one ImGui frame. init()
 * creates the context, loads the fonts into the shared detail context and registers the system
 * object. In each frame guiBegin feeds screen size, time and mouse to ImGui and opens the frame,
 * the pass hooks forward to the detail functions, and guiEnd emits the drawing and closes the
 * frame. If no font loads, ImGui's default font keeps the frames working while the shared font
 * list stays empty.
 */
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

// Every "fontSize" in the skin files, and the skin-wide sizes, so that the
// atlas has the sizes the screens use (built before the first frame).
void collectSkinSizes(std::set<int>& sizes) {
    fs::path dir = fs::path(Resources::root()) / "GUI";
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (entry.path().extension() != ".json") continue;
        std::string text;
        std::string rel = "GUI/" + entry.path().stem().string();
        if (!Resources::readText(rel, text)) continue;
        // Parsing without exceptions: a broken file gives a discarded value and is skipped, and
        // the others still count.
        auto j = nlohmann::json::parse(text, nullptr, false);
        if (j.is_discarded() || !j.is_object()) continue;
        std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& v) {
            if (v.is_object()) {
                for (auto it = v.begin(); it != v.end(); ++it) {
                    // Found at any depth, but only as a whole number; a value such as 14.5 adds
                    // nothing.
                    if (it.key() == "fontSize" && it.value().is_number_integer()) sizes.insert(it.value().get<int>());
                    else walk(it.value());
                }
            } else if (v.is_array()) {
                for (const auto& e : v) walk(e);
            }
        };
        walk(j);
    }
}

bool loadFonts(const std::string& fontPath) {
    ImGuiIO& io = ImGui::GetIO();
    std::string regular, bold;
    fs::path p = fontPath.empty() ? fs::path(Resources::root()) / "fonts" : fs::path(fontPath);
    std::error_code ec;
    if (fs::is_directory(p, ec)) {
        regular = (p / "DejaVuSans.ttf").string();
        bold = (p / "DejaVuSans-Bold.ttf").string();
    } else {
        regular = p.string();
        // A path ending in Name.ttf looks for Name-Bold.ttf in the same folder.
        fs::path b = p.parent_path() / (p.stem().string() + "-Bold" + p.extension().string());
        bold = b.string();
    }
    if (!fs::exists(regular, ec)) {
        Log::error("GUI font not found: " + regular);
        return false;
    }
    // With no bold file the regular one stands in, so bold entries exist for every size that
    // loads.
    if (!fs::exists(bold, ec)) bold = regular;

    // The set merges sizes that the skins repeat.
    std::set<int> sizes = {10, 12, 14, 16, 18, 20, 24, 28, 32, 40, 48, 64};
    collectSkinSizes(sizes);
    auto& c = detail::ctx();
    c.fonts.clear();
    io.Fonts->Clear();
    ImFontConfig cfg;
    cfg.OversampleH = 1;
    cfg.OversampleV = 1;
    cfg.PixelSnapH = true;
    const ImWchar* ranges = io.Fonts->GetGlyphRangesCyrillic();
    for (int size : sizes) {
        if (size < 6 || size > 128) continue;
        for (int b = 0; b < 2; ++b) {
            ImFont* f = io.Fonts->AddFontFromFileTTF(b ? bold.c_str() : regular.c_str(), static_cast<float>(size),
                                                     &cfg, ranges);
            if (f) c.fonts.push_back({size, b == 1, f});
        }
    }
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    // Asking for the pixels builds the atlas, so this has to follow the last added font.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    if (c.fonts.empty() || !pixels) {
        Log::error("GUI fonts could not be built from " + regular);
        c.fonts.clear();
        return false;
    }
    // Has to come after the list is filled, as the font is picked from it.
    io.FontDefault = detail::pickFont(16, false);
    return true;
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
        ok = loadFonts(fontPath);
        if (!ok) {
            // ImGui needs a built atlas for its frames even without our fonts.
            io.Fonts->Clear();
            io.Fonts->AddFontDefault();
            unsigned char* px = nullptr;
            int w = 0, h = 0;
            io.Fonts->GetTexDataAsRGBA32(&px, &w, &h);
        }
        // Set even when the fonts failed, because the context exists and must not be created
        // twice. The result of a later call therefore depends on the font list alone.
        c.imguiReady = true;
        Application::get().addResetHook("engine.gui", [] { detail::resetState(); });
    }
    if (!g_system) g_system = std::make_unique<GuiSystem>();
    Application::get().addSystem(g_system.get());
    return ok && !c.fonts.empty();
}

void shutdown() {
    auto& c = detail::ctx();
    if (g_system) {
        // The application was given a plain pointer, so the system is removed there before it is
        // destroyed.
        Application::get().removeSystem(g_system.get());
        g_system.reset();
    }
    if (c.imguiReady) {
        if (g_frameOpen) ImGui::EndFrame();
        g_frameOpen = false;
        ImGui::DestroyContext();
    }
    // These pointers belong to the atlas that went away with the context.
    c.fonts.clear();
    c.imguiReady = false;
    detail::resetState();
}

bool initialized() { return detail::ctx().imguiReady; }
GuiSystem* system() { return g_system.get(); }

std::vector<int> fontSizes() {
    std::set<int> s;
    for (const auto& f : detail::ctx().fonts) s.insert(f.size);
    return {s.begin(), s.end()};
}

void GuiSystem::guiBegin() {
    auto& c = detail::ctx();
    // Runs even without an ImGui context, as endFrame does in guiEnd.
    detail::beginFrame();
    if (!c.imguiReady) return;
    ImGuiIO& io = ImGui::GetIO();
    // Keeps the display at least 1 by 1 when the screen reports zero.
    io.DisplaySize = {static_cast<float>(std::max(1, Screen::width())), static_cast<float>(std::max(1, Screen::height()))};
    // ImGui expects a positive time step, so a zero step counts as 1/60 of a second.
    io.DeltaTime = Time::unscaledDeltaTime > 0 ? Time::unscaledDeltaTime : 1.0f / 60.0f;
    // 1.86 has no input queue: the current state is set directly.
    Vec2 m = Input::mousePosition();
    io.MousePos = {m.x, m.y};
    io.MouseDown[0] = Input::mouseButton(0);
    // With the desktop renderer up, make sure its device objects (the font
    // texture among them) exist before the frame; headless there is none.
    if (io.BackendRendererUserData) ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    g_frameOpen = true;
}

void GuiSystem::guiPassBegin(GuiPass pass) { detail::beginPass(pass); }

void GuiSystem::guiPassEnd(GuiPass pass) { detail::endPass(pass); }

void GuiSystem::guiEnd() {
    auto& c = detail::ctx();
    if (c.imguiReady && g_frameOpen) {
        // The commands must be in ImGui's draw lists before Render() finishes them.
        detail::emitDrawLists();
        ImGui::Render();
        g_frameOpen = false;
    }
    detail::endFrame();
}

}  // namespace eng::gui

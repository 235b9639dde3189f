#include "engine/gui/font_atlas.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include <imgui.h>
#include <imgui_internal.h>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/res/resources.h"

namespace eng::gui::detail {
namespace {
namespace fs = std::filesystem;

// Fallback faces in the order they are tried, each read only when a text has
// a character that the faces before it lack: Chinese and Japanese (Droid Sans
// Fallback, about 4 MB), then Korean (Nanum Gothic, about 4.5 MB).
struct FallbackFace {
    const char* file;
    const char* systemDir;
    const char* package;
};
constexpr FallbackFace kFallbacks[] = {
    {"DroidSansFallbackFull.ttf", "/usr/share/fonts/truetype/droid", "fonts-droid-fallback"},
    {"NanumGothic.ttf", "/usr/share/fonts/truetype/nanum", "fonts-nanum"},
};
constexpr size_t kFallbackCount = sizeof kFallbacks / sizeof kFallbacks[0];
// Below this code point scripts are alphabets: a text in one brings its whole
// 128-code-point block (one rebuild per language). From here on (CJK
// radicals, kana, ideographs, Hangul) a text brings only its own glyphs.
constexpr unsigned kSingleGlyphsFrom = 0x2E80;
constexpr unsigned kCodePoints = 0x10000;  // ImGui's glyphs are 16 bit

struct Slot {
    int size;
    bool bold;
    ImFont* font = nullptr;
};

struct Atlas {
    bool open = false;
    std::vector<char> regular, bold;           // font files, read once
    std::vector<std::vector<char>> fallbacks;  // the fallback faces read so far
    size_t fallbacksTried = 0;
    std::vector<Slot> slots;  // every candidate size in both weights
    std::vector<std::uint8_t> wanted = std::vector<std::uint8_t>(kCodePoints / 8, 0);
    std::vector<ImWchar> ranges;  // pairs, zero-terminated, from `wanted`
    bool changed = false;
};

Atlas& atlas() {
    static Atlas a;
    return a;
}
std::uint64_t g_generation = 1;

bool isWanted(unsigned cp) { return atlas().wanted[cp >> 3] & (1u << (cp & 7)); }
void want(unsigned cp) { atlas().wanted[cp >> 3] |= static_cast<std::uint8_t>(1u << (cp & 7)); }
void wantRange(unsigned from, unsigned to) {
    for (unsigned cp = from; cp <= to && cp < kCodePoints; ++cp) want(cp);
}

bool readFile(const std::string& path, std::vector<char>& out) {
    // In one read of the known size (fonts are megabytes; a character at a time is slow).
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    std::streamoff size = in.tellg();
    if (size <= 0) return false;
    out.resize(static_cast<size_t>(size));
    in.seekg(0);
    in.read(out.data(), size);
    if (!in) out.clear();
    return !out.empty();
}

// Every "fontSize" in the skin files, so that the sizes the screens use are candidates.
void collectSkinSizes(std::set<int>& sizes) {
    fs::path dir = fs::path(Resources::root()) / "GUI";
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (entry.path().extension() != ".json") continue;
        std::string text;
        if (!Resources::readText("GUI/" + entry.path().stem().string(), text)) continue;
        auto j = nlohmann::json::parse(text, nullptr, false);
        if (j.is_discarded() || !j.is_object()) continue;
        std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& v) {
            if (v.is_object()) {
                for (auto it = v.begin(); it != v.end(); ++it) {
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

ImFontAtlas& imAtlas() { return *ImGui::GetIO().Fonts; }

ImFontConfig baseConfig() {
    ImFontConfig cfg;
    cfg.OversampleH = 1;
    cfg.OversampleV = 1;
    cfg.PixelSnapH = true;
    return cfg;
}

// Adds `face` at `size` to the atlas, reading the file from our buffer: ImGui
// copies the data of a font it does not own, which would be one copy of a
// megabyte file per size, weight and merged face. It is handed over as owned
// (not copied), then marked ours again so that ImGui never frees it. The
// buffers stay until closeFonts has cleared the atlas, and do not move: the
// file vectors are filled once, and moving a vector keeps its storage.
ImFont* addFace(std::vector<char>& face, int size, ImFontConfig cfg) {
    ImFontAtlas& im = imAtlas();
    const int first = im.ConfigData.Size;
    cfg.FontDataOwnedByAtlas = true;
    ImFont* font = im.AddFontFromMemoryTTF(face.data(), static_cast<int>(face.size()), static_cast<float>(size), &cfg,
                                           atlas().ranges.data());
    for (int i = first; i < im.ConfigData.Size; ++i) {
        ImFontConfig& added = im.ConfigData[i];
        if (added.FontData != face.data() && added.FontDataOwnedByAtlas) IM_FREE(added.FontData);
        added.FontData = face.data();
        added.FontDataOwnedByAtlas = false;
    }
    return font;
}

void addFallbackTo(ImFont* font, int size, std::vector<char>& face) {
    ImFontConfig cfg = baseConfig();
    cfg.MergeMode = true;
    cfg.DstFont = font;
    addFace(face, size, cfg);
}

void rebuild() {
    Atlas& a = atlas();
    a.ranges.clear();
    for (unsigned cp = 1; cp < kCodePoints; ++cp) {
        if (!isWanted(cp)) continue;
        unsigned end = cp;
        while (end + 1 < kCodePoints && isWanted(end + 1)) ++end;
        a.ranges.push_back(static_cast<ImWchar>(cp));
        a.ranges.push_back(static_cast<ImWchar>(end));
        cp = end;
    }
    a.ranges.push_back(0);
    ImFontAtlas& im = imAtlas();
    for (auto& cfg : im.ConfigData) cfg.GlyphRanges = a.ranges.data();
    // ImGui locks the atlas during its frame so that draw lists keep matching
    // the texture; ours are emitted at the end of the frame, after any growth,
    // and the texture is uploaded again before they are drawn.
    bool locked = im.Locked;
    im.Locked = false;
    // Building forgets the texture's id; the renderer's texture stays and is
    // filled again with the new pixels (gui_system.cpp).
    ImTextureID texture = im.TexID;
    im.ClearTexData();
    im.Build();
    im.TexID = texture;
    im.Locked = locked;
    a.changed = true;
    ++g_generation;
}

ImFont* build(Slot& s) {
    Atlas& a = atlas();
    std::vector<char>& data = s.bold && !a.bold.empty() ? a.bold : a.regular;
    bool locked = imAtlas().Locked;
    imAtlas().Locked = false;
    if (a.ranges.empty()) a.ranges.push_back(0);
    s.font = addFace(data, s.size, baseConfig());
    if (s.font)
        for (auto& face : a.fallbacks) addFallbackTo(s.font, s.size, face);
    imAtlas().Locked = locked;
    rebuild();
    return s.font;
}

std::string facePath(const FallbackFace& f) {
    std::error_code ec;
    for (const fs::path& dir : {fs::path(Resources::root()) / "fonts", fs::path(f.systemDir)}) {
        fs::path p = dir / f.file;
        if (fs::is_regular_file(p, ec)) return p.string();
    }
    return {};
}

// Reads the next fallback face and merges it into every built font; false
// when none is left.
bool loadNextFallback() {
    Atlas& a = atlas();
    while (a.fallbacksTried < kFallbackCount) {
        const FallbackFace& f = kFallbacks[a.fallbacksTried++];
        std::vector<char> data;
        std::string path = facePath(f);
        if (path.empty() || !readFile(path, data)) {
            Log::warning(std::string("GUI: fallback font ") + f.file + " not found (Debian package " + f.package + ")");
            continue;
        }
        a.fallbacks.push_back(std::move(data));
        bool locked = imAtlas().Locked;
        imAtlas().Locked = false;
        for (const Slot& s : a.slots)
            if (s.font) addFallbackTo(s.font, s.size, a.fallbacks.back());
        imAtlas().Locked = locked;
        return true;
    }
    return false;
}

}  // namespace

std::vector<std::string> fallbackFontPaths() {
    std::vector<std::string> out;
    for (const auto& f : kFallbacks) out.push_back(facePath(f));
    return out;
}

bool openFonts(const std::string& fontPath) {
    closeFonts();
    Atlas& a = atlas();
    fs::path p = fontPath.empty() ? fs::path(Resources::root()) / "fonts" : fs::path(fontPath);
    std::string regular, bold;
    std::error_code ec;
    if (fs::is_directory(p, ec)) {
        regular = (p / "DejaVuSans.ttf").string();
        bold = (p / "DejaVuSans-Bold.ttf").string();
    } else {
        regular = p.string();
        bold = (p.parent_path() / (p.stem().string() + "-Bold" + p.extension().string())).string();
    }
    if (!readFile(regular, a.regular)) {
        Log::error("GUI font not found: " + regular);
        return false;
    }
    if (!readFile(bold, a.bold)) a.bold.clear();  // bold text then uses the regular face

    std::set<int> sizes = {10, 12, 14, 16, 18, 20, 24, 28, 32, 40, 48, 64};
    collectSkinSizes(sizes);
    for (int size : sizes) {
        if (size < 6 || size > 128) continue;
        a.slots.push_back({size, false});
        a.slots.push_back({size, true});
    }
    // ASCII from the start; Latin-1, punctuation and other scripts as texts
    // bring their blocks (every glyph here is drawn again at each rebuild).
    wantRange(0x20, 0x7F);
    imAtlas().Clear();
    a.open = true;
    ImFont* def = fontFor(16, false);
    if (!def || !imAtlas().IsBuilt()) {
        Log::error("GUI fonts could not be built from " + regular);
        closeFonts();
        return false;
    }
    ImGui::GetIO().FontDefault = def;
    return true;
}

void closeFonts() {
    if (ImGui::GetCurrentContext()) imAtlas().Clear();
    atlas() = Atlas{};
    ++g_generation;
}

std::uint64_t atlasGeneration() { return g_generation; }

namespace {
// Every text of every pass asks for its font: the answers for the latest
// sizes are kept while the slots and the atlas stay as they are.
struct FontPick {
    float size = -1;
    bool bold = false;
    std::uint64_t generation = 0;
    ImFont* font = nullptr;
};
constexpr size_t kPicksKept = 64;
FontPick g_picks[kPicksKept];
size_t pickIndex(float size, bool bold) {
    std::uint32_t bits;
    std::memcpy(&bits, &size, sizeof bits);
    return ((bits * 2654435761u) >> 26 ^ (bold ? 1u : 0u)) % kPicksKept;
}
ImFont* fontForNow(float sizePhys, bool bold);
}  // namespace

ImFont* fontFor(float sizePhys, bool bold) {
    FontPick& p = g_picks[pickIndex(sizePhys, bold)];
    if (p.font && p.generation == g_generation && p.size == sizePhys && p.bold == bold) return p.font;
    ImFont* f = fontForNow(sizePhys, bold);
    // Building a slot moves the generation on: the pick is kept with the one after it.
    if (f) p = {sizePhys, bold, g_generation, f};
    return f;
}

namespace {
ImFont* fontForNow(float sizePhys, bool bold) {
    Atlas& a = atlas();
    if (!a.open) return nullptr;
    Slot* best = nullptr;
    Slot* largest = nullptr;
    for (Slot& s : a.slots) {
        if (s.bold != bold) continue;
        if (s.size >= sizePhys - 0.5f && (!best || s.size < best->size)) best = &s;
        if (!largest || s.size > largest->size) largest = &s;
    }
    Slot* s = best ? best : largest;
    if (!s) return nullptr;
    return s->font ? s->font : build(*s);
}
}  // namespace

void needGlyphs(const std::string& utf8) {
    Atlas& a = atlas();
    if (!a.open) return;
    const char* p = utf8.data();
    const char* end = p + utf8.size();
    std::vector<unsigned> fresh;
    while (p < end) {
        if (static_cast<unsigned char>(*p) < 0x80) {
            ++p;
            continue;
        }
        unsigned cp = 0;
        p += std::max(1, ImTextCharFromUtf8(&cp, p, end));
        if (cp >= kCodePoints || isWanted(cp)) continue;
        if (cp < kSingleGlyphsFrom) wantRange(cp & ~0x7Fu, (cp & ~0x7Fu) + 0x7F);
        else want(cp);
        fresh.push_back(cp);
    }
    if (fresh.empty()) return;
    rebuild();
    // Characters the faces read so far lack: read the next fallback face and build again.
    ImFont* probe = ImGui::GetIO().FontDefault;
    auto missing = [&] {
        return std::any_of(fresh.begin(), fresh.end(),
                           [&](unsigned cp) { return !probe->FindGlyphNoFallback(static_cast<ImWchar>(cp)); });
    };
    while (probe && missing() && loadNextFallback()) rebuild();
}

bool takeAtlasChanged() {
    bool c = atlas().changed;
    atlas().changed = false;
    return c;
}

void releaseAtlasPixels() {
    if (!ImGui::GetCurrentContext()) return;
    ImFontAtlas& im = imAtlas();
    bool locked = im.Locked;
    im.Locked = false;  // the pixels only: glyphs and texture stay as they are
    im.ClearTexData();
    im.Locked = locked;
}

std::vector<int> candidateSizes() {
    std::set<int> s;
    for (const Slot& slot : atlas().slots) s.insert(slot.size);
    return {s.begin(), s.end()};
}

int builtFontCount() {
    int n = 0;
    for (const Slot& s : atlas().slots) n += s.font != nullptr;
    return n;
}

int fallbackFacesLoaded() { return static_cast<int>(atlas().fallbacks.size()); }

}  // namespace eng::gui::detail

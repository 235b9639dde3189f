/*
 * Finds asset files under a root folder, caches textures by the path they were asked for, and
 * moves their pixels from disk through memory to the GPU. loadTexture() reads just a picture's
 * size; gpuHandle() later decodes it through ensurePixels(), hands it to the installed uploader
 * and frees pixels that a file can supply again. The root, cache, uploader and upload count are
 * shared by these functions without a lock, so calls must not overlap between threads.
 */
#include "engine/res/resources.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include "engine/core/log.h"

namespace eng {

std::shared_ptr<Texture> Texture::solid(Color c, int w, int h) {
    auto t = std::make_shared<Texture>();
    t->path = "<solid>";
    t->width = w;
    t->height = h;
    t->fill(c);
    return t;
}

bool Texture::ensurePixels() {
    if (!rgba.empty()) return true;
    if (source.empty()) return false;
    int w = 0, h = 0, n = 0;
    stbi_uc* px = stbi_load(source.c_str(), &w, &h, &n, 4);
    // The size was recorded at load time, so a file that has since been replaced by one of another
    // size is refused.
    if (!px || w != width || h != height) {
        if (px) stbi_image_free(px);
        Log::error("Texture cannot be read: " + source);
        return false;
    }
    rgba.assign(px, px + static_cast<size_t>(w) * h * 4);
    stbi_image_free(px);
    return true;
}

void Texture::fill(Color c) {
    // Clamping keeps values outside 0..1 from wrapping, and adding 0.5 rounds to nearest: 0.5
    // becomes 128.
    auto b = [](float v) { return static_cast<std::uint8_t>(clampf(v, 0, 1) * 255.0f + 0.5f); };
    rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = b(c.r);
        rgba[i + 1] = b(c.g);
        rgba[i + 2] = b(c.b);
        rgba[i + 3] = b(c.a);
    }
    dirty = true;
    ++revision;
}

namespace Resources {
namespace {
std::string g_root;
std::unordered_map<std::string, TextureRef> g_textures;

// $LUDO_ASSETS; else the installed data beside the program
// (<prefix>/bin/ludo -> <prefix>/share/ludo); else the source tree's
// assets/, where a program run from its build folder finds them.
std::string defaultRoot() {
    if (const char* env = std::getenv("LUDO_ASSETS"); env && *env) return env;
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        std::filesystem::path installed = exe.parent_path().parent_path() / "share" / "ludo";
        // The installed folder counts only if it holds the main scene.
        if (std::filesystem::is_regular_file(installed / "scenes" / "main.json", ec)) return installed.string();
    }
    return std::string(LUDO_SOURCE_DIR) + "/assets";
}
}  // namespace

void setRoot(const std::string& dir) { g_root = dir; }
const std::string& root() {
    if (g_root.empty()) g_root = defaultRoot();
    return g_root;
}

std::string resolve(const std::string& path, const std::vector<std::string>& exts) {
    namespace fs = std::filesystem;
    // A path with ".." anywhere is refused, even within a name such as "a..b".
    if (path.empty() || path.find("..") != std::string::npos) return {};
    fs::path base = fs::path(root()) / path;
    std::error_code ec;
    if (base.has_extension() && fs::is_regular_file(base, ec)) return base.string();
    for (const auto& e : exts) {
        fs::path p = base;
        // Appends the extension instead of replacing one, so "v1.2" is tried as "v1.2.png".
        p += e;
        if (fs::is_regular_file(p, ec)) return p.string();
    }
    return {};
}

TextureRef loadTexture(const std::string& path) {
    auto it = g_textures.find(path);
    if (it != g_textures.end()) return it->second;
    std::string file = resolve(path, {".png"});
    if (file.empty()) {
        Log::warning("Texture not found: " + path);
        // The failure is cached too: later calls return null without another search or log line
        // until clearCache().
        g_textures[path] = nullptr;
        return nullptr;
    }
    int w = 0, h = 0, n = 0;
    // stbi_info reads the size without decoding the pixels.
    if (!stbi_info(file.c_str(), &w, &h, &n) || w <= 0 || h <= 0) {
        Log::error("Texture cannot be read: " + file);
        g_textures[path] = nullptr;
        return nullptr;
    }
    auto t = std::make_shared<Texture>();
    t->path = path;
    t->width = w;
    t->height = h;
    t->source = file;  // decoded on first upload
    g_textures[path] = t;
    return t;
}

bool readText(const std::string& path, std::string& out) {
    std::string file = resolve(path, {".json", ".txt"});
    if (file.empty()) {
        Log::warning("Text resource not found: " + path);
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

bool writePng(const std::string& file, int w, int h, const std::uint8_t* rgba) {
    return stbi_write_png(file.c_str(), w, h, 4, rgba, w * 4) != 0;
}

// Textures still referenced elsewhere stay alive; the next loadTexture() of a path makes a new
// object.
void clearCache() { g_textures.clear(); }

namespace {
std::function<unsigned(Texture&)> g_uploader;
}
namespace {
std::uint64_t g_uploads = 0;
}
std::uint64_t uploadCount() { return g_uploads; }

void setUploader(std::function<unsigned(Texture&)> uploader) {
    g_uploader = std::move(uploader);
    for (auto& [path, t] : g_textures)
        if (t) {
            // Clearing the handle and marking the texture dirty makes the next gpuHandle() upload
            // it again, decoding it first if its pixels were freed.
            t->gpuHandle = 0;
            t->dirty = true;
        }
}
unsigned gpuHandle(Texture& t) {
    if (!g_uploader || !t.valid()) return 0;
    if (t.gpuHandle == 0 || t.dirty) {
        if (!t.ensurePixels()) return 0;
        t.gpuHandle = g_uploader(t);
        ++g_uploads;
        // On the GPU now: a picture from a file can be decoded again if ever needed.
        if (!t.source.empty()) std::vector<std::uint8_t>().swap(t.rgba);
    }
    t.dirty = false;
    return t.gpuHandle;
}
}  // namespace Resources

}  // namespace eng

#pragma once
// Resources loaded by path from the assets folder ("GUI/logo", "Flags/EN",
// "Sound/click"...). Paths may omit the file extension. A missing resource
// gives an empty handle and one log line; callers keep working with it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace eng {

// Pictures are read and written with stb (libstb, linked through the imgui package).
// A picture (RGBA8, rows top to bottom). The renderer uploads it on first use
// and keeps its GPU handle in `gpuHandle`. A picture from the assets knows
// its size at once but decodes its pixels only when they are needed (the
// upload), and gives them back once they are on the GPU: headless nothing
// is decoded at all.
struct Texture {
    std::string path;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // empty until ensurePixels() for pictures from files
    std::string source;              // the file the pixels come from; empty: made in memory
    unsigned gpuHandle = 0;
    bool dirty = true;  // pixels changed since the last upload
    // Counts changes of the pixels (not uploads): what a picture drawn with
    // this texture depends on, the same before and after its first upload.
    std::uint64_t revision = 0;
    // Mipmaps are made on upload only for pictures drawn on 3D surfaces (the
    // renderer sets this); GUI pictures are drawn at about their size.
    bool mipmaps = false;
    // The share of the uploaded texture the pixels fill (1 but for GUI
    // pictures, which the renderer may store on a larger texture): what a
    // picture's texture coordinates are multiplied by.
    float uvScaleX = 1, uvScaleY = 1;

    bool valid() const { return width > 0 && height > 0; }
    // Decodes the pixels from `source` if they are not in memory; false when
    // there are none (the file became unreadable).
    bool ensurePixels();
    static std::shared_ptr<Texture> solid(Color c, int w = 1, int h = 1);
    void fill(Color c);
};
using TextureRef = std::shared_ptr<Texture>;

namespace Resources {
// The assets folder: $LUDO_ASSETS, else <prefix>/share/ludo when the program
// runs installed as <prefix>/bin/..., else the source tree's assets/.
void setRoot(const std::string& assetsDir);
const std::string& root();
// Full path of an asset, trying the given extensions when the path has none;
// empty when no file exists.
std::string resolve(const std::string& path, const std::vector<std::string>& extensions);
TextureRef loadTexture(const std::string& path);  // PNG (cached)
bool readText(const std::string& path, std::string& out);
bool writePng(const std::string& file, int w, int h, const std::uint8_t* rgba);
void clearCache();

// The renderer installs an uploader that turns a texture into a GPU handle
// (desktop); headless there is none and gpuHandle() returns 0.
// Installing an uploader (a new GL context) forgets the GPU handles of every
// cached texture: they belonged to the previous context.
void setUploader(std::function<unsigned(Texture&)> uploader);
unsigned gpuHandle(Texture& texture);
// Uploads so far (the renderer redraws when a picture's pixels went up again).
std::uint64_t uploadCount();
}  // namespace Resources

}  // namespace eng

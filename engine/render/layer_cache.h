#pragma once
// The first picture of what holds still, kept between launches.
//
// On a software rasteriser the first frame spends most of its time shading
// the board and the floor into the static layer. The game opens on the same
// picture every time, so the layer's colour and depth are written to a file
// the first time and read back on the next launch instead of being drawn.
//
// A file is named after a key made from everything the layer's pixels come
// from (the program's build, the GL driver, the shaders, the layer's size,
// the cameras, the lights, each mesh's vertices, pose and material, each
// texture's pixels or file), never from addresses or counters of one run. A file that is short, from
// another format or for another key is ignored and replaced. Only the newest
// few files are kept.
#include <cstdint>
#include <string>

namespace eng::layer_cache {

// A picture is its colour as RGBA bytes, then its depth as 32-bit words
// (24-bit depth with its stencil, or depth alone), both w x h from the
// bottom row, as GL reads and writes them.

// A stored picture as it is read back: its file mapped into memory, not
// copied (the colour and depth stay valid while this lives).
class Stored {
public:
    Stored() = default;
    ~Stored();
    Stored(const Stored&) = delete;
    Stored& operator=(const Stored&) = delete;
    const std::uint8_t* colour() const;
    const std::uint32_t* depth() const;
    int w = 0, h = 0;

private:
    friend bool load(const std::string&, std::uint64_t, int, int, Stored&);
    void* map_ = nullptr;
    size_t size_ = 0;
};

// The file of `key` in `dir`.
std::string fileFor(const std::string& dir, std::uint64_t key);
// The picture stored for `key` at this size; false when there is none or it
// cannot be read whole.
bool load(const std::string& dir, std::uint64_t key, int w, int h, Stored& out);
// A picture being written: a temporary file mapped into memory that the
// caller fills (GL reads straight into it, nothing on the heap), then
// commit() renames it over the key's file (a reader never sees half of one)
// and keeps only the `keep` newest files. Dropped uncommitted, it is removed.
class Writing {
public:
    Writing() = default;
    ~Writing();
    Writing(const Writing&) = delete;
    Writing& operator=(const Writing&) = delete;
    bool open(const std::string& dir, std::uint64_t key, int w, int h);
    std::uint8_t* colour();
    std::uint32_t* depth();
    bool commit(int keep = 2);

private:
    void drop();
    std::string dir_, file_, tmp_;
    void* map_ = nullptr;
    size_t size_ = 0;
    int w_ = 0, h_ = 0;
};

}  // namespace eng::layer_cache

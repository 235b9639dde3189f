/*
 * Keeps a colour and depth picture in a file that is used through a memory mapping, both for
 * reading and writing. The file is a Header, then four bytes of colour per pixel, then four of
 * depth. Writing goes from open() through filling colour() and depth() to commit(), which renames
 * the temporary file into place and prunes old ones. load() accepts a file only if its length and
 * header match, and renews its time so that pruning spares it.
 */
#include "engine/render/layer_cache.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace eng::layer_cache {

namespace fs = std::filesystem;

namespace {

constexpr char kMagic[8] = {'L', 'U', 'D', 'O', 'L', 'Y', 'R', '1'};

// Written to the file byte for byte. The fields add up to 24 bytes without padding, a multiple of
// four, so the depth words behind the colour are aligned. Any change here changes the file format.
struct Header {
    char magic[8];
    std::uint64_t key;
    std::int32_t w, h;
};

// A temporary name such as layer-x.bin.tmp42 has the extension .tmp42, so it does not count as a
// finished file.
bool isLayerFile(const fs::path& p) {
    const std::string name = p.filename().string();
    return name.rfind("layer-", 0) == 0 && p.extension() == ".bin";
}

// A temporary file some earlier run left when it stopped while writing.
bool isLeftover(const fs::path& p) {
    const std::string name = p.filename().string();
    // The last test spares this process's own file: for process 42 the stem of layer-x.bin.tmp42
    // is layer-x.bin, and adding .tmp42 gives the same name again.
    return name.rfind("layer-", 0) == 0 && name.find(".bin.tmp") != std::string::npos &&
           name != fs::path(name).stem().string() + ".tmp" + std::to_string(getpid());
}

}  // namespace

std::string fileFor(const std::string& dir, std::uint64_t key) {
    char name[40];
    std::snprintf(name, sizeof name, "layer-%016llx.bin", static_cast<unsigned long long>(key));
    return (fs::path(dir) / name).string();
}

Stored::~Stored() {
    if (map_) munmap(map_, size_);
}

// Meaningful only after load() has returned true, since there is no test for a missing mapping.
const std::uint8_t* Stored::colour() const { return static_cast<const std::uint8_t*>(map_) + sizeof(Header); }

const std::uint32_t* Stored::depth() const {
    return reinterpret_cast<const std::uint32_t*>(colour() + static_cast<size_t>(w) * h * 4);
}

bool load(const std::string& dir, std::uint64_t key, int w, int h, Stored& out) {
    // A Stored takes one mapping in its life; filling it again would lose the first one without
    // unmapping it.
    if (dir.empty() || w <= 0 || h <= 0 || out.map_) return false;
    const std::string file = fileFor(dir, key);
    const size_t size = sizeof(Header) + static_cast<size_t>(w) * h * 8;
    int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    void* map = MAP_FAILED;
    // Files are only ever replaced whole (renamed over), never cut short in
    // place, so a mapping of the right size stays readable.
    if (fstat(fd, &st) == 0 && static_cast<size_t>(st.st_size) == size)
        map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    // A mapping stays valid after its descriptor is closed.
    close(fd);
    if (map == MAP_FAILED) return false;
    Header hd{};
    std::memcpy(&hd, map, sizeof hd);
    // The length alone cannot tell pictures apart: 200 x 50 and 100 x 100 take the same number of
    // bytes, so the header's size and key decide.
    if (std::memcmp(hd.magic, kMagic, sizeof kMagic) != 0 || hd.key != key || hd.w != w || hd.h != h) {
        munmap(map, size);
        return false;
    }
    out.map_ = map;
    out.size_ = size;
    out.w = w;
    out.h = h;
    // Seen now: the newest files are the ones kept.
    std::error_code ec;
    // A failure here is ignored; the picture is loaded all the same.
    fs::last_write_time(file, fs::file_time_type::clock::now(), ec);
    return true;
}

Writing::~Writing() { drop(); }

// Gives up an unfinished picture. After a successful commit() both the mapping and tmp_ are empty,
// so the destructor removes nothing.
void Writing::drop() {
    if (map_) munmap(map_, size_);
    map_ = nullptr;
    std::error_code ec;
    if (!tmp_.empty()) fs::remove(tmp_, ec);
    tmp_.clear();
}

bool Writing::open(const std::string& dir, std::uint64_t key, int w, int h) {
    drop();
    if (dir.empty() || w <= 0 || h <= 0) return false;
    std::error_code ec;
    fs::create_directories(dir, ec);
    dir_ = dir;
    file_ = fileFor(dir, key);
    // The process number keeps two running copies off each other's file, and staying in the same
    // directory lets the rename replace the target in one step.
    tmp_ = file_ + ".tmp" + std::to_string(getpid());
    size_ = sizeof(Header) + static_cast<size_t>(w) * h * 8;
    int fd = ::open(tmp_.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        tmp_.clear();
        return false;
    }
    // The blocks are reserved first: a full disk is a failed open here, not
    // a fault while the picture is written into the mapping.
    void* map = MAP_FAILED;
    if (posix_fallocate(fd, 0, static_cast<off_t>(size_)) == 0)
        map = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (map == MAP_FAILED) {
        drop();
        return false;
    }
    map_ = map;
    w_ = w;
    h_ = h;
    Header hd{};
    std::memcpy(hd.magic, kMagic, sizeof kMagic);
    hd.key = key;
    hd.w = w;
    hd.h = h;
    std::memcpy(map_, &hd, sizeof hd);
    return true;
}

std::uint8_t* Writing::colour() { return map_ ? static_cast<std::uint8_t*>(map_) + sizeof(Header) : nullptr; }

std::uint32_t* Writing::depth() {
    return map_ ? reinterpret_cast<std::uint32_t*>(colour() + static_cast<size_t>(w_) * h_ * 4) : nullptr;
}

// Pointers from colour() and depth() are invalid once this has been called with a picture open. If
// the rename fails, the temporary file is removed and false is returned.
bool Writing::commit(int keep) {
    if (!map_) return false;
    munmap(map_, size_);
    map_ = nullptr;
    std::error_code ec;
    fs::rename(tmp_, file_, ec);
    if (ec) {
        drop();
        return false;
    }
    tmp_.clear();
    std::vector<std::pair<fs::file_time_type, fs::path>> files;
    for (const auto& e : fs::directory_iterator(dir_, ec))
        if (e.is_regular_file(ec) && isLayerFile(e.path())) files.push_back({e.last_write_time(ec), e.path()});
        else if (e.is_regular_file(ec) && isLeftover(e.path())) fs::remove(e.path(), ec);
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // The list runs from newest to oldest, so with keep at 2 and five files, indexes 2 to 4 go. At
    // least one file stays, even for a keep of 0 or less.
    for (size_t i = static_cast<size_t>(std::max(keep, 1)); i < files.size(); ++i) fs::remove(files[i].second, ec);
    return true;
}

}  // namespace eng::layer_cache

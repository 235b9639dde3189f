// The kept first picture: what comes back is exactly what was stored, a
// file that is not whole or not for this key and size is never used, and
// only the newest files stay.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "engine/render/layer_cache.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Gives each test its own empty start: SetUp deletes the folder but does not create it again, so
// storing has to work when the folder is missing.
class LayerCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps two test runs at the same time out of each other's folder.
        dir = (fs::temp_directory_path() / ("ludo_layer_cache_" + std::to_string(getpid()))).string();
        fs::remove_all(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // A picture of distinct colour bytes and depth words.
    struct Picture {
        int w = 0, h = 0;
        std::vector<std::uint8_t> colour;
        std::vector<std::uint32_t> depth;
    };
    static Picture picture(int w, int h, std::uint8_t seed) {
        Picture p;
        p.w = w;
        p.h = h;
        // The factor 7 is odd, so the byte takes all 256 values before it repeats; a shifted row
        // or swapped channel shows up in the comparison.
        for (int i = 0; i < w * h * 4; ++i) p.colour.push_back(static_cast<std::uint8_t>(seed + i * 7));
        // Neighbouring words differ by 977. With seed 3 the first word is 0x01000002, so the top
        // byte is not zero everywhere and the comparison covers all 32 bits.
        for (int i = 0; i < w * h; ++i) p.depth.push_back(0x00FFFFFFu - static_cast<std::uint32_t>(i) * 977u + seed);
        return p;
    }
    // Written and committed as the renderer does it.
    static bool store(const std::string& dir, std::uint64_t key, const Picture& p, int keep = 2) {
        layer_cache::Writing out;
        // The buffers are filled only after open() has succeeded, and each takes w * h * 4 bytes.
        if (!out.open(dir, key, p.w, p.h)) return false;
        std::memcpy(out.colour(), p.colour.data(), p.colour.size());
        std::memcpy(out.depth(), p.depth.data(), p.depth.size() * 4);
        // The file gets its final name only here; `keep` is how many pictures may remain, this one
        // included.
        return out.commit(keep);
    }

    std::string dir;
};

}  // namespace

TEST_F(LayerCacheTest, WhatIsStoredComesBackExactly) {
    Picture p = picture(13, 7, 3);
    ASSERT_TRUE(store(dir, 0xABCDEF0123456789ull, p));
    layer_cache::Stored back;
    ASSERT_TRUE(layer_cache::load(dir, 0xABCDEF0123456789ull, 13, 7, back));
    EXPECT_EQ(std::vector<std::uint8_t>(back.colour(), back.colour() + p.colour.size()), p.colour);
    EXPECT_EQ(std::vector<std::uint32_t>(back.depth(), back.depth() + p.depth.size()), p.depth);
    // The temporary name is the final one plus ".tmp" and the process id; after a commit nothing
    // may be left under it.
    EXPECT_FALSE(fs::exists(layer_cache::fileFor(dir, 0xABCDEF0123456789ull) + ".tmp" + std::to_string(getpid())));
}

TEST_F(LayerCacheTest, FilesThatDoNotFitAreNotUsed) {
    const std::uint64_t key = 42;
    ASSERT_TRUE(store(dir, key, picture(8, 8, 1)));
    const std::string file = layer_cache::fileFor(dir, key);
    auto loads = [&](const std::string& d, std::uint64_t k, int w, int h) {
        // A fresh Stored for each call, so nothing from an earlier load can influence the result.
        layer_cache::Stored out;
        return layer_cache::load(d, k, w, h, out);
    };
    EXPECT_FALSE(loads(dir, key, 8, 9)) << "another size";
    EXPECT_FALSE(loads(dir, 43, 8, 8)) << "no file for that key";
    EXPECT_FALSE(loads("", key, 8, 8)) << "no folder";

    // The file of one key renamed to another's name: its header says otherwise.
    fs::copy_file(file, layer_cache::fileFor(dir, 43));
    EXPECT_FALSE(loads(dir, 43, 8, 8));

    struct Damage {
        const char* what;
        void (*apply)(const std::string&);
    };
    // Four ways to be unfit: one byte short, one byte long, right length but a wrong start, and no
    // bytes at all. Comparing lengths alone would miss the third.
    const Damage damages[] = {
        {"cut short", [](const std::string& f) { fs::resize_file(f, fs::file_size(f) - 1); }},
        {"longer", [](const std::string& f) { std::ofstream(f, std::ios::app | std::ios::binary) << 'x'; }},
        {"another format",
         [](const std::string& f) {
             // Opening for both reading and writing keeps the existing contents, so only the first
             // eight bytes change.
             std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
             io.seekp(0);
             io << "NOTLUDO!";
         }},
        {"empty", [](const std::string& f) { std::ofstream(f, std::ios::trunc); }},
    };
    for (const Damage& d : damages) {
        // Stored anew each round, so the damages do not add up and each one is judged alone.
        ASSERT_TRUE(store(dir, key, picture(8, 8, 1)));
        d.apply(file);
        EXPECT_FALSE(loads(dir, key, 8, 8)) << d.what;
    }
    // A good one written over the damaged file is read again.
    ASSERT_TRUE(store(dir, key, picture(8, 8, 1)));
    EXPECT_TRUE(loads(dir, key, 8, 8));
}

TEST_F(LayerCacheTest, OnlyTheNewestFilesAreKept) {
    // Keeps the steps apart in time; with equal times it would be open which file counts as older.
    auto waitTick = [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); };
    ASSERT_TRUE(store(dir, 1, picture(4, 4, 1)));
    waitTick();
    ASSERT_TRUE(store(dir, 2, picture(4, 4, 2)));
    waitTick();
    layer_cache::Stored out;
    ASSERT_TRUE(layer_cache::load(dir, 1, 4, 4, out));  // used again: newer than 2 now
    waitTick();
    // With the default of two, file 3 and the just loaded file 1 stay and file 2 goes.
    ASSERT_TRUE(store(dir, 3, picture(4, 4, 3)));
    EXPECT_TRUE(fs::exists(layer_cache::fileFor(dir, 1)));
    EXPECT_FALSE(fs::exists(layer_cache::fileFor(dir, 2))) << "the file least recently used stays";
    EXPECT_TRUE(fs::exists(layer_cache::fileFor(dir, 3)));
    std::ofstream(fs::path(dir) / "notes.txt") << "not ours";
    // The number at the end stands for another process, so the clean-up must not look only for
    // this run's own temporary name.
    const fs::path leftover = fs::path(dir) / "layer-00000000000000aa.bin.tmp999999999";  // a run stopped while writing
    std::ofstream(leftover) << "half";
    // Keeping one leaves room for file 4 alone, so file 1 goes although it survived the last
    // store.
    ASSERT_TRUE(store(dir, 4, picture(4, 4, 4), 1));
    EXPECT_TRUE(fs::exists(fs::path(dir) / "notes.txt")) << "other files in the folder are left alone";
    EXPECT_FALSE(fs::exists(leftover));
    EXPECT_TRUE(fs::exists(layer_cache::fileFor(dir, 4)));
    EXPECT_FALSE(fs::exists(layer_cache::fileFor(dir, 1)));
}

TEST_F(LayerCacheTest, APictureLeftUnfinishedLeavesNoFile) {
    {
        layer_cache::Writing w;
        ASSERT_TRUE(w.open(dir, 5, 4, 4));
        std::memset(w.colour(), 7, 4 * 4 * 4);
    }  // dropped before commit(), as when the driver cannot read the picture back
    EXPECT_FALSE(fs::exists(layer_cache::fileFor(dir, 5)));
    // is_empty() throws on a missing path, so this also needs open() to have created the folder
    // and left it there.
    EXPECT_TRUE(fs::is_empty(dir)) << "its temporary file stayed";
    layer_cache::Stored out;
    EXPECT_FALSE(layer_cache::load(dir, 5, 4, 4, out));
}

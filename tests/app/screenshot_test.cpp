// The game in a real window (under a virtual X server): the driver takes a
// screenshot and the board must be on it, not a blank frame.
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include "tests/support/driver_process.h"

using ludotest::DriverProcess;

namespace {
bool haveXvfb() { return access("/usr/bin/xvfb-run", X_OK) == 0; }

// Pixels row by row, three bytes each, without padding between rows.
struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> px;
    bool load(const std::string& path) {
        int n = 0;
        // The 3 asks for RGB whatever the file holds, so an alpha channel is dropped and the index
        // sums stay right; n receives the file's own channel count.
        unsigned char* d = stbi_load(path.c_str(), &w, &h, &n, 3);
        if (!d) return false;
        px.assign(d, d + static_cast<size_t>(w) * h * 3);
        stbi_image_free(d);
        return true;
    }
    const unsigned char* at(int x, int y) const { return &px[(static_cast<size_t>(y) * w + x) * 3]; }
    // Standard deviation of the brightness from a single pass: 0 for one flat colour, 127.5 for a
    // picture half black and half white.
    double luminanceSpread() const {
        double sum = 0, sq = 0;
        size_t n = static_cast<size_t>(w) * h;
        for (size_t i = 0; i < n; ++i) {
            double l = 0.3 * px[i * 3] + 0.59 * px[i * 3 + 1] + 0.11 * px[i * 3 + 2];
            sum += l;
            sq += l * l;
        }
        double mean = sum / n;
        // Rounding can take the difference for a flat picture just below zero, whose root would be
        // NaN.
        return std::sqrt(std::max(0.0, sq / n - mean * mean));
    }
};

int colourDistance(const unsigned char* a, const unsigned char* b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}
}  // namespace

TEST(Screenshot, TheWindowShowsTheBoard) {
    if (!haveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    std::string shot = ludotest::makeTempDir("ludo-shot") + "/board.png";
    {
        // -a picks a free display number, and the virtual screen is high enough for the 960 pixels
        // of the window.
        DriverProcess p({"-a", "-s", "-screen 0 1280x1024x24", DriverProcess::ludoPath(), "--driver", "--seed", "3"},
                        "/usr/bin/xvfb-run");
        auto first = p.send("frames 10");
        // Only a failure of this first command skips the test; later ones count as errors.
        if (!first.is_object()) GTEST_SKIP() << "the game could not open a window here";
        p.ok("screenshot " + shot);
        EXPECT_EQ(p.finish(), 0);
    }
    Picture pic;
    ASSERT_TRUE(pic.load(shot));
    EXPECT_EQ(pic.w, 540);
    EXPECT_EQ(pic.h, 960);
    // Not one flat colour, and the middle (the board) differs from a corner.
    EXPECT_GT(pic.luminanceSpread(), 8.0);
    EXPECT_GT(colourDistance(pic.at(pic.w / 2, pic.h / 2), pic.at(2, 2)), 60);
    std::filesystem::remove_all(std::filesystem::path(shot).parent_path());
}

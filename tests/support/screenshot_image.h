#pragma once
// A screenshot read back for checks: RGBA pixels, rows top to bottom, with
// the measures the picture tests take over a rectangle (the driver's
// [x, y, width, height] of a button or label).
#include <stb/stb_image.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace ludotest {

struct ScreenImage {
    int w = 0, h = 0;
    std::shared_ptr<unsigned char> px;

    bool load(const std::string& file) {
        int n = 0;
        unsigned char* d = stbi_load(file.c_str(), &w, &h, &n, 4);
        if (!d) return false;
        px.reset(d, stbi_image_free);
        return true;
    }
    const unsigned char* at(int x, int y) const { return px.get() + (static_cast<size_t>(y) * w + x) * 4; }

    // Mean absolute difference of two pictures over a rectangle (0..255).
    double diff(const ScreenImage& o, const nlohmann::json& rect) const {
        Box b = clip(rect);
        double sum = 0;
        long n = 0;
        for (int y = b.y0; y < b.y1; ++y)
            for (int x = b.x0; x < b.x1; ++x)
                for (int c = 0; c < 3; ++c, ++n) sum += std::abs(at(x, y)[c] - o.at(x, y)[c]);
        return n ? sum / n : 0;
    }
    // Pixels in the rectangle within `tol` of the colour (0..255 each).
    int count(const nlohmann::json& rect, int r, int g, int b, int tol = 40) const {
        Box k = clip(rect);
        int n = 0;
        for (int y = k.y0; y < k.y1; ++y)
            for (int x = k.x0; x < k.x1; ++x) {
                const unsigned char* p = at(x, y);
                n += std::abs(p[0] - r) + std::abs(p[1] - g) + std::abs(p[2] - b) <= tol;
            }
        return n;
    }
    // Share of the pixels in [x0, x1) x [y0, y1) that `pick` chooses.
    double share(int x0, int y0, int x1, int y1, bool (*pick)(const unsigned char*)) const {
        long n = 0, hit = 0;
        for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(w, x1); ++x, ++n) hit += pick(at(x, y));
        return n ? static_cast<double>(hit) / n : 0;
    }

private:
    struct Box {
        int x0, y0, x1, y1;
    };
    Box clip(const nlohmann::json& rect) const {
        float x = rect[0].get<float>(), y = rect[1].get<float>();
        return {std::max(0, static_cast<int>(x)), std::max(0, static_cast<int>(y)),
                std::min(w, static_cast<int>(x + rect[2].get<float>())),
                std::min(h, static_cast<int>(y + rect[3].get<float>()))};
    }
};

}  // namespace ludotest

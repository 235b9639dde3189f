// The name on every plate of the bottom bar stands out from it: a contrast
// of at least 4.5:1 between the text colour the match screen uses on that
// plate and every pixel of the plate's inner part, where the name lies.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <stb/stb_image.h>

#include "match/match_screen.h"

namespace {

double channel(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double luminance(double r, double g, double b) {
    return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
}
double contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

TEST(Readability, EveryNamePlateCarriesItsNameAtFourAndAHalfToOne) {
    for (int c = 0; c < 4; ++c) {
        std::string file = std::string(LUDO_SOURCE_DIR) + "/assets/" + ludo::MatchScreen::namePlatePaths[c] + ".png";
        int w = 0, h = 0, n = 0;
        unsigned char* px = stbi_load(file.c_str(), &w, &h, &n, 4);
        ASSERT_NE(px, nullptr) << file;
        eng::Color text = ludo::MatchScreen::namePlateTextColour(c);
        double lt = luminance(text.r, text.g, text.b), worst = 100;
        // The name's box: the plate without its rim and rounded ends.
        for (int y = h / 5; y < h - h / 5; ++y)
            for (int x = w / 8; x < w - w / 8; ++x) {
                const unsigned char* p = px + (static_cast<size_t>(y) * w + x) * 4;
                if (p[3] < 128) continue;
                worst = std::min(worst, contrast(lt, luminance(p[0] / 255.0, p[1] / 255.0, p[2] / 255.0)));
            }
        stbi_image_free(px);
        EXPECT_GE(worst, 4.5) << ludo::MatchScreen::namePlatePaths[c];
    }
}

}  // namespace

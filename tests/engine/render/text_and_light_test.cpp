#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/application.h"
#include "engine/core/scene.h"
#include "engine/render/light.h"
#include "engine/render/text_font.h"

using namespace eng;

namespace {

struct Box {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
};
Box extent(const std::vector<GlyphQuad>& qs) {
    Box b;
    for (const auto& q : qs) {
        b.x0 = std::min(b.x0, q.x0);
        b.y0 = std::min(b.y0, q.y0);
        b.x1 = std::max(b.x1, q.x1);
        b.y1 = std::max(b.y1, q.y1);
    }
    return b;
}

}  // namespace

TEST(TextFont, LayoutHonoursAnchorLineHeightAndLines) {
    TextFont& font = TextFont::get();
    ASSERT_TRUE(font.ready());
    ASSERT_GT(font.atlasWidth(), 0);
    std::vector<GlyphQuad> q;

    Vec2 one = font.layout("4", 1.0f, Anchor::MiddleCenter, q);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_NEAR(one.y, 1.0f, 1e-5);
    Box b = extent(q);
    EXPECT_NEAR((b.x0 + b.x1) / 2, 0, 0.1);  // centred on the object
    EXPECT_NEAR((b.y0 + b.y1) / 2, 0, 0.2);
    // The glyph's top edge (y1) samples the atlas row above its bottom edge: upright text.
    EXPECT_LT(q[0].v1, q[0].v0);
    EXPECT_GE(q[0].u0, 0);
    EXPECT_LE(q[0].u1, 1);

    Vec2 wide = font.layout("444", 1.0f, Anchor::UpperLeft, q);
    EXPECT_EQ(q.size(), 3u);
    EXPECT_NEAR(wide.x, one.x * 3, 1e-4);
    b = extent(q);
    EXPECT_GE(b.x0, -0.05f);  // to the right of and below the origin
    EXPECT_LE(b.y1, 0.05f);

    Vec2 two = font.layout("12\n3", 2.0f, Anchor::LowerRight, q);
    EXPECT_EQ(q.size(), 3u);
    EXPECT_NEAR(two.y, 4.0f, 1e-4);  // two lines of height 2
    b = extent(q);
    EXPECT_LE(b.x1, 0.05f);  // to the left of and above the origin
    EXPECT_GE(b.y0, -0.05f);

    EXPECT_EQ(font.layout("", 1.0f, Anchor::MiddleCenter, q).x, 0);
    EXPECT_TRUE(q.empty());
}

// The renderer gives the pixels back after its upload; a later renderer
// (a new GL context) asks for them again and gets the same atlas.
TEST(TextFont, PixelsGivenBackAreBakedAgainForTheSameGlyphs) {
    TextFont& font = TextFont::get();
    ASSERT_TRUE(font.ready());
    const std::uint8_t* px = font.atlasPixels();
    ASSERT_NE(px, nullptr);
    const size_t texels = static_cast<size_t>(font.atlasWidth()) * font.atlasHeight();
    std::vector<std::uint8_t> before(px, px + texels);
    std::vector<GlyphQuad> q0, q;
    auto same = [](const std::vector<GlyphQuad>& a, const std::vector<GlyphQuad>& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (std::memcmp(&a[i], &b[i], sizeof(GlyphQuad)) != 0) return false;
        return true;
    };
    font.layout("Ludo 46\nÄß", 1.0f, Anchor::MiddleCenter, q0);
    ASSERT_EQ(q0.size(), 8u);

    font.releaseAtlasPixels();
    font.layout("Ludo 46\nÄß", 1.0f, Anchor::MiddleCenter, q);
    EXPECT_TRUE(same(q0, q)) << "layout needs the glyphs only";

    px = font.atlasPixels();
    ASSERT_NE(px, nullptr);
    ASSERT_EQ(static_cast<size_t>(font.atlasWidth()) * font.atlasHeight(), texels);
    EXPECT_EQ(std::memcmp(px, before.data(), texels), 0);
    font.layout("Ludo 46\nÄß", 1.0f, Anchor::MiddleCenter, q);
    EXPECT_TRUE(same(q0, q));
}

TEST(Lighting, SceneLightsReplaceTheDefaults) {
    Application::get().resetRun();
    Lighting d = Lighting::fromScene();
    EXPECT_EQ(d.directionalCount, 1);
    EXPECT_EQ(d.shadowLight, 0);
    EXPECT_LT(d.direction[0].y, -0.5f);     // the default key light shines downwards
    EXPECT_GT(d.color[0].r, d.color[0].b);  // and is warm

    GameObject* sun = Scene::current().create("Sun");
    sun->transform().setLocalEulerAngles({90, 0, 0});
    Light* l = sun->addComponent<Light>();
    l->color = {0.5f, 0.5f, 0.5f, 1};
    l->intensity = 2;
    l->shadows = false;
    GameObject* amb = Scene::current().create("Ambient");
    Light* a = amb->addComponent<Light>();
    a->type = LightType::Ambient;
    a->color = {1, 1, 1, 1};
    a->groundColor = {0, 0, 0, 1};
    a->intensity = 0.5f;

    Lighting s = Lighting::fromScene();
    ASSERT_EQ(s.directionalCount, 1);
    EXPECT_NEAR(s.direction[0].y, -1, 1e-5);  // along the light's +Z, turned down
    EXPECT_NEAR(s.color[0].r, toLinear({0.5f, 0.5f, 0.5f, 1}).r * 2, 1e-5);
    EXPECT_EQ(s.shadowLight, -1);
    EXPECT_NEAR(s.ambientSky.r, 0.5f, 1e-5);
    EXPECT_NEAR(s.ambientGround.r, 0, 1e-5);

    l->setEnabled(false);  // switched off: the default key light is back
    EXPECT_EQ(Lighting::fromScene().shadowLight, 0);
    Application::get().resetRun();
}

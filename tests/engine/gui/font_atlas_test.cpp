// The GUI's font atlas grows as texts need it: sizes on first use, other
// alphabets by block, Chinese, Japanese and Korean glyphs one by one from the
// fallback font; in a window the grown atlas reaches the GPU in the same frame.
#include <cstdlib>
#include <filesystem>
#include <set>

#include <imgui/imgui.h>
#include <stb/stb_image.h>

#include "engine/desktop/desktop_backend.h"
#include "engine/gui/font_atlas.h"
#include "engine/gui/internal.h"
#include "engine/render/renderer.h"
#include "gui_fixture.h"

using namespace eng;

namespace {

// Every test starts from an atlas that holds only the default font.
class FontAtlasTest : public GuiTest {
protected:
    void SetUp() override {
        gui::shutdown();
        ASSERT_TRUE(gui::init(LUDO_SOURCE_DIR "/assets/fonts"));
        GuiTest::SetUp();
    }
    static bool has(float size, bool bold, unsigned cp) {
        ImFont* f = gui::detail::fontFor(size, bold);
        return f && f->FindGlyphNoFallback(static_cast<ImWchar>(cp));
    }
};

TEST_F(FontAtlasTest, SizesAndScriptsAreAddedWhenATextNeedsThem) {
    EXPECT_EQ(gui::detail::builtFontCount(), 1) << "only the default font at start";
    EXPECT_EQ(gui::detail::fallbackFacesLoaded(), 0);
    probe([] { gui::Label({0, 0, 600, 80}, gui::Content("Ludo")); });
    frame();
    gui::detail::measureText("Ludo", 31, true);
    int built = gui::detail::builtFontCount();
    EXPECT_GE(built, 2);
    EXPECT_LT(built, 6) << "no font is built that no text asked for";

    // Cyrillic comes from the main face, as a block: letters not yet written are there too.
    EXPECT_FALSE(has(16, false, 0x0416));  // Ж
    Vec2 ru = gui::detail::measureText("Привет", 16, false);
    EXPECT_GT(ru.x, 30);
    EXPECT_TRUE(has(16, false, 0x041F));  // П
    EXPECT_TRUE(has(16, false, 0x0416));
    EXPECT_TRUE(has(31, true, 0x041F)) << "every built size gets the new glyphs";
    EXPECT_EQ(gui::detail::fallbackFacesLoaded(), 0) << "DejaVu has Cyrillic";
}

TEST_F(FontAtlasTest, ChineseJapaneseAndKoreanNamesGetTheirGlyphsFromTheFallbackFont) {
    for (const auto& path : gui::detail::fallbackFontPaths())
        if (path.empty()) GTEST_SKIP() << "fonts-droid-fallback or fonts-nanum is not installed";
    probe([&] { gui::Label({0, 0, 600, 80}, gui::Content("名前 なまえ")); });
    frame();
    EXPECT_EQ(gui::detail::fallbackFacesLoaded(), 1) << "Chinese and Japanese need only the first face";
    probe([&] { gui::Label({0, 100, 600, 80}, gui::Content("이름")); });
    frame();
    EXPECT_EQ(gui::detail::fallbackFacesLoaded(), 2);
    for (unsigned cp : {0x540Du, 0x524Du, 0x306Au, 0xC774u, 0xB984u}) EXPECT_TRUE(has(16, false, cp)) << cp;
    EXPECT_FALSE(has(16, false, 0x5B87)) << "ideographs no text used stay out of the atlas";
    // A size built afterwards has them as well, and the name measures as glyphs, not as '?'.
    EXPECT_TRUE(has(40, true, 0x540D));
    float cjk = gui::detail::measureText("名前", 40, true).x;
    float marks = gui::detail::measureText("??", 40, true).x;
    EXPECT_GT(cjk, marks * 1.3f);
    // Latin text still comes from DejaVu, not from the fallback face.
    EXPECT_NEAR(gui::detail::measureText("Ludo", 40, true).x,
                gui::detail::fontFor(40, true)->CalcTextSizeA(40, 1e9f, 0, "Ludo").x, 1.0f);
}

// ImGui keeps a copy of every font file it does not own: each size, weight
// and merged face must read the one buffer of its file instead.
TEST_F(FontAtlasTest, EverySizeAndFaceReadsTheOneCopyOfItsFile) {
    for (float size : {12.0f, 20.0f, 31.0f, 48.0f})
        for (bool bold : {false, true}) ASSERT_NE(gui::detail::fontFor(size, bold), nullptr);
    gui::detail::measureText("Привет 名前", 20, false);  // a rebuild, and the fallback face where installed
    const ImFontAtlas& im = *ImGui::GetIO().Fonts;
    std::set<const void*> files;
    for (const ImFontConfig& cfg : im.ConfigData) {
        EXPECT_FALSE(cfg.FontDataOwnedByAtlas) << "ImGui holds a copy of a font file";
        files.insert(cfg.FontData);
    }
    EXPECT_GE(im.ConfigData.Size, 9);
    EXPECT_LE(files.size(), 2u + static_cast<size_t>(gui::detail::fallbackFacesLoaded()));
    EXPECT_TRUE(has(31, true, 0x041F));
    // Closed and opened again: ImGui frees none of our buffers, the new atlas reads the new ones.
    gui::shutdown();
    ASSERT_TRUE(gui::init(LUDO_SOURCE_DIR "/assets/fonts"));
    EXPECT_TRUE(has(20, true, 'L'));
    EXPECT_GT(gui::detail::measureText("Ludo", 20, true).x, 20);
}

TEST_F(FontAtlasTest, HeadlessTheAtlasPixelsAreDropped) {
    probe([] { gui::Label({0, 0, 600, 80}, gui::Content("Ludo Привет")); });
    frame();
    EXPECT_EQ(ImGui::GetIO().Fonts->TexPixelsAlpha8, nullptr);
    EXPECT_EQ(ImGui::GetIO().Fonts->TexPixelsRGBA32, nullptr);
}

// In a window: a text at a size first asked for during the frame is drawn
// with its glyphs on the first frame and after (not as solid boxes from a
// texture that does not match the grown atlas).
TEST_F(FontAtlasTest, InAWindowTextsAtNewSizesShowTheirGlyphs) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    DesktopBackend desktop;
    WindowOptions o;
    o.width = 400;
    o.height = 200;
    o.hidden = true;
    o.maxFps = 0;
    std::string error;
    if (!desktop.open(o, &error)) GTEST_SKIP() << "no GL window here: " << error;
    Renderer renderer;
    renderer.screenClear[0] = renderer.screenClear[1] = renderer.screenClear[2] = 1;
    Application::get().setBackend(&desktop);
    Application::get().addSystem(&renderer);
    static gui::Style big;
    big.fontSize = 44;
    const Rect box{10, 40, 380, 60};
    probe([&] { gui::Label(box, gui::Content("Ludo Wgm"), big); });
    auto inkShare = [&] {
        std::string path =
            (std::filesystem::temp_directory_path() / ("ludo_font_" + std::to_string(getpid()) + ".png")).string();
        EXPECT_TRUE(desktop.screenshot(path, error)) << error;
        int w = 0, h = 0, n = 0;
        stbi_uc* px = stbi_load(path.c_str(), &w, &h, &n, 3);
        std::filesystem::remove(path);
        if (!px) return -1.0;
        // The line of text: measured, left-aligned in the box's middle row.
        Vec2 size = gui::detail::measureText("Ludo Wgm", 44, false);
        int dark = 0, all = 0;
        for (int y = static_cast<int>(box.y + (box.height - size.y) / 2 + 6); y < box.y + (box.height + size.y) / 2 - 6;
             ++y)
            for (int x = static_cast<int>(box.x); x < box.x + size.x; ++x) {
                const stbi_uc* p = px + (static_cast<size_t>(y) * w + x) * 3;
                dark += p[0] + p[1] + p[2] < 300;
                ++all;
            }
        stbi_image_free(px);
        return all ? static_cast<double>(dark) / all : -1.0;
    };
    frame();
    double first = inkShare();
    frame();
    double second = inkShare();
    for (double share : {first, second}) {
        EXPECT_GT(share, 0.05) << "no text drawn";
        EXPECT_LT(share, 0.35) << "the glyphs are solid boxes";  // letters about 0.17, boxes 0.5
    }
    EXPECT_EQ(ImGui::GetIO().Fonts->TexPixelsAlpha8, nullptr) << "pixels kept after the upload";

    Application::get().resetRun();
    Application::get().removeSystem(&renderer);
    renderer.shutdown();
    Application::get().setBackend(nullptr);
    desktop.close();
}

}  // namespace

// Emoji that players type and characters no face has are drawn as
// stand-ins from the fonts, never as the replacement character.
#include <imgui/imgui.h>
#include <imgui/imgui_internal.h>

#include "engine/gui/internal.h"
#include "engine/gui/text_stand_ins.h"
#include "gui_fixture.h"

using namespace eng;

namespace {
std::vector<std::string> drawnTexts() {
    std::vector<std::string> out;
    for (const auto& c : gui::detail::ctx().cmds)
        if (c.type == gui::detail::DrawCmd::Type::Text) out.push_back(c.text);
    return out;
}

// Every code point of a drawn text: none above 0xFFFF, none without a glyph.
void expectDrawable(const std::string& s) {
    ImFont* font = ImGui::GetIO().FontDefault;
    const char* p = s.data();
    const char* end = p + s.size();
    while (p < end) {
        unsigned cp = 0;
        p += std::max(1, ImTextCharFromUtf8(&cp, p, end));
        EXPECT_NE(cp, 0xFFFDu) << s;
        EXPECT_LE(cp, 0xFFFFu) << s;
        if (cp >= 0x80) {
            EXPECT_NE(font->FindGlyphNoFallback(static_cast<ImWchar>(cp)), nullptr) << std::hex << cp;
        }
    }
}
}  // namespace

class StandIns : public GuiTest {};

TEST_F(StandIns, EmojiAreDrawnAsMonochromeStandIns) {
    struct Case {
        const char* typed;
        const char* drawn;
    };
    const Case cases[] = {
        {"Good luck \xF0\x9F\x98\x80", "Good luck \xE2\x98\xBA"},    // grinning face: smile
        {"\xF0\x9F\x98\xA2 no", "\xE2\x98\xB9 no"},                  // crying face: frown
        {"gg \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", "gg \xE2\x9C\xB1"},  // thumbs up, skin tone dropped
        {"\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA", "DE"},                  // the German flag
        {"\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7",
         "\xE2\x9C\xB1"},                              // a family: one picture
        {"\xE2\x9D\xA4\xEF\xB8\x8F", "\xE2\x9D\xA4"},  // heavy heart, its selector dropped
        {"\xF0\x9F\x92\x95", "\xE2\x99\xA5"},          // two hearts
        {"\xF0\x9F\x8E\xB2 6!", "\xE2\x9A\x80 6!"},    // game die
        {"Ann", "Ann"},
    };
    std::string text;
    probe([&] { gui::Label({0, 0, 600, 40}, text); });
    for (const Case& c : cases) {
        text = c.typed;
        frame();
        auto drawn = drawnTexts();
        ASSERT_EQ(drawn.size(), 1u) << c.typed;
        EXPECT_EQ(drawn[0], c.drawn) << c.typed;
        expectDrawable(drawn[0]);
    }
}

TEST_F(StandIns, ACharacterNoFaceHasIsNeverTheReplacementCharacter) {
    // U+1D11E (musical G clef) lies beyond 16 bits; U+A4D0 (Lisu)
    // is in range but in no face the game reads.
    std::string text = "\xEA\x93\x90 \xF0\x9D\x84\x9E";
    probe([&] { gui::Label({0, 0, 600, 40}, text); });
    frame();
    auto drawn = drawnTexts();
    ASSERT_EQ(drawn.size(), 1u);
    expectDrawable(drawn[0]);
    // Plain text comes back as it was, without a copy.
    const std::string plain = "Ann";
    EXPECT_EQ(&gui::detail::withStandIns(plain), &plain);
}

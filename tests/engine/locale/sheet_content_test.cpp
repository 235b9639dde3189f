// Checks of the shipped text sheets: every key the game looks up exists, every
// key is translated into every language, and the pieces that code glues
// together (placeholders, leading and trailing spaces) survive translation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/locale/localization.h"

using eng::Localization;

namespace {

// Loads the sheets once for the whole suite, which works because the tests only read them. A
// failed load is kept in loaded_ and turned into a fatal failure in SetUp, so that the test bodies
// do not run on missing data.
class SheetContentTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        eng::Log::setEchoToStderr(false);
        Localization::reset();
        loaded_ = Localization::load(LUDO_SOURCE_DIR "/assets");
    }
    static void TearDownTestSuite() {
        // Localization is shared by the whole program, so the sheets must not leak into suites
        // that run later.
        Localization::reset();
        eng::Log::setEchoToStderr(true);
    }
    void SetUp() override { ASSERT_TRUE(loaded_); }

    // Names the language on each call, so no test has to switch the current one. A gap becomes an
    // empty string, so a missing text and an empty one look alike here;
    // EveryKeyHasANonEmptyTextInEveryLanguage tells them apart.
    static std::string text(const std::string& key, const std::string& sheet, const std::string& lang) {
        return Localization::translation(key, sheet, lang).value_or("");
    }

    static bool loaded_;
};
// Starts as false, so a suite whose setup never reached the load fails instead of passing.
bool SheetContentTest::loaded_ = false;

// Every "{name}" marker (letters, digits, underscore) in s.
std::set<std::string> placeholders(const std::string& s) {
    std::set<std::string> out;
    // The search goes on one character after the last brace, not after the marker, so in "{{n}"
    // the first brace yields nothing and the second still yields "{n}".
    for (size_t open = s.find('{'); open != std::string::npos; open = s.find('{', open + 1)) {
        // Runs to the first character that cannot be part of a name. The cast in the loop matters
        // because isalnum is undefined for negative values, which UTF-8 bytes can be where char is
        // signed.
        size_t close = open + 1;
        while (close < s.size() && (std::isalnum(static_cast<unsigned char>(s[close])) || s[close] == '_')) ++close;
        // Rejects "{}", an unclosed brace and names with other characters. For "{max}" at 0, close
        // is 4 and the length is 5. As the result is a set, repeats and order are lost, but "{N}"
        // and "{n}" stay distinct.
        if (close < s.size() && s[close] == '}' && close > open + 1) out.insert(s.substr(open, close - open + 1));
    }
    return out;
}

// Decodes UTF-8; returns false on malformed input.
bool decodeUtf8(const std::string& s, std::vector<char32_t>& out) {
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The top bits of the first byte tell how many bytes follow: 0xD0 >> 5 is 6, so one; 0xE2
        // >> 4 is 0xE, so two; 0xF0 >> 3 is 0x1E, so three. A continuation byte in first place
        // matches none of these and gives -1.
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        // Also stops a sequence cut off by the end of the string, before its missing bytes are
        // read.
        if (extra < 0 || i + extra + 1 > s.size()) return false;
        // The mask drops the length bits: 0x1F for one more byte, 0x0F for two and 0x07 for three.
        // For D0 9F this leaves 0x10; shifted by 6 and joined with 0x1F it gives U+041F, a
        // Cyrillic letter.
        char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc >> 6) != 0x2) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Code points are appended and out is never cleared, so callers pass an empty vector.
        // After a failure it holds what was decoded up to the bad byte.
        out.push_back(cp);
        i += extra + 1;
    }
    return true;
}

TEST_F(SheetContentTest, EveryKeyTheGameUsesIsPresent) {
    const std::vector<std::string> init = {"PLAY",
                                           "SETTINGS",
                                           "MENU_INSTRUCTIONS",
                                           "SHARE",
                                           "NUM_PLAYERS",
                                           "PLAYER_NAMES",
                                           "OK",
                                           "BACK",
                                           "PLAYER1",
                                           "PLAYER2",
                                           "PLAYER3",
                                           "PLAYER4",
                                           "CHAT_PHEADER",
                                           "SEND",
                                           "PROMO_TITLE",
                                           "PROMO_BODY1",
                                           "PROMO_BODY2",
                                           "PROMO_BODY3",
                                           "PROMO_TEXT1",
                                           "PROMO_TEXT2_ANDROID",
                                           "IPHONE_LINK_TEXT",
                                           "ONOFFSW_TXT",
                                           "ONOFFSW2_TXT",
                                           "CHANGE_BOARD",
                                           "RESUME",
                                           "MAIN_MENU",
                                           "INSTRUCTIONS_TITLE",
                                           "INSTRUCTIONS_BODY",
                                           "INSTRUCTIONS_TITLE2",
                                           "INSTRUCTIONS_BODY2",
                                           "INSTRUCTIONS_TITLE3",
                                           "INSTRUCTIONS_BODY3",
                                           "INSTRUCTIONS_TITLE4",
                                           "INSTRUCTIONS_BODY4"};
    const std::vector<std::string> ludo = {"RED_PLAYER",
                                           "BLUE_PLAYER",
                                           "YELLOW_PLAYER",
                                           "GREEN_PLAYER",
                                           "YOU",
                                           "ALREADYHOME",
                                           "EXACTMOVES",
                                           "MUSTHAVE6",
                                           "CHIPALREADY",
                                           "SAFEPOS",
                                           "YOURTURN",
                                           "CONGRAT",
                                           "YOUWON",
                                           "WINS",
                                           "POSITION",
                                           "SAVEGAME",
                                           "LOADGAME",
                                           "EASY",
                                           "MEDIUM",
                                           "HARD",
                                           "PLAYCOMPUTER",
                                           "PLAYLOCAL",
                                           "PLAYONLINE",
                                           "CHOOSECOLOR",
                                           "CHOOSECOLOR2",
                                           "CHOOSECOLOR3",
                                           "ROLLDICE",
                                           "CHAT",
                                           "BACK",
                                           "ONLINE_TITLE",
                                           "ONLINE_CONNECTING",
                                           "ONLINE_WAITING",
                                           "ONLINE_ROOM_STATUS",
                                           "ONLINE_FAILED"};
    // Keys are checked per sheet because a key such as BACK is needed in both. Only missing keys
    // fail; a sheet may hold more than the lists name.
    for (const auto& [sheet, wanted] : {std::pair{"INIT", init}, std::pair{"LUDO", ludo}}) {
        auto keys = Localization::keys(sheet);
        std::set<std::string> have(keys.begin(), keys.end());
        for (const auto& key : wanted) EXPECT_TRUE(have.count(key)) << sheet << " lacks " << key;
    }
}

TEST_F(SheetContentTest, EveryKeyHasANonEmptyTextInEveryLanguage) {
    // Without this check an empty language list would let the loops below pass without testing
    // anything. Adding a language means changing this number.
    ASSERT_EQ(Localization::languages().size(), 12u);
    for (const auto& sheet : Localization::sheetNames())
        for (const auto& key : Localization::keys(sheet))
            for (const auto& lang : Localization::languages()) {
                // Asks for the optional directly, since the text helper would hide the difference
                // between no translation and an empty one. The ASSERT has to come before t is
                // dereferenced.
                auto t = Localization::translation(key, sheet, lang);
                ASSERT_TRUE(t.has_value()) << sheet << "/" << key << " has no " << lang;
                EXPECT_FALSE(t->empty()) << sheet << "/" << key << " is empty in " << lang;
            }
}

TEST_F(SheetContentTest, PlaceholdersOfEnglishAppearInEveryLanguage) {
    // The texts that code fills in must keep their markers exactly.
    EXPECT_EQ(placeholders(text("YOURTURN", "LUDO", "EN")), (std::set<std::string>{"{N}", "{n}"}));
    // The English markers are pinned by name because the loop below only compares with English: if
    // a marker vanished from every language at once, the loop would not notice.
    EXPECT_EQ(placeholders(text("ONLINE_ROOM_STATUS", "LUDO", "EN")), (std::set<std::string>{"{players}", "{max}"}));
    for (const auto& sheet : Localization::sheetNames())
        for (const auto& key : Localization::keys(sheet)) {
            // Usually an empty set, and then a translation must not bring in a marker of its own
            // either.
            auto expected = placeholders(text(key, sheet, "EN"));
            for (const auto& lang : Localization::languages())
                EXPECT_EQ(placeholders(text(key, sheet, lang)), expected) << sheet << "/" << key << " in " << lang;
        }
}

TEST_F(SheetContentTest, GluedFragmentsKeepTheirEdges) {
    // Some texts are joined directly to a name or another text: "CONGRAT" +
    // "YOUWON", name + "CHOOSECOLOR2", name + ", " + "POSITION" + number. A
    // translation that drops the space or the comma runs words together.
    auto startsWithSeparator = [](const std::string& s) { return !s.empty() && (s[0] == ' ' || s[0] == ','); };
    // A no-break space is two bytes in UTF-8, C2 A0, so it cannot be matched through back() alone.
    auto endsWithSpace = [](const std::string& s) {
        return !s.empty() && (s.back() == ' ' || s.ends_with("\xC2\xA0"));
    };
    for (const auto& sheet : Localization::sheetNames())
        for (const auto& key : Localization::keys(sheet)) {
            const std::string en = text(key, sheet, "EN");
            for (const auto& lang : Localization::languages()) {
                const std::string t = text(key, sheet, lang);
                // Compares yes with yes and no with no, so a translation that adds an edge space
                // fails just like one that loses it. A space and a comma count as equal here.
                EXPECT_EQ(startsWithSeparator(t), startsWithSeparator(en)) << sheet << "/" << key << " in " << lang;
                EXPECT_EQ(endsWithSpace(t), endsWithSpace(en)) << sheet << "/" << key << " in " << lang;
            }
        }
    // Fixes the edges of the English fragments themselves, which the comparison above takes as
    // given.
    EXPECT_TRUE(endsWithSpace(text("CONGRAT", "LUDO", "EN")));
    EXPECT_TRUE(endsWithSpace(text("POSITION", "LUDO", "EN")));
    EXPECT_TRUE(startsWithSeparator(text("CHOOSECOLOR2", "LUDO", "EN")));
}

TEST_F(SheetContentTest, TextsUseOnlyCharactersTheGameFontCovers) {
    // The game's texts keep to Basic Latin, Latin-1, Greek (the statistics'
    // chi) and Cyrillic, which the GUI font has; anything else (typographic
    // quotes, dashes, ellipsis) would show as a box.
    auto covered = [](char32_t c) {
        // Newline is the only control character let through; a tab fails. For example, U+00E9 lies
        // in the Latin-1 range and passes, while the curly apostrophe U+2019 is outside all ranges
        // and fails.
        return c == '\n' || (c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF) || (c >= 0x370 && c <= 0x3FF) ||
               (c >= 0x400 && c <= 0x4FF);
    };
    for (const auto& sheet : Localization::sheetNames())
        for (const auto& key : Localization::keys(sheet))
            for (const auto& lang : Localization::languages()) {
                // New for each text, as decodeUtf8 appends to what is already there.
                std::vector<char32_t> cps;
                ASSERT_TRUE(decodeUtf8(text(key, sheet, lang), cps)) << sheet << "/" << key << " in " << lang;
                for (char32_t c : cps)
                    EXPECT_TRUE(covered(c))
                        << sheet << "/" << key << " in " << lang << " has U+" << std::hex << static_cast<unsigned>(c);
            }
}

TEST_F(SheetContentTest, RussianTextsAreWrittenInCyrillic) {
    // Catches a sheet where a language column was filled with English.
    for (const std::string key : {"PLAY", "SETTINGS", "INSTRUCTIONS_BODY"}) {
        std::vector<char32_t> cps;
        ASSERT_TRUE(decodeUtf8(text(key, "INIT", "RU"), cps));
        // One Cyrillic letter is enough, so digits, punctuation and Latin names may stand in the
        // text.
        EXPECT_TRUE(std::any_of(cps.begin(), cps.end(), [](char32_t c) { return c >= 0x400 && c <= 0x4FF; })) << key;
    }
    for (const auto& lang : Localization::languages()) {
        if (lang == "EN") continue;
        // Uses the long instructions, because a short word can rightly be the same in two
        // languages.
        EXPECT_NE(text("INSTRUCTIONS_BODY", "INIT", lang), text("INSTRUCTIONS_BODY", "INIT", "EN")) << lang;
    }
}

TEST_F(SheetContentTest, InstructionSectionsAreWrittenOrMarkedOmitted) {
    // A section title of "0" drops that section; a body without its title
    // (or the reverse) would show half a section.
    for (const auto& lang : Localization::languages()) {
        // The first section has no omitted form, so it is checked apart from the numbered ones.
        EXPECT_NE(text("INSTRUCTIONS_TITLE", "INIT", lang), "0") << lang;
        // Sections 2 to 4 carry their number in the key, as in INSTRUCTIONS_TITLE2; the first
        // section's keys have none.
        for (int k = 2; k <= 4; ++k) {
            const std::string n = std::to_string(k);
            const bool omitted = text("INSTRUCTIONS_TITLE" + n, "INIT", lang) == "0";
            // Passes when title and body are both "0" or neither is.
            EXPECT_EQ(omitted, text("INSTRUCTIONS_BODY" + n, "INIT", lang) == "0") << lang << " section " << k;
        }
    }
}

TEST_F(SheetContentTest, PlayerNamesFitTheNameField) {
    // Default names fill a text field of at most 12 characters.
    std::vector<std::string> keys = {"PLAYER1", "PLAYER2", "PLAYER3", "PLAYER4"};
    for (const auto& lang : Localization::languages())
        for (const auto& key : keys) {
            std::vector<char32_t> cps;
            ASSERT_TRUE(decodeUtf8(text(key, "INIT", lang), cps));
            // Counts code points and not bytes: a Cyrillic letter takes two bytes in UTF-8, so a
            // Russian name of 7 letters would already exceed 12 by bytes.
            EXPECT_LE(cps.size(), 12u) << key << " in " << lang;
        }
}

}  // namespace

/*
 * Tests how texts are loaded, looked up and switched between languages through Localization, whose
 * functions are all called on the class itself. Sheets come from a folder through load or from a
 * string through loadSheet, setLanguage picks a language, and text answers from the sheets or
 * falls back to the key. Because sheets, language and remembered warnings outlive a single test,
 * the fixture resets them before and after each one. Many checks count log entries, so where the
 * log is cleared matters as much as what is looked up.
 */
#include "engine/locale/localization.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/log.h"

using eng::Localization;

namespace {

// Adjacent string literals are joined at compile time, so LUDO_SOURCE_DIR must itself be a string
// literal.
const std::string kAssets = LUDO_SOURCE_DIR "/assets";

// Counts matching warnings since the last clear. Entries of other levels are left out, and peek
// keeps the entries, so a test can count again later and see the running total.
int warningsMentioning(const std::string& word) {
    int count = 0;
    for (const auto& e : eng::Log::peek())
        if (e.level == eng::LogLevel::Warning && e.text.find(word) != std::string::npos) ++count;
    return count;
}

// A small two-language sheet: GREETING is complete, PARTIAL lacks DE.
const char* kSmallSheet = R"({"sheet":"TEST","languages":["EN","DE"],
  "texts":{"GREETING":{"EN":"Hello","DE":"Hallo"},"PARTIAL":{"EN":"Only English"}}})";

class LocalizationTest : public ::testing::Test {
protected:
    void SetUp() override {
        Localization::reset();
        eng::Log::setEchoToStderr(false);
        // Emptied last, so counts in a test start from zero.
        eng::Log::clear();
    }
    void TearDown() override {
        Localization::reset();
        eng::Log::setEchoToStderr(true);
    }
};

TEST_F(LocalizationTest, LoadsTheGameSheetsInDataFileLanguageOrder) {
    ASSERT_TRUE(Localization::load(kAssets));
    // The vectors are compared element by element, so a change of order fails just as a missing
    // language does.
    const std::vector<std::string> expected{"EN", "DE", "DA", "ES", "FR", "IT", "NL", "NO", "SV", "FI", "PT", "RU"};
    EXPECT_EQ(Localization::languages(), expected);
    // Every subsystem may bring its own sheet; the shell's and the match's are there.
    auto sheets = Localization::sheetNames();
    for (const char* name : {"INIT", "LUDO"})
        EXPECT_NE(std::find(sheets.begin(), sheets.end(), name), sheets.end()) << name;
    EXPECT_EQ(Localization::currentLanguage(), "EN");
    EXPECT_EQ(Localization::text("PLAY", "INIT"), "Play");
    EXPECT_EQ(Localization::text("RED_PLAYER", "LUDO"), "Red");
}

TEST_F(LocalizationTest, SwitchingLanguageChangesTheNextLookup) {
    ASSERT_TRUE(Localization::load(kAssets));
    ASSERT_TRUE(Localization::setLanguage("DE"));
    EXPECT_EQ(Localization::currentLanguage(), "DE");
    EXPECT_EQ(Localization::text("RED_PLAYER", "LUDO"), "Rot");
    ASSERT_TRUE(Localization::setLanguage("RU"));
    EXPECT_EQ(Localization::text("SETTINGS", "INIT"), "Настройки");
    ASSERT_TRUE(Localization::setLanguage("EN"));
    EXPECT_EQ(Localization::text("SETTINGS", "INIT"), "Settings");
}

TEST_F(LocalizationTest, UnknownLanguageWarnsAndKeepsTheCurrentOne) {
    ASSERT_TRUE(Localization::load(kAssets));
    ASSERT_TRUE(Localization::setLanguage("FR"));
    // The codes stand for an unknown code, wrong letter case, an empty code and a plausible one
    // that the sheets do not offer. Clearing the log for each makes the expected count exactly
    // one.
    for (const std::string code : {"XX", "fr", "", "JA"}) {
        eng::Log::clear();
        EXPECT_FALSE(Localization::setLanguage(code)) << code;
        EXPECT_EQ(Localization::currentLanguage(), "FR") << code;
        EXPECT_EQ(warningsMentioning("unknown language"), 1) << code;
    }
    EXPECT_EQ(Localization::text("PLAY", "INIT"), "Jouer");
}

TEST_F(LocalizationTest, KeysLanguageShowsEveryKeyWithoutWarnings) {
    ASSERT_TRUE(Localization::load(kAssets));
    ASSERT_TRUE(Localization::setLanguage(Localization::kKeysLanguage));
    EXPECT_EQ(Localization::currentLanguage(), "keys");
    EXPECT_EQ(Localization::text("YOURTURN", "LUDO"), "YOURTURN");
    // Neither the key nor the sheet exists, yet no warning may follow: in this mode a key is the
    // wanted answer and not a gap.
    EXPECT_EQ(Localization::text("NOT_A_KEY", "NOSHEET"), "NOT_A_KEY");
    EXPECT_EQ(warningsMentioning("no text"), 0);
    // The key mode can be selected but is not listed, so a language menu built from this list
    // would not show it.
    const auto& langs = Localization::languages();
    EXPECT_EQ(std::find(langs.begin(), langs.end(), "keys"), langs.end());
}

TEST_F(LocalizationTest, MissingKeySheetOrTranslationShowsTheKeyAndWarnsOncePerLanguage) {
    ASSERT_TRUE(Localization::loadSheet(kSmallSheet, "small.json"));
    // Missing key, missing sheet, missing translation: the key, one warning.
    EXPECT_EQ(Localization::text("NOPE", "TEST"), "NOPE");
    // The same lookup again shows that a repeat adds no second warning.
    EXPECT_EQ(Localization::text("NOPE", "TEST"), "NOPE");
    EXPECT_EQ(warningsMentioning("NOPE"), 1);
    EXPECT_EQ(Localization::text("GREETING", "OTHER"), "GREETING");
    // The key itself exists in TEST, so the warning has to name the sheet to be found here.
    EXPECT_EQ(warningsMentioning("OTHER"), 1);
    EXPECT_EQ(Localization::text("PARTIAL", "TEST"), "Only English");
    ASSERT_TRUE(Localization::setLanguage("DE"));
    EXPECT_EQ(Localization::text("GREETING", "TEST"), "Hallo");
    // English has a text for this key, but a gap in German shows the key and does not borrow the
    // English text.
    EXPECT_EQ(Localization::text("PARTIAL", "TEST"), "PARTIAL");
    EXPECT_EQ(Localization::text("PARTIAL", "TEST"), "PARTIAL");
    EXPECT_EQ(warningsMentioning("PARTIAL"), 1);
    // Another language is another gap: one more warning for the same key.
    ASSERT_TRUE(Localization::setLanguage("EN"));
    EXPECT_EQ(Localization::text("NOPE", "TEST"), "NOPE");
    // Returning to English must not bring the first warning back, so the total stays at one. The
    // German lookup below then raises it to two.
    EXPECT_EQ(warningsMentioning("NOPE"), 1);
    ASSERT_TRUE(Localization::setLanguage("DE"));
    EXPECT_EQ(Localization::text("NOPE", "TEST"), "NOPE");
    EXPECT_EQ(warningsMentioning("NOPE"), 2);
}

TEST_F(LocalizationTest, NothingLoadedStillAnswersWithKeys) {
    EXPECT_EQ(Localization::currentLanguage(), "EN");
    EXPECT_TRUE(Localization::languages().empty());
    EXPECT_EQ(Localization::text("PLAY", "INIT"), "PLAY");
    // EN is the default name even with no sheets, but selecting it still fails because no loaded
    // sheet offers it.
    EXPECT_FALSE(Localization::setLanguage("EN"));
}

TEST_F(LocalizationTest, MalformedSheetsAreRejectedWithAnError) {
    // In order: no JSON, a root that is not an object, no languages, no texts, and a language that
    // is not a string.
    const std::string bad[] = {
        "not json at all",
        "[1, 2, 3]",
        R"({"sheet":"X","texts":{}})",
        R"({"sheet":"X","languages":["EN"]})",
        R"({"sheet":"X","languages":["EN", 5],"texts":{}})",
    };
    for (const auto& text : bad) {
        eng::Log::clear();
        EXPECT_FALSE(Localization::loadSheet(text, "bad.json")) << text;
        bool error = false;
        for (const auto& e : eng::Log::peek()) error |= e.level == eng::LogLevel::Error;
        EXPECT_TRUE(error) << text;
    }
    // A rejected sheet must leave nothing behind, not even its name.
    EXPECT_TRUE(Localization::sheetNames().empty());
    // A non-text translation spoils only that entry.
    EXPECT_FALSE(Localization::loadSheet(R"({"sheet":"X","languages":["EN"],
        "texts":{"A":{"EN":3},"B":{"EN":"b"}}})",
                                         "mixed.json"));
    // loadSheet returned false, yet the good entry can be read: failure does not mean that nothing
    // was loaded.
    EXPECT_EQ(Localization::text("B", "X"), "b");
    EXPECT_EQ(Localization::text("A", "X"), "A");
}

TEST_F(LocalizationTest, LoadFromMissingFolderFailsAndReloadReplacesData) {
    EXPECT_FALSE(Localization::load(kAssets + "/does-not-exist"));

    auto dir = std::filesystem::temp_directory_path() / "ludo_locale_test";
    // Leftovers of an interrupted run would add sheets and break the exact lists compared below.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "texts");
    {
        // Each stream is a temporary that is closed at the end of its statement, so the files are
        // complete before load reads them.
        std::ofstream(dir / "texts" / "A.json") << kSmallSheet;
        std::ofstream(dir / "texts" / "B.json") << "{broken";
        std::ofstream(dir / "texts" / "notes.txt") << "ignored";
    }
    ASSERT_TRUE(Localization::setLanguage(Localization::kKeysLanguage));
    ASSERT_TRUE(Localization::load(kAssets));
    // A language that the small sheet lacks, so the reload has to give it up.
    ASSERT_TRUE(Localization::setLanguage("RU"));
    // The broken file makes load report failure; the good sheet is still read
    // and the old sheets are gone. RU is not offered any more: back to EN.
    EXPECT_FALSE(Localization::load(dir.string()));
    EXPECT_EQ(Localization::sheetNames(), std::vector<std::string>{"TEST"});
    EXPECT_EQ(Localization::languages(), (std::vector<std::string>{"EN", "DE"}));
    EXPECT_EQ(Localization::currentLanguage(), "EN");
    EXPECT_EQ(Localization::text("GREETING", "TEST"), "Hello");
    std::filesystem::remove_all(dir);
}

TEST_F(LocalizationTest, StartLanguagePrefersStoredThenSystemThenEnglish) {
    ASSERT_TRUE(Localization::load(kAssets));
    struct Case {
        const char* stored;
        const char* system;
        const char* expected;
    };
    const Case cases[] = {
        {"DE", "FR", "DE"}, {"", "FR", "FR"},       {"XX", "SV", "SV"}, {"", "", "EN"},
        {"XX", "JA", "EN"}, {"keys", "FR", "keys"}, {"de", "", "EN"},
    };
    for (const auto& c : cases) {
        // No case expects IT, so a language left over from the previous round cannot pass for a
        // result of startLanguage.
        ASSERT_TRUE(Localization::setLanguage("IT"));
        EXPECT_EQ(Localization::startLanguage(c.stored, c.system), c.expected) << c.stored << "/" << c.system;
        EXPECT_EQ(Localization::currentLanguage(), c.expected);
    }
    // Pins the exact string, since a value stored under one key cannot be found under another.
    EXPECT_STREQ(Localization::lastLanguagePrefKey(), "LocalizationLanguage");
}

TEST_F(LocalizationTest, LocaleNamesMapToGameCodes) {
    // Region, encoding and modifier after the language part do not change the result, and both nb
    // and nn map to NO. C, POSIX and an empty name give an empty code, which startLanguage is
    // shown above to pass over.
    const std::pair<const char*, const char*> cases[] = {
        {"de_DE.UTF-8", "DE"},
        {"nb_NO.UTF-8", "NO"},
        {"nn_NO", "NO"},
        {"pt-BR", "PT"},
        {"sv", "SV"},
        {"ru_RU@cyrillic", "RU"},
        {"C", ""},
        {"POSIX", ""},
        {"", ""},
        {"C.UTF-8", ""},
    };
    for (const auto& [locale, code] : cases) EXPECT_EQ(Localization::codeFromLocaleName(locale), code) << locale;
}

TEST_F(LocalizationTest, ResetForgetsEverything) {
    ASSERT_TRUE(Localization::load(kAssets));
    ASSERT_TRUE(Localization::setLanguage("DA"));
    // Leaves a remembered warning behind, so that there is something for reset to forget.
    Localization::text("MISSING", "INIT");
    Localization::reset();
    EXPECT_EQ(Localization::currentLanguage(), "EN");
    EXPECT_TRUE(Localization::languages().empty());
    EXPECT_TRUE(Localization::sheetNames().empty());
    // Warnings were forgotten too: the same gap warns again after a reload.
    ASSERT_TRUE(Localization::load(kAssets));
    // Drops the warning of the first lookup; otherwise the count below would include it.
    eng::Log::clear();
    Localization::text("MISSING", "INIT");
    EXPECT_EQ(warningsMentioning("MISSING"), 1);
}

}  // namespace

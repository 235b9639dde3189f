// The store's values, types, defaults, deletion and what survives a restart.
#include <climits>
#include <cmath>
#include <limits>

#include "tests/engine/prefs/prefs_test_util.h"

using eng::Preferences;
using eng::PrefType;

namespace prefs_test {
namespace {

// Follows three keys, one of each type, through defaults, reads with the wrong type, a change of
// type and a restart.
TEST_F(PrefsTest, TypesDefaultsAndReplacement) {
    ASSERT_TRUE(Preferences::open(dir_));
    EXPECT_TRUE(Preferences::isPersistent());
    EXPECT_EQ(Preferences::filePath(), storePath());

    // Missing keys give the caller's default (or the zero default).
    EXPECT_EQ(Preferences::getInt("missing"), 0);
    EXPECT_EQ(Preferences::getInt("missing", 7), 7);
    EXPECT_EQ(Preferences::getFloat("missing", 0.5f), 0.5f);
    EXPECT_EQ(Preferences::getString("missing"), "");
    EXPECT_FALSE(Preferences::hasKey("missing"));

    Preferences::setInt("launchCount", 3);
    Preferences::setFloat("MusicLevel", 0.25f);
    Preferences::setString("ratingOK", "True");
    EXPECT_EQ(Preferences::getInt("launchCount"), 3);
    EXPECT_EQ(Preferences::getFloat("MusicLevel"), 0.25f);
    EXPECT_EQ(Preferences::getString("ratingOK"), "True");

    // A key read with another type gives the default, not a conversion.
    EXPECT_EQ(Preferences::getFloat("launchCount", -1.0f), -1.0f);
    EXPECT_EQ(Preferences::getString("launchCount", "d"), "d");
    EXPECT_EQ(Preferences::getInt("MusicLevel", -1), -1);
    EXPECT_EQ(Preferences::getInt("ratingOK", -1), -1);

    // Setting another type replaces the key, also on disk.
    Preferences::setString("launchCount", "many");
    EXPECT_EQ(Preferences::getInt("launchCount", -1), -1);
    EXPECT_EQ(Preferences::getString("launchCount"), "many");
    ASSERT_TRUE(Preferences::save());
    reopen();
    EXPECT_EQ(Preferences::getString("launchCount"), "many");
    EXPECT_EQ(Preferences::getInt("launchCount", -1), -1);

    // Keys come back in byte order, where capitals precede small letters: MusicLevel leads
    // although launchCount was set first.
    auto keys = Preferences::keys();
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].key, "MusicLevel");
    EXPECT_STREQ(keys[0].typeName(), "float");
    EXPECT_EQ(keys[0].floatValue, 0.25f);
    EXPECT_EQ(keys[1].key, "launchCount");
    EXPECT_STREQ(keys[1].typeName(), "string");
    EXPECT_EQ(keys[1].stringValue, "many");
    EXPECT_EQ(keys[2].key, "ratingOK");
    EXPECT_EQ(keys[2].type, PrefType::String);
    EXPECT_STREQ(eng::prefTypeName(PrefType::Int), "int");
}

TEST_F(PrefsTest, ValuesSurviveARestartExactly) {
    // The explicit length keeps all three characters; built from the literal alone, the string
    // would end at the zero byte after "a".
    const std::string nul("a\0b", 3);
    // Contains a quote and SQL text, and serves as both a key and a value. It has to be stored as
    // plain data and leave the other entries intact.
    const std::string injection = "x'); DROP TABLE prefs; --";
    struct IntCase {
        std::string key;
        int value;
    };
    // Covers both ends of the int range as well as an empty key and a key with a zero byte inside,
    // which are valid and must stay distinct.
    const IntCase ints[] = {{"zero", 0},    {"min", INT_MIN}, {"max", INT_MAX}, {"neg", -42},
                            {injection, 5}, {"", 9},          {"key" + nul, 11}};
    struct FloatCase {
        std::string key;
        float value;
    };
    // Values that a loose conversion would damage: the smallest denormal could become 0, a third
    // has no short decimal form, and negative zero could lose its sign.
    const FloatCase floats[] = {{"f.half", 0.5f},
                                {"f.small", std::numeric_limits<float>::denorm_min()},
                                {"f.max", std::numeric_limits<float>::max()},
                                {"f.third", 1.0f / 3.0f},
                                {"f.lowest", std::numeric_limits<float>::lowest()},
                                {"f.negzero", -0.0f},
                                {"f.one", 1.0f}};
    struct TextCase {
        std::string key;
        std::string value;
    };
    const TextCase texts[] = {
        {"s.empty", ""},      {"s.unicode", "Français, 日本語, ✓"},     {"s.nul", nul},
        {"s.sql", injection}, {"s.lines", "Loading News...\n\n\n\n\n"}, {"s.long", std::string(100000, 'z')}};

    ASSERT_TRUE(Preferences::open(dir_));
    for (const auto& c : ints) Preferences::setInt(c.key, c.value);
    for (const auto& c : floats) Preferences::setFloat(c.key, c.value);
    for (const auto& c : texts) Preferences::setString(c.key, c.value);
    ASSERT_TRUE(Preferences::save());
    Preferences::close();
    EXPECT_FALSE(Preferences::hasKey("zero"));  // nothing left in memory
    ASSERT_TRUE(Preferences::open(dir_));

    // The fallback 1234 is none of the stored numbers, so a lost key cannot pass for a correct
    // value. The same holds for "?" among the texts.
    for (const auto& c : ints) EXPECT_EQ(Preferences::getInt(c.key, 1234), c.value) << c.key;
    for (const auto& c : floats) {
        float got = Preferences::getFloat(c.key, 1234.0f);
        EXPECT_EQ(got, c.value) << c.key;
        // -0.0f equals 0.0f in a comparison, so only the sign bit shows whether negative zero
        // survived.
        EXPECT_EQ(std::signbit(got), std::signbit(c.value)) << c.key;
    }
    for (const auto& c : texts) EXPECT_EQ(Preferences::getString(c.key, "?"), c.value) << c.key;
    // All keys differ across the three tables, which makes 7 + 7 + 6 = 20 entries; two keys merged
    // into one would lower the count.
    EXPECT_EQ(Preferences::keys().size(), std::size(ints) + std::size(floats) + std::size(texts));
    EXPECT_FALSE(logHasError("Preferences"));
}

// Makes one change of each kind, an update, a deletion and an addition, first without a save and
// then with one, so that each is seen both to vanish and to last.
TEST_F(PrefsTest, OnlySavedChangesAreDurable) {
    ASSERT_TRUE(Preferences::open(dir_));
    Preferences::setInt("kept", 1);
    Preferences::setInt("changed", 1);
    Preferences::setInt("deleted", 1);
    ASSERT_TRUE(Preferences::save());

    Preferences::setInt("changed", 2);
    Preferences::deleteKey("deleted");
    Preferences::setString("added", "new");
    EXPECT_EQ(Preferences::getInt("changed"), 2);  // visible before the save
    reopen();                                      // closed without save
    EXPECT_EQ(Preferences::getInt("kept"), 1);
    EXPECT_EQ(Preferences::getInt("changed"), 1);
    EXPECT_TRUE(Preferences::hasKey("deleted"));
    EXPECT_FALSE(Preferences::hasKey("added"));

    // The same changes with a save are there after the restart.
    Preferences::setInt("changed", 2);
    Preferences::deleteKey("deleted");
    Preferences::setString("added", "new");
    ASSERT_TRUE(Preferences::save());
    reopen();
    EXPECT_EQ(Preferences::getInt("changed"), 2);
    EXPECT_FALSE(Preferences::hasKey("deleted"));
    EXPECT_EQ(Preferences::getString("added"), "new");

    // Opening again while open also drops unsaved changes.
    Preferences::setInt("kept", 99);
    // Opening discards what is in memory and reads the store again, so the unsaved 99 gives way to
    // the saved 1. Code that reopens must save first to keep its changes.
    ASSERT_TRUE(Preferences::open(dir_));
    EXPECT_EQ(Preferences::getInt("kept"), 1);
}

TEST_F(PrefsTest, DeleteKeyAndDeleteAll) {
    ASSERT_TRUE(Preferences::open(dir_));
    Preferences::setInt("mEnable_AdC", 2);
    Preferences::setString("Lang", "DE");
    Preferences::setFloat("appVer", 2.1f);
    ASSERT_TRUE(Preferences::save());

    Preferences::deleteKey("appVer");
    // Deleting a key that does not exist does nothing, and the save after it still succeeds.
    Preferences::deleteKey("never-there");
    EXPECT_FALSE(Preferences::hasKey("appVer"));
    EXPECT_EQ(Preferences::getFloat("appVer", -1.0f), -1.0f);
    ASSERT_TRUE(Preferences::save());
    reopen();
    EXPECT_FALSE(Preferences::hasKey("appVer"));
    EXPECT_EQ(Preferences::keys().size(), 2u);

    // Delete all, keep a few again: only those are stored.
    Preferences::deleteAll();
    EXPECT_TRUE(Preferences::keys().empty());
    Preferences::setInt("mEnable_AdC", 2);
    ASSERT_TRUE(Preferences::save());
    reopen();
    auto keys = Preferences::keys();
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].key, "mEnable_AdC");
    EXPECT_EQ(keys[0].intValue, 2);

    // Here nothing is set afterwards, so the save has to write an empty store and not treat it as
    // nothing to do.
    Preferences::deleteAll();
    ASSERT_TRUE(Preferences::save());
    reopen();
    EXPECT_TRUE(Preferences::keys().empty());
}

TEST_F(PrefsTest, SavingWithoutChangesKeepsTheStore) {
    ASSERT_TRUE(Preferences::open(dir_));
    // A true result means the store is up to date, not that something was written.
    EXPECT_TRUE(Preferences::save());  // nothing to write
    Preferences::setInt("a", 1);
    ASSERT_TRUE(Preferences::save());
    Preferences::setInt("a", 1);  // same value again
    EXPECT_TRUE(Preferences::save());
    reopen();
    EXPECT_EQ(Preferences::getInt("a"), 1);
}

// After reset the store counts as closed: it has no path, no keys and no persistence, yet values
// can still be set and read.
TEST_F(PrefsTest, ResetReturnsToTheInitialState) {
    ASSERT_TRUE(Preferences::open(dir_));
    Preferences::setInt("a", 1);
    Preferences::reset();
    EXPECT_FALSE(Preferences::isPersistent());
    EXPECT_EQ(Preferences::filePath(), "");
    EXPECT_TRUE(Preferences::keys().empty());

    // Without an open store the values live in memory and save says so.
    Preferences::setInt("b", 2);
    EXPECT_EQ(Preferences::getInt("b"), 2);
    EXPECT_FALSE(Preferences::save());
    // Opening replaces the memory contents with what is on disk. So b, set while no store was
    // open, is gone too and does not get carried into the file.
    ASSERT_TRUE(Preferences::open(dir_));
    EXPECT_FALSE(Preferences::hasKey("a"));  // never saved
    EXPECT_FALSE(Preferences::hasKey("b"));
}

TEST_F(PrefsTest, CreatesNestedDataFolders) {
    // Points dir_ three levels below root_ before opening, so open has to cope with a whole chain
    // of folders and not just the last one.
    dir_ = (root_ / "a" / "b" / "c").string();
    ASSERT_TRUE(Preferences::open(dir_));
    Preferences::setInt("x", 5);
    ASSERT_TRUE(Preferences::save());
    EXPECT_TRUE(fs::is_regular_file(storePath()));
    reopen();
    EXPECT_EQ(Preferences::getInt("x"), 5);
}

}  // namespace
}  // namespace prefs_test

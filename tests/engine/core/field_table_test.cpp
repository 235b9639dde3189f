// Field tables: scene values read into instance and class-wide fields,
// defaults kept or written, and the fresh-run reset.
#include "engine/core/field_table.h"

#include <gtest/gtest.h>

using namespace eng;

namespace {

struct Widget {
    bool flag = true;
    int count = 7;
    float level = 0.25f;
    std::string label = "start";
    Color tint{0.1f, 0.2f, 0.3f, 1};
    Vec3 offset{1, 2, 3};
    float mass = 9;             // the scene's default is 0, not this initialiser
    std::string hidden_ = "x";  // scene key "objectName"
};

const FieldTable<Widget>& widgetFields() {
    // clang-format off
    static const FieldTable<Widget> t = FieldTable<Widget>()
        .param("flag", &Widget::flag)
        .param("count", &Widget::count)
        .param("level", &Widget::level)
        .param("label", &Widget::label)
        .param("tint", &Widget::tint)
        .param("offset", &Widget::offset)
        .param("mass", &Widget::mass, 0.0f)
        .param("objectName", &Widget::hidden_);
    // clang-format on
    return t;
}

Params parsed(const std::string& text) {
    Params p;
    EXPECT_TRUE(p.parse(text));
    return p;
}

TEST(FieldTable, EachTypeRoundTripsFromTheSceneData) {
    Widget w;
    widgetFields().configure(w, parsed(R"({"flag": false, "count": 42, "level": 0.75, "label": "done",
        "tint": [1, 0.5, 0], "offset": [4, 5, 6], "mass": 2.5, "objectName": "Board"})"));
    EXPECT_FALSE(w.flag);
    EXPECT_EQ(w.count, 42);
    EXPECT_FLOAT_EQ(w.level, 0.75f);
    EXPECT_EQ(w.label, "done");
    EXPECT_FLOAT_EQ(w.tint.g, 0.5f);
    EXPECT_FLOAT_EQ(w.tint.a, 1.0f);  // three numbers: opaque
    EXPECT_FLOAT_EQ(w.offset.z, 6.0f);
    EXPECT_FLOAT_EQ(w.mass, 2.5f);
    EXPECT_EQ(w.hidden_, "Board");
}

TEST(FieldTable, MissingValuesKeepTheInitialiserUnlessTheTableGivesADefault) {
    Widget w;
    widgetFields().configure(w, Params());
    EXPECT_TRUE(w.flag);
    EXPECT_EQ(w.count, 7);
    EXPECT_EQ(w.label, "start");
    EXPECT_FLOAT_EQ(w.offset.y, 2.0f);
    EXPECT_FLOAT_EQ(w.mass, 0.0f);  // the table's default, not the initialiser 9
}

// Values of the wrong kind read as Params reads them: the default, a number
// cut to an int, a number as a flag.
TEST(FieldTable, BadValuesAreHandledAsParamsHandlesThem) {
    struct Case {
        const char* json;
        bool flag;
        int count;
        float level;
        const char* label;
        float mass;
    };
    const Case cases[] = {
        {R"({"flag": "yes", "count": "3", "level": true, "label": 5, "mass": "heavy"})", true, 7, 0.25f, "start", 0},
        {R"({"flag": 0, "count": 3.9, "level": -2, "label": null, "mass": [1]})", false, 3, -2.0f, "start", 0},
        {R"({"flag": 2.5, "count": -1.5, "label": "", "mass": 1})", true, -1, 0.25f, "", 1},
        {R"({"tint": [1, 1], "offset": "up"})", true, 7, 0.25f, "start", 0},
    };
    for (const auto& c : cases) {
        Widget w;
        widgetFields().configure(w, parsed(c.json));
        EXPECT_EQ(w.flag, c.flag) << c.json;
        EXPECT_EQ(w.count, c.count) << c.json;
        EXPECT_FLOAT_EQ(w.level, c.level) << c.json;
        EXPECT_EQ(w.label, c.label) << c.json;
        EXPECT_FLOAT_EQ(w.mass, c.mass) << c.json;
        EXPECT_FLOAT_EQ(w.tint.r, 0.1f) << c.json;    // too short a colour: the default
        EXPECT_FLOAT_EQ(w.offset.x, 1.0f) << c.json;  // not a vector: the default
    }
}

// A field of a base class that does not sit at the start of the object
// (a component's fields often live in its base, beside other bases).
struct Other {
    double pad[3] = {1, 2, 3};
};
struct Look {
    float size = 1;
};
struct Tile : Other, Look {
    int number = 0;
};

TEST(FieldTable, FieldsOfABaseClassAreFoundWhereverTheBaseSits) {
    static const FieldTable<Tile> t = FieldTable<Tile>().param("size", &Tile::size).param("number", &Tile::number);
    Tile tile;
    t.configure(tile, parsed(R"({"size": 4, "number": 2})"));
    EXPECT_FLOAT_EQ(tile.size, 4.0f);
    EXPECT_EQ(tile.number, 2);
    EXPECT_DOUBLE_EQ(tile.pad[0], 1.0);  // the other base is untouched
}

// Class-wide state: the default is the value the variable held when the
// table was made; reset restores it, configure reads only the params.
struct Shared {
    static inline bool open = false;
    static inline int step = 1;
    static inline float volume = 0.9f;
    static inline std::string title = "Ludo";
    static inline std::string names[3] = {"a", "b", "c"};
    static inline std::array<int, 4> status{0, 1, 2, 3};
    static inline long openedFrame = -1;
    static inline bool debug = false;
    static inline int other = 5;  // owned elsewhere: shown, never reset here
};
// clang-format off
const FieldTable<> sharedFields = FieldTable<>()
    .state("open", &Shared::open).show()
    .state("step", &Shared::step)
    .state("volume", &Shared::volume)
    .state("title", &Shared::title)
    .state("names", &Shared::names)
    .state("status", &Shared::status)
    .state("openedFrame", &Shared::openedFrame)
    .param("debug", &Shared::debug)
    .shown("other", &Shared::other);
// clang-format on

TEST(FieldTable, ResetRestoresTheValuesOfAFreshRun) {
    Shared::open = true;
    Shared::step = 4;
    Shared::volume = 0;
    Shared::title = "changed";
    Shared::names[1] = "z";
    Shared::status = {9, 9, 9, 9};
    Shared::openedFrame = 1234567890123L;
    Shared::debug = true;
    Shared::other = 50;
    sharedFields.reset();
    EXPECT_FALSE(Shared::open);
    EXPECT_EQ(Shared::step, 1);
    EXPECT_FLOAT_EQ(Shared::volume, 0.9f);
    EXPECT_EQ(Shared::title, "Ludo");
    EXPECT_EQ(Shared::names[1], "b");
    EXPECT_EQ(Shared::status, (std::array<int, 4>{0, 1, 2, 3}));
    EXPECT_EQ(Shared::openedFrame, -1);
    EXPECT_FALSE(Shared::debug);
    EXPECT_EQ(Shared::other, 50);  // its owner resets it
    Shared::other = 5;
}

TEST(FieldTable, ClassWideParamsKeepTheirValueWhenTheSceneHasNone) {
    Shared::debug = true;
    sharedFields.configure(Params());
    EXPECT_TRUE(Shared::debug);
    sharedFields.configure(parsed(R"({"debug": false, "open": true, "step": 3})"));
    EXPECT_FALSE(Shared::debug);
    EXPECT_FALSE(Shared::open);  // state, not read from the scene
    EXPECT_EQ(Shared::step, 1);
    sharedFields.reset();
}

TEST(FieldTable, InstanceResetWritesOnlyTheTablesDefaults) {
    Widget w;
    w.mass = 3;
    w.count = 99;
    widgetFields().reset(&w);
    EXPECT_FLOAT_EQ(w.mass, 0.0f);
    EXPECT_EQ(w.count, 99);  // no default in the table: left alone
    widgetFields().reset();  // no owner: nothing of an instance to reset
}

TEST(FieldTable, EntriesDescribeEachFieldForTheDriver) {
    const auto& e = sharedFields.entries();
    ASSERT_EQ(e.size(), 9u);
    EXPECT_EQ(e[0].kind, FieldKind::Bool);
    EXPECT_TRUE(e[0].shown);
    EXPECT_EQ(e[0].driverPath(), "open");
    EXPECT_FALSE(e[1].shown);
    EXPECT_EQ(e[4].kind, FieldKind::StringArray);
    EXPECT_EQ(e[4].length, 3);
    EXPECT_EQ(e[5].kind, FieldKind::IntArray);
    EXPECT_EQ(e[5].length, 4);
    EXPECT_EQ(e[6].kind, FieldKind::Long);
    EXPECT_EQ(e[8].entry, FieldEntryKind::Shown);
    EXPECT_FALSE(e[8].reset);
    EXPECT_TRUE(e[7].classWide);
    EXPECT_EQ(e[7].at(nullptr), &Shared::debug);
    EXPECT_FALSE(widgetFields().entries()[0].classWide);
}

}  // namespace

// A field table's shown fields in the driver's `state` and `set`: order,
// paths, read-only fields and instance fields without their owner.
#include "engine/driver/field_binding.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/driver/driver.h"
#include "engine/driver/state_fields.h"

using namespace eng;
using nlohmann::json;

namespace {

// Registers two field tables with the driver and checks them through `state` and `set`. Board's
// fields are static and need no owner; Game's are reached through a function that returns the
// current object or null. The tables are built once, but the registry is filled again for every
// test and emptied afterwards. Since Board's values outlive a test, its table is reset before the
// fields are shown. The last test uses fields that cannot be registered.
struct Board {
    static inline int status = 1;
    static inline bool popupOpen = false;
    static inline std::string popupText;
    static inline float volume = 0.5f;
    static inline int focus = 99;
    static inline int pos[4] = {0, 0, 0, 0};
    static inline std::string names[2];
    static inline int hiddenCount = 3;
};

// C++ has no pointer to a reference member, so turn cannot be listed like the others and gets a
// getter lambda. Its storage is static and outlives each Game.
struct Game {
    static inline int storedTurn = 0;
    int& turn = storedTurn;  // a reference member: shown through a function
    int throws = 0;
    bool over = false;
    std::string news = "hello";
    int home[2] = {0, 0};
};

class FieldBindingTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setEchoToStderr(false);
        Application::get().resetRun();
        Application::get().setBackend(&backend);
        StateFields::clear();
        // clang-format off
        static const FieldTable<> board = FieldTable<>()
            .state("status", &Board::status).show()
            .state("hiddenCount", &Board::hiddenCount)  // not shown
            .state("popupOpen", &Board::popupOpen).show("popup.open")
            .state("popupText", &Board::popupText).show("popup.text")
            .state("volume", &Board::volume).show()
            .state("focus", &Board::focus).show().readOnly()
            .state("pos", &Board::pos).show()
            .state("names", &Board::names).show();
        // clang-format on
        board.reset();
        // Shown before the Game table, so Board's paths come first in the registry.
        showFields(board);
        // clang-format off
        static const FieldTable<Game> game = FieldTable<Game>()
            .state("throws", &Game::throws).show()
            .state("over", &Game::over).show()
            .state("news", &Game::news).show("news.text")
            .state("home", &Game::home).show()
            .shown("turn", [](Game& g) -> int& { return g.turn; });
        // clang-format on
        showFields<Game>(game, [this] { return current; });
    }
    void TearDown() override {
        // The owner function captures this fixture, so it must leave the registry before the
        // fixture is destroyed.
        StateFields::clear();
        Application::get().resetRun();
        Application::get().setBackend(nullptr);
    }
    json run(const std::string& line) { return json::parse(Driver::get().handle(line)); }

    HeadlessBackend backend;
    Game game;
    // Null until a test sets it, so every test starts with Game's fields registered but without an
    // owner.
    Game* current = nullptr;
};

TEST_F(FieldBindingTest, FieldsAppearInTableOrderUnderTheirPaths) {
    // hiddenCount is in the table but was not marked with show(), so it has no path here.
    std::vector<std::string> expected{"status", "popup.open", "popup.text", "volume",    "focus", "pos",
                                      "names",  "throws",     "over",       "news.text", "home",  "turn"};
    EXPECT_EQ(StateFields::paths(), expected);
    // The reply itself (a parsed object would sort its keys).
    const std::string reply = Driver::get().handle("state");
    // rfind with position 0 finding a match at 0 means the reply starts with this text; whatever
    // follows turn is left unchecked. throws and news read as 0 and empty because no Game is set
    // yet.
    EXPECT_EQ(
        reply.rfind(
            R"({"ok":true,"state":{"status":1,"popup":{"open":false,"text":""},"volume":0.5,"focus":99,)"
            R"("pos":[0,0,0,0],"names":["",""],"throws":0,"over":false,"news":{"text":""},"home":[0,0],"turn":0,)",
            0),
        0u)
        << reply;
}

TEST_F(FieldBindingTest, SetWritesEachKindAndRefusesWhatDoesNotFit) {
    struct Case {
        const char* line;
        bool ok;
    };
    // The lines run in order on the same fields, and most refused ones follow an accepted one.
    // After `set status 101`, the refused 1.5 must leave 101, which the checks below confirm. A
    // list for pos needs all four values.
    const Case cases[] = {
        {"set status 101", true},    {"set status 1.5", false},         {"set popup.open true", true},
        {"set popup.open 1", false}, {"set popup.text \"Hi\"", true},   {"set popup.text 3", false},
        {"set volume 0.25", true},   {"set volume 1e39", false},        {"set pos.2 17", true},
        {"set pos [1,2,3]", false},  {"set names [\"a\",\"b\"]", true}, {"set names.1 7", false},
        {"set focus 3", false},      {"set hiddenCount 4", false},
    };
    for (const auto& c : cases) EXPECT_EQ(run(c.line)["ok"], c.ok) << c.line;
    EXPECT_EQ(Board::status, 101);
    EXPECT_TRUE(Board::popupOpen);
    EXPECT_EQ(Board::popupText, "Hi");
    EXPECT_FLOAT_EQ(Board::volume, 0.25f);
    EXPECT_EQ(Board::pos[2], 17);
    EXPECT_EQ(Board::names[1], "b");
    EXPECT_EQ(Board::focus, 99);  // read-only
    EXPECT_EQ(Board::hiddenCount, 3);
    EXPECT_NE(run("set focus 3")["error"].get<std::string>().find("read-only"), std::string::npos);
}

TEST_F(FieldBindingTest, InstanceFieldsReadEmptyAndIgnoreWritesWithoutTheirOwner) {
    // With no owner each field reads as the empty value of its kind: news is "" and not the
    // "hello" a Game starts with.
    json s = run("state")["state"];
    EXPECT_EQ(s["throws"], 0);
    EXPECT_EQ(s["over"], false);
    EXPECT_EQ(s["news"]["text"], "");
    EXPECT_EQ(s["home"], json::array({0, 0}));
    EXPECT_TRUE(run("set throws 5")["ok"]);  // accepted, as today's instance fields are
    // The write was answered with ok but had no object to land in.
    EXPECT_EQ(game.throws, 0);

    // Nothing is registered again: the owner function is asked anew, so the same fields now reach
    // this object.
    current = &game;
    s = run("state")["state"];
    EXPECT_EQ(s["news"]["text"], "hello");
    EXPECT_TRUE(run("set throws 5")["ok"]);
    EXPECT_TRUE(run("set home.1 4")["ok"]);
    EXPECT_TRUE(run("set turn 2")["ok"]);
    EXPECT_EQ(game.throws, 5);
    EXPECT_EQ(game.home[1], 4);
    // The write went through the reference member into the static storage behind it.
    EXPECT_EQ(Game::storedTurn, 2);
    // Put back by hand because the value is static and would carry over to later tests.
    Game::storedTurn = 0;
}

TEST(FieldBinding, RefusesFieldsTheDriverCannotShow) {
    struct Look {
        Color tint;
        float size = 1;
    };
    // There is no fixture here, so the test empties the shared registry itself, before and after.
    StateFields::clear();
    const FieldTable<Look> tinted = FieldTable<Look>().param("tint", &Look::tint).show();
    // A Color is not a kind the driver can show, so registration throws even though an owner
    // function is given.
    EXPECT_THROW(showFields<Look>(tinted, [] { return nullptr; }), std::invalid_argument);
    const FieldTable<Look> sized = FieldTable<Look>().param("size", &Look::size).show();
    // The float would be showable, but the bare entries come without a function to find the Look
    // they belong to.
    EXPECT_THROW(showFields(sized.entries()), std::invalid_argument);  // an instance field needs its owner
    StateFields::clear();
}

}  // namespace

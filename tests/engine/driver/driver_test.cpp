// Driver commands against registered state fields, in process.
#include "engine/driver/driver.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/messaging.h"
#include "engine/core/scene.h"
#include "engine/driver/state_fields.h"

using namespace eng;
using nlohmann::json;

namespace {
struct Target : Component {
    Value last;
    void awake() override {
        bind("take", [this](const Value& v) { last = v; });
    }
};
}  // namespace

class DriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setEchoToStderr(false);
        Application::get().resetRun();
        Application::get().setBackend(&backend);
        StateFields::clear();
        StateFields::bindIntArray("brikkePos", pos, 16);
        StateFields::bindInt("gameStatus", &status);
        StateFields::bindBool("popup.open", &popupOpen);
        StateFields::bindString("popup.text", &popupText);
        StateFields::addInt("readOnly", [] { return 5; });
    }
    void TearDown() override {
        StateFields::clear();
        Application::get().resetRun();
        Application::get().setBackend(nullptr);
    }
    json run(const std::string& line) { return json::parse(Driver::get().handle(line)); }

    HeadlessBackend backend;
    int pos[16] = {};
    int status = 1;
    bool popupOpen = false;
    std::string popupText;
};

TEST_F(DriverTest, StateNestsDottedFieldsAndSetWritesThem) {
    EXPECT_TRUE(run("set brikkePos.3 17")["ok"]);
    EXPECT_TRUE(run("set gameStatus 101")["ok"]);
    EXPECT_TRUE(run("set popup.text \"Hello there\"")["ok"]);
    EXPECT_EQ(pos[3], 17);
    EXPECT_EQ(status, 101);
    EXPECT_EQ(popupText, "Hello there");
    json s = run("state")["state"];
    EXPECT_EQ(s["brikkePos"][3], 17);
    EXPECT_EQ(s["popup"]["text"], "Hello there");
    EXPECT_EQ(s["popup"]["open"], false);
    EXPECT_EQ(s["readOnly"], 5);
}

TEST_F(DriverTest, SetRefusesWrongTypesIndicesAndReadOnlyFields) {
    const char* bad[] = {"set brikkePos.16 1", "set brikkePos.-1 1", "set brikkePos.2 \"x\"",
                         "set brikkePos [1,2]", "set gameStatus true", "set popup.open 1",
                         "set readOnly 6", "set brikkePos.2 1.5",
                         "set gameStatus 1.5", "set gameStatus 3000000000", "set brikkePos.2 -3000000000"};
    for (const char* c : bad) EXPECT_FALSE(run(c)["ok"]) << c;
    for (int p : pos) EXPECT_EQ(p, 0);
    EXPECT_EQ(status, 1);
    json all = json::array();
    for (int i = 0; i < 16; ++i) all.push_back(i);
    EXPECT_TRUE(run("set brikkePos " + all.dump())["ok"]);
    EXPECT_EQ(pos[15], 15);
}

TEST_F(DriverTest, UntilWatchesAFieldThatFramesChange) {
    struct Stepper : Component {
        int* target;
        explicit Stepper(int* t) : target(t) {}
        void update() override { ++*target; }
    };
    Scene::current().create("S")->addComponent<Stepper>(&status);
    json r = run("until gameStatus == 11 5");
    EXPECT_EQ(r["met"], true);
    EXPECT_EQ(status, 11);
    EXPECT_EQ(r["frame"], 10);
}

TEST_F(DriverTest, CallPassesEachArgumentKind) {
    auto* t = Scene::current().create("Obj")->addComponent<Target>();
    struct Case { const char* arg; Value want; };
    const Case cases[] = {{"true", Value(true)}, {"12", Value(12)}, {"2.5", Value(2.5f)},
                          {"\"some text\"", Value("some text")},
                          {R"({"Go":"_init","Func":"reply"})", Value(MessageTable{"_init", "reply"})}};
    for (const auto& c : cases) {
        json r = run(std::string("call Obj take ") + c.arg);
        EXPECT_EQ(r["received"], true) << c.arg;
        EXPECT_EQ(t->last, c.want) << c.arg;
    }
    EXPECT_EQ(run("call Obj missingMethod")["received"], false);
    EXPECT_FALSE(run("call Obj take [1,2]")["ok"]);
}

TEST_F(DriverTest, LogIsDrainedByState) {
    Log::clear();
    Log::warning("first");
    json s = run("state")["state"];
    ASSERT_EQ(s["log"].size(), 1u);
    EXPECT_EQ(s["log"][0][0], "warning");
    EXPECT_EQ(s["log"][0][1], "first");
    EXPECT_TRUE(run("state")["state"]["log"].empty());
}

TEST_F(DriverTest, RepliesStayOneJsonLineWhateverBytesTheTextsHold) {
    // Typed text or a peer's chat need not be valid UTF-8; the reply must
    // still be one line of JSON rather than the program aborting.
    Log::clear();
    Log::info("chat: \xff\xfe");
    popupText = "caf\xc3";
    json s = run("state")["state"];
    EXPECT_EQ(s["popup"]["text"], "caf\xef\xbf\xbd");
    EXPECT_EQ(s["log"][0][1], "chat: \xef\xbf\xbd\xef\xbf\xbd");
    std::string reply = Driver::get().handle("\xff\xfe");
    EXPECT_EQ(reply.find('\n'), std::string::npos);
    EXPECT_EQ(json::parse(reply)["ok"], false);
}

// `until` reads the one field it waits for after each frame, not the whole
// state: another field's getter is not called.
TEST_F(DriverTest, UntilReadsOnlyItsField) {
    int otherReads = 0, ownReads = 0;
    StateFields::addInt("costly", [&] { return ++otherReads; });
    StateFields::addIntArray("counts", 3, [&](int i) { return i == 2 ? ++ownReads : 0; });
    json r = run("until counts.2 == 5 5");
    EXPECT_EQ(r["met"], true);
    EXPECT_EQ(ownReads, 5);
    EXPECT_EQ(otherReads, 0);
    // Paths the state builds itself, and unknown ones, still answer as in `state`.
    EXPECT_EQ(run("until frame == 4 5")["met"], true);
    EXPECT_EQ(run("until popup.open == false 0")["met"], true);
    EXPECT_EQ(run("until nothing.here == 1 0")["met"], false);
    EXPECT_EQ(run("until nothing.here != 1 0")["met"], true);
}

// `wait` and time-outs count real time, also when frames are slower than
// the game clock's quarter-second clamp.
TEST_F(DriverTest, WaitAndTimeOutsFollowRealTimeWithSlowFrames) {
    backend.setFrameSeconds(0.5);
    long start = run("frames 0")["frame"];
    json w = run("wait 2");
    EXPECT_EQ(w["frame"].get<long>() - start, 4);
    json u = run("until gameStatus == 99 3");
    EXPECT_EQ(u["met"], false);
    EXPECT_EQ(u["frame"].get<long>() - start, 10);
    backend.setFrameSeconds(1.0 / 60.0);
}

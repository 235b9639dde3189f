// Driver commands against registered state fields, in process.
#include "engine/driver/driver.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/messaging.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/driver/state_fields.h"
#include "tests/support/headless_engine.h"

using namespace eng;
using nlohmann::json;

namespace {
// Sends command lines to the driver and checks both the JSON reply and what changed behind it:
// bound variables, components in the scene, or the frame count. The fixture binds its own members
// as state fields, so `set` writes straight into them and `state` reads them back. Commands that
// run frames use a headless backend with a fixed frame length, which makes seconds convert exactly
// to frames. The field registry, the log and the driver's hooks outlive a test, so tests clear
// what they rely on or change. Target keeps the last value that `call` delivered.
struct Target : Component {
    Value last;
    void awake() override {
        bind("take", [this](const Value& v) { last = v; });
    }
};
}  // namespace

class DriverTest : public ludotest::HeadlessEngineTest {
protected:
    // At 60 frames a second a limit of 5 seconds is 300 frames, and 0.05 seconds is 3.
    DriverTest() : HeadlessEngineTest({1080, 1920}, 1.0 / 60.0) {}
    void SetUp() override {
        HeadlessEngineTest::SetUp();
        StateFields::clear();
        // The bindings point into this fixture, so `set` changes these members directly. Valid
        // indexes here are 0 to 15.
        StateFields::bindIntArray("brikkePos", pos, 16);
        StateFields::bindInt("gameStatus", &status);
        StateFields::bindBool("popup.open", &popupOpen);
        StateFields::bindString("popup.text", &popupText);
        // Given only a getter, so `set readOnly` has nothing to write through and is refused.
        StateFields::addInt("readOnly", [] { return 5; });
    }
    void TearDown() override {
        // Drops the bindings while the members they point to still exist.
        StateFields::clear();
        HeadlessEngineTest::TearDown();
    }
    // json::parse throws on malformed text, so each use also checks that the reply is valid JSON.
    json run(const std::string& line) { return json::parse(Driver::get().handle(line)); }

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
    // The two popup names share a prefix and come back as one nested object, while the number in
    // brikkePos.3 picks an array element.
    json s = run("state")["state"];
    EXPECT_EQ(s["brikkePos"][3], 17);
    EXPECT_EQ(s["popup"]["text"], "Hello there");
    EXPECT_EQ(s["popup"]["open"], false);
    EXPECT_EQ(s["readOnly"], 5);
}

TEST_F(DriverTest, SetRefusesWrongTypesIndicesAndReadOnlyFields) {
    // Covers an index just past each end, values of the wrong kind, a list of the wrong length,
    // fractions, and 3000000000, which is above the int limit of 2147483647. A fraction is
    // refused, not rounded.
    const char* bad[] = {"set brikkePos.16 1",
                         "set brikkePos.-1 1",
                         "set brikkePos.2 \"x\"",
                         "set brikkePos [1,2]",
                         "set gameStatus true",
                         "set popup.open 1",
                         "set readOnly 6",
                         "set brikkePos.2 1.5",
                         "set gameStatus 1.5",
                         "set gameStatus 3000000000",
                         "set brikkePos.2 -3000000000"};
    for (const char* c : bad) EXPECT_FALSE(run(c)["ok"]) << c;
    // Still all zero, so no refused line wrote part of its value before failing.
    for (int p : pos) EXPECT_EQ(p, 0);
    EXPECT_EQ(status, 1);
    json all = json::array();
    for (int i = 0; i < 16; ++i) all.push_back(i);
    // A whole array can be set at once when the length matches: 16 values pass where [1,2] was
    // refused.
    EXPECT_TRUE(run("set brikkePos " + all.dump())["ok"]);
    EXPECT_EQ(pos[15], 15);
}

TEST_F(DriverTest, UntilWatchesAFieldThatFramesChange) {
    struct Stepper : Component {
        int* target;
        explicit Stepper(int* t) : target(t) {}
        void update() override { ++*target; }
    };
    // status starts at 1 and gains 1 a frame, so it reaches 11 after exactly 10 frames, well
    // inside the 5 second limit.
    Scene::current().create("S")->addComponent<Stepper>(&status);
    json r = run("until gameStatus == 11 5");
    EXPECT_EQ(r["met"], true);
    EXPECT_EQ(status, 11);
    EXPECT_EQ(r["frame"], 10);
}

TEST_F(DriverTest, CallPassesEachArgumentKind) {
    auto* t = Scene::current().create("Obj")->addComponent<Target>();
    struct Case {
        const char* arg;
        Value want;
    };
    // Each argument is read as JSON and turned into the matching Value; an object with Go and Func
    // becomes a MessageTable.
    const Case cases[] = {{"true", Value(true)},
                          {"12", Value(12)},
                          {"2.5", Value(2.5f)},
                          {"\"some text\"", Value("some text")},
                          {R"({"Go":"_init","Func":"reply"})", Value(MessageTable{"_init", "reply"})}};
    for (const auto& c : cases) {
        json r = run(std::string("call Obj take ") + c.arg);
        EXPECT_EQ(r["received"], true) << c.arg;
        EXPECT_EQ(t->last, c.want) << c.arg;
    }
    // A method nobody bound is reported through `received`, whereas an argument that cannot become
    // a Value, such as a list, makes the command itself fail.
    EXPECT_EQ(run("call Obj missingMethod")["received"], false);
    EXPECT_FALSE(run("call Obj take [1,2]")["ok"]);
}

TEST_F(DriverTest, LogIsDrainedByState) {
    // Messages logged earlier would otherwise be counted in the size check below.
    Log::clear();
    Log::warning("first");
    json s = run("state")["state"];
    ASSERT_EQ(s["log"].size(), 1u);
    EXPECT_EQ(s["log"][0][0], "warning");
    EXPECT_EQ(s["log"][0][1], "first");
    // The first `state` took the entry out, so the second finds none.
    EXPECT_TRUE(run("state")["state"]["log"].empty());
}

TEST_F(DriverTest, RepliesStayOneJsonLineWhateverBytesTheTextsHold) {
    // Typed text or a peer's chat need not be valid UTF-8; the reply must
    // still be one line of JSON rather than the program aborting.
    Log::clear();
    Log::info("chat: \xff\xfe");
    popupText = "caf\xc3";
    json s = run("state")["state"];
    // The lone lead byte becomes one U+FFFD, which is EF BF BD in UTF-8; the two bad bytes in the
    // log line become one each.
    EXPECT_EQ(s["popup"]["text"], "caf\xef\xbf\xbd");
    EXPECT_EQ(s["log"][0][1], "chat: \xef\xbf\xbd\xef\xbf\xbd");
    // Here the command line itself is not valid UTF-8; the refusal must still parse.
    std::string reply = Driver::get().handle("\xff\xfe");
    EXPECT_EQ(reply.find('\n'), std::string::npos);
    EXPECT_EQ(json::parse(reply)["ok"], false);
}

// Indexes and whole-number arguments are whole numbers in range, written
// plainly, or the command is refused: nothing wraps round to another
// element, chip, button or board.
TEST_F(DriverTest, OddNumbersAreRefusedNotWrapped) {
    StateFields::bindInt("GCPlayerStatus.x", &status);  // a plain field beside the array
    int statusArray[4] = {};
    // The binding points at a local array, so no command may touch this field once the test body
    // has returned.
    StateFields::bindIntArray("GCPlayerStatus", statusArray, 4);
    float level = 0.5f;
    StateFields::bindFloat("musicSlider", &level);
    // In 32 bits 4294967296 would wrap to 0 and 4294967297 to 1, both real elements. 1e39 is
    // beyond the float range and 1e400 beyond double.
    const char* bad[] = {
        "set brikkePos.4294967296 7", "set brikkePos.4294967297 7", "set GCPlayerStatus.-4294967296 2",
        "set brikkePos.1e300 9",      "set brikkePos.1.0 9",        "set brikkePos.+2 9",
        "set brikkePos.02x 9",        "set brikkePos. 9",           "set brikkePos.99999999999999999999999 9",
        "set musicSlider 1e39",       "set musicSlider -1e39",      "set musicSlider 1e400"};
    for (const char* c : bad) {
        json r = run(c);
        EXPECT_FALSE(r["ok"]) << c;
        EXPECT_TRUE(r.contains("error")) << c;
    }
    for (int p : pos) EXPECT_EQ(p, 0);
    for (int p : statusArray) EXPECT_EQ(p, 0);
    EXPECT_FLOAT_EQ(level, 0.5f);
    // The plain forms still work.
    EXPECT_TRUE(run("set brikkePos.2 9")["ok"]);
    EXPECT_EQ(pos[2], 9);
    // Just under the largest float, about 3.4028e38, so it is still accepted.
    EXPECT_TRUE(run("set musicSlider 3.4e38")["ok"]);

    // Reading by index follows the same rule.
    EXPECT_EQ(run("until brikkePos.4294967298 == 9 0")["met"], false);
    EXPECT_EQ(run("until brikkePos.2.0 == 9 0")["met"], false);
    EXPECT_EQ(run("until brikkePos.2 == 9 0")["met"], true);

    auto* t = Scene::current().create("Obj")->addComponent<Target>();
    // Wrapped to 32 bits these would arrive as 1, 2147483647 and -1; 1e39 does not fit a float.
    for (const char* c : {"call Obj take 4294967297", "call Obj take -2147483649", "call Obj take 18446744073709551615",
                          "call Obj take 1e39"}) {
        EXPECT_FALSE(run(c)["ok"]) << c;
        // Still the value Target started with, so nothing was delivered.
        EXPECT_TRUE(t->last.isNone()) << c;
    }
    EXPECT_TRUE(run("call Obj take 2147483647")["ok"]);
    EXPECT_EQ(t->last, Value(2147483647));

    // A count must be plain digits: 1e3 is refused although it equals 1000. 2147483648 is one more
    // than an int holds.
    for (const char* c : {"frames 1.0", "frames +2", "frames 1e3", "frames 4294967296", "press #2147483648 PLAY",
                          "press #4294967297 PLAY", "press #+1 PLAY", "press #1.0 PLAY"})
        EXPECT_FALSE(run(c)["ok"]) << c;
}

// A command that runs frames answers within a bounded run; beyond the bound
// it is refused at once with a clear error.
TEST_F(DriverTest, RunsAreBounded) {
    // The bound is 3600 seconds, which at 60 frames a second is 216000 frames, so 3601 and 216001
    // are just over it.
    for (const char* c : {"until gameStatus == 999 1e9", "until gameStatus == 999 3601", "frames 10000000",
                          "frames 216001", "wait 3601", "wait 1e9"}) {
        json r = run(c);
        EXPECT_FALSE(r["ok"]) << c;
        EXPECT_NE(r.value("error", "").find("at most"), std::string::npos) << c << ": " << r.dump();
    }
    // Must come before the accepted commands below, which do advance the count.
    EXPECT_EQ(Time::frameCount, 0) << "a refused command ran frames";
    EXPECT_TRUE(run("frames 3")["ok"]);
    // A short limit that runs out is a normal answer with `met` false, not a refusal.
    EXPECT_EQ(run("until gameStatus == 999 0.05")["met"], false);
}

// The preferences reply lists every key once, in order (and takes time in
// proportion to their number: 20,000 keys in milliseconds).
TEST_F(DriverTest, PrefsReplyListsManyKeysInOrder) {
    const int n = 20000;
    Driver::get().hooks.prefs = [n] {
        std::vector<DriverPref> out;
        for (int i = 0; i < n; ++i) {
            DriverPref p;
            char key[16];
            // Zero padding makes alphabetical order the same as numeric order, so k000000 comes
            // first and k019999 last.
            std::snprintf(key, sizeof key, "k%06d", i);
            p.key = key;
            p.type = "int";
            p.i = i;
            out.push_back(p);
        }
        return out;
    };
    json r = run("prefs");
    // Removed before the ASSERT lines, which leave the test at once on failure; the hook would
    // otherwise stay on the shared driver.
    Driver::get().hooks.prefs = nullptr;
    ASSERT_TRUE(r["ok"]);
    ASSERT_EQ(r["prefs"].size(), static_cast<size_t>(n));
    EXPECT_EQ(r["prefs"]["k019999"]["value"], n - 1);
    EXPECT_EQ(r["prefs"].begin().key(), "k000000");
}

// `until` reads the one field it waits for after each frame, not the whole
// state: another field's getter is not called.
TEST_F(DriverTest, UntilReadsOnlyItsField) {
    int otherReads = 0, ownReads = 0;
    StateFields::addInt("costly", [&] { return ++otherReads; });
    // Element 2 returns how often it has been read, so it equals 5 on the fifth read. Any extra
    // read would show up in ownReads.
    StateFields::addIntArray("counts", 3, [&](int i) { return i == 2 ? ++ownReads : 0; });
    json r = run("until counts.2 == 5 5");
    EXPECT_EQ(r["met"], true);
    EXPECT_EQ(ownReads, 5);
    EXPECT_EQ(otherReads, 0);
    // Paths the state builds itself, and unknown ones, still answer as in `state`.
    EXPECT_EQ(run("until frame == 4 5")["met"], true);
    EXPECT_EQ(run("until popup.open == false 0")["met"], true);
    // An unknown path equals nothing, so == is never met while != is met at once, even with a
    // limit of 0.
    EXPECT_EQ(run("until nothing.here == 1 0")["met"], false);
    EXPECT_EQ(run("until nothing.here != 1 0")["met"], true);
}

// `wait` and time-outs count real time, also when frames are slower than
// the game clock's quarter-second clamp.
TEST_F(DriverTest, WaitAndTimeOutsFollowRealTimeWithSlowFrames) {
    backend.setFrameSeconds(0.5);
    // Runs no frames and only reports the current number.
    long start = run("frames 0")["frame"];
    json w = run("wait 2");
    // Two seconds at 0.5 a frame is 4 frames; counting the clamped 0.25 would give 8. The `until`
    // below adds 3 / 0.5 = 6 more, 10 in all.
    EXPECT_EQ(w["frame"].get<long>() - start, 4);
    json u = run("until gameStatus == 99 3");
    EXPECT_EQ(u["met"], false);
    EXPECT_EQ(u["frame"].get<long>() - start, 10);
    backend.setFrameSeconds(1.0 / 60.0);
}

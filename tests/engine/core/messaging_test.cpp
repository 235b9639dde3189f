/*
 * Sends named messages to objects in a headless scene and checks what arrives. Receiver binds two
 * method names when it awakes and records each call with its argument, so the tests read one list
 * whether the call came by object name, by held reference, after a delay or through invoke. The
 * size and order of that list show how often and when delivery happened.
 */
#include "engine/core/messaging.h"

#include "engine/core/time.h"
#include "tests/support/headless_engine.h"

using namespace eng;

namespace {
struct Receiver : Component {
    std::vector<std::pair<std::string, Value>> got;
    void awake() override {
        // Each handler captures `this`, so it may run only while the component lives. m points at
        // a string literal, so the copied pointer outlasts the loop.
        for (const char* m : {"take", "noArg"}) bind(m, [this, m](const Value& v) { got.emplace_back(m, v); });
    }
};
}  // namespace

using Messaging_ = ludotest::HeadlessEngineTest;

TEST_F(Messaging_, DeliversEveryArgumentKindUnchanged) {
    GameObject* target = scene().create("Target");
    auto* r = target->addComponent<Receiver>();
    GameObject* other = scene().create("Other");
    const std::vector<Value> args = {
        Value(),
        Value(true),
        Value(false),
        Value(42),
        Value(-7),
        Value(2.5f),
        Value("hello world"),
        Value(other),
        Value(MessageTable{"_init", "answer"}),
    };
    for (const auto& a : args) EXPECT_TRUE(Messaging::send("Target", "take", a)) << a.describe();
    ASSERT_EQ(r->got.size(), args.size());
    for (size_t i = 0; i < args.size(); ++i) EXPECT_EQ(r->got[i].second, args[i]) << i;
    // Indexes 7 and 8 are places in args, so a new kind of value belongs at the end of that list.
    EXPECT_EQ(r->got[7].second.asObject(), other);
    EXPECT_EQ(r->got[8].second.asTable().func, "answer");
}

TEST_F(Messaging_, ReachesEveryComponentThatHasTheMethod) {
    GameObject* target = scene().create("Target");
    auto* a = target->addComponent<Receiver>();
    auto* b = target->addComponent<Receiver>();
    EXPECT_TRUE(Messaging::send("Target", "noArg"));
    EXPECT_EQ(a->got.size(), 1u);
    EXPECT_EQ(b->got.size(), 1u);
}

TEST_F(Messaging_, MissingReceiverLogsAndDoesNothing) {
    scene().create("Empty");
    EXPECT_FALSE(Messaging::send("Empty", "nothingHere"));
    EXPECT_TRUE(logged("nothingHere"));
    // Emptied so that the next logged check can be met only by what the second send writes.
    Log::clear();
    EXPECT_FALSE(Messaging::send("NoSuchObject", "call", 3));
    EXPECT_TRUE(logged("NoSuchObject"));
}

TEST_F(Messaging_, InactiveObjectIsNotFoundByName) {
    GameObject* target = scene().create("Target");
    auto* r = target->addComponent<Receiver>();
    target->setActive(false);
    EXPECT_FALSE(Messaging::send("Target", "noArg"));
    EXPECT_TRUE(r->got.empty());
    EXPECT_TRUE(Messaging::sendTo(target, "noArg"));  // a held reference still reaches it
}

TEST_F(Messaging_, DelayedCallsRunInGameTimeAndStopWhilePaused) {
    GameObject* target = scene().create("Target");
    auto* r = target->addComponent<Receiver>();
    // Frames last 0.02 s, so 0.1 s falls due around frame 5 and 0.3 s around frame 15. Six frames
    // run before the pause, and the ten after it carry game time to 0.32 s.
    Messaging::sendDelayed("Target", "take", 0.1f, 5);
    r->invoke("noArg", 0.3f);
    frames(4);  // 0.08 s
    EXPECT_TRUE(r->got.empty());
    frames(2);  // 0.12 s
    ASSERT_EQ(r->got.size(), 1u);
    EXPECT_EQ(r->got[0].second.asInt(), 5);
    Time::timeScale = 0;
    frames(50);
    EXPECT_EQ(r->got.size(), 1u);
    Time::timeScale = 1;
    frames(10);
    EXPECT_EQ(r->got.size(), 2u);
}

TEST_F(Messaging_, InvokeOnDestroyedComponentIsDropped) {
    GameObject* target = scene().create("Target");
    auto* r = target->addComponent<Receiver>();
    r->invoke("noArg", 0.05f);
    // This only marks the object. It goes at the end of the first frame, at 0.02 s, before the
    // invoke falls due at 0.05 s.
    scene().destroy(target);
    frames(10);  // must not touch freed memory (ASan run)
    EXPECT_EQ(scene().findAny("Target"), nullptr);
}

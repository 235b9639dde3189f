/*
 * Drives a headless scene frame by frame and checks the life of its objects: creation, loading
 * from JSON, switching on and off, reparenting, update and GUI order, and destruction. Small probe
 * components write their callbacks into lists or counters that the tests compare after stepping
 * frames. Destruction is completed at the end of a frame, so tests that destroy something must
 * step one before they look for its effects. Components named in scene data must be registered
 * with ComponentFactory before loadText.
 */
#include "engine/core/scene.h"

#include "engine/core/input.h"
#include "engine/core/time.h"
#include "tests/support/headless_engine.h"

using namespace eng;

namespace {
struct Counter : Component {
    // Static because a Counter built from scene data awakes inside loadText, before a test could
    // hand it a list. It must point at a live vector before the first Counter awakes.
    static std::vector<std::string>* events;
    std::string tag;
    int updates = 0, fixed = 0, guiPasses = 0;
    bool selfRemoving = false;
    // Supplies the tag for components loaded from data. One added in code keeps an empty tag until
    // the test sets it.
    void configure(const Params& p) override { tag = p.getString("tag", "none"); }
    void awake() override { events->push_back("awake " + tag); }
    void start() override { events->push_back("start " + tag); }
    void update() override { ++updates; }
    void fixedUpdate() override { ++fixed; }
    void onGUI() override { ++guiPasses; }
    void onDestroy() override { events->push_back("destroy " + tag); }
};
std::vector<std::string>* Counter::events = nullptr;
}  // namespace

class Scene_ : public ludotest::HeadlessEngineTest {
protected:
    void SetUp() override {
        HeadlessEngineTest::SetUp();
        Counter::events = &events;
        // The name by which the JSON in the loading test asks for this type.
        ComponentFactory::add<Counter>("Counter");
    }
    std::vector<std::string> events;
};

TEST_F(Scene_, LifecycleOrderAndFixedSteps) {
    auto* c = scene().create("A")->addComponent<Counter>();
    // The trailing space is the empty tag. awake runs inside addComponent, while start waits for
    // the first frame.
    EXPECT_EQ(events, (std::vector<std::string>{"awake "}));
    frames(1);
    EXPECT_EQ(events.back(), "start ");
    frames(9);  // 10 frames of 0.02 s = 10 fixed steps of 0.02
    EXPECT_EQ(c->updates, 10);
    EXPECT_EQ(c->fixed, 10);
    EXPECT_EQ(c->guiPasses, 20);  // layout + repaint, no input
    Input::feedPointerDown({1, 1});
    frames(1);
    EXPECT_EQ(c->guiPasses, 23);  // plus one pass for the event
    Time::timeScale = 0;
    frames(5);
    // The input frame made the eleventh fixed step and the five paused frames add none. Updates
    // still run in them: 11 + 5 = 16.
    EXPECT_EQ(c->fixed, 11);
    EXPECT_EQ(c->updates, 16);
}

TEST_F(Scene_, InactiveObjectsAndDisabledComponentsDoNotRun) {
    GameObject* parent = scene().create("P");
    GameObject* child = scene().create("C", parent);
    auto* c = child->addComponent<Counter>();
    parent->setActive(false);
    frames(3);
    EXPECT_EQ(c->updates, 0);
    // find passes over objects that are inactive, here through the parent, while findAny still
    // returns them.
    EXPECT_EQ(scene().find("C"), nullptr);
    EXPECT_EQ(scene().findAny("C"), child);
    parent->setActive(true);
    c->setEnabled(false);
    frames(3);
    EXPECT_EQ(c->updates, 0);
}

TEST_F(Scene_, LoadsDataWithParentsValuesAndKeepsSurvivors) {
    scene().create("Keeper")->dontDestroyOnLoad = true;
    scene().create("Gone");
    const char* data = R"({"objects":[
        {"name":"Board","position":[1,2,3],"rotation":[0,90,0],
         "components":[{"type":"Counter","values":{"tag":"board"}}]},
        {"name":"Chip","parent":"Board","position":[1,0,0],"active":false},
        {"name":"Odd","components":[{"type":"NoSuchType"}]}]})";
    ASSERT_TRUE(scene().loadText(data));
    EXPECT_NE(scene().find("Keeper"), nullptr);
    EXPECT_EQ(scene().findAny("Gone"), nullptr);
    GameObject* chip = scene().findAny("Chip");
    ASSERT_NE(chip, nullptr);
    EXPECT_FALSE(chip->activeSelf());
    Vec3 w = chip->transform().position();  // (1,0,0) turned 90 about Y, moved by (1,2,3)
    // The turn takes (1,0,0) to (0,0,-1), and adding (1,2,3) gives (1,2,2).
    EXPECT_NEAR(w.x, 1, 1e-4);
    EXPECT_NEAR(w.y, 2, 1e-4);
    EXPECT_NEAR(w.z, 2, 1e-4);
    // The tag is already in the text, so configure ran before awake.
    EXPECT_EQ(events, (std::vector<std::string>{"awake board"}));
    // An unknown component type is logged and skipped; the load as a whole still succeeds.
    EXPECT_TRUE(logged("NoSuchType"));
    EXPECT_FALSE(scene().loadText("{not json"));
}

TEST_F(Scene_, DestroyIsDeferredToTheEndOfTheFrame) {
    GameObject* p = scene().create("P");
    scene().create("Child", p)->addComponent<Counter>()->tag = "child";
    scene().destroy(p);
    // A marked object is hidden from find at once, although onDestroy, for its child as well, runs
    // only when the frame ends.
    EXPECT_EQ(scene().find("P"), nullptr);
    frames(1);
    EXPECT_EQ(events.back(), "destroy child");
    EXPECT_TRUE(scene().objects().empty());
}

TEST_F(Scene_, WorldPositionRoundTripsThroughParents) {
    GameObject* a = scene().create("A");
    a->transform().setLocalPosition({0, 0, 6.199f});
    a->transform().setLocalScale({2, 2, 2});
    GameObject* b = scene().create("B", a);
    b->transform().setPosition({2.305f, 0.1f, -1.92f});
    Vec3 back = b->transform().position();
    EXPECT_NEAR(back.x, 2.305f, 1e-4);
    EXPECT_NEAR(back.z, -1.92f, 1e-4);
    // World z is 6.199 + 2 * local z, so local z is (-1.92 - 6.199) / 2 = -4.0595.
    EXPECT_NEAR(b->transform().localPosition().z, (-1.92f - 6.199f) / 2, 1e-4);
}

TEST_F(Scene_, FreshRunResetsClocksAndRegisteredState) {
    // Static storage lets the hook work without a capture, and the variable remains valid to write
    // to after this test returns.
    static int classWide = 0;
    Application::get().addResetHook("test.classWide", [] { classWide = 0; });
    classWide = 7;
    scene().create("X");
    frames(5);
    Application::get().resetRun();
    EXPECT_EQ(classWide, 0);
    EXPECT_EQ(Time::frameCount, 0);
    EXPECT_EQ(Time::time, 0);
    EXPECT_TRUE(scene().objects().empty());
}

namespace {
struct Activity : Component {
    // Null until the test sets it, so switching done while the scene is being built is not
    // recorded.
    std::vector<std::string>* log = nullptr;
    std::string tag;
    bool addOnEnable = false;
    void onEnable() override {
        if (log) log->push_back("enable " + tag);
        if (addOnEnable) {
            // Cleared before the component is added, so that one Counter is attached however often
            // this object is enabled.
            addOnEnable = false;
            gameObject()->addComponent<Counter>();
        }
    }
    void onDisable() override {
        if (log) log->push_back("disable " + tag);
    }
};
}  // namespace

TEST_F(Scene_, SwitchingAParentReachesTheComponentsOfItsChildren) {
    GameObject* parent = scene().create("P");
    GameObject* child = scene().create("C", parent);
    GameObject* hidden = scene().create("H", parent);
    auto* a = child->addComponent<Activity>();
    a->tag = "child";
    auto* h = hidden->addComponent<Activity>();
    h->tag = "hidden";
    hidden->setActive(false);
    a->log = h->log = &events;
    a->addOnEnable = true;  // attaching during the walk must be safe

    parent->setActive(false);
    parent->setActive(true);
    // "hidden" is missing because its own switch is off, so the parent's changes nothing for it.
    // The last entry is the untagged Counter attached from within onEnable, after that callback
    // had logged itself.
    EXPECT_EQ(events, (std::vector<std::string>{"disable child", "enable child", "awake "}));
}

TEST_F(Scene_, OnDestroyRunsForWhatAnotherOnDestroyDestroys) {
    // Destroys one object and creates another while the scene is already carrying out
    // destructions, so the scene's lists change under that work.
    struct Chain : Component {
        GameObject* other = nullptr;
        void onDestroy() override {
            Scene::current().destroy(other);
            Scene::current().create("MadeWhileFlushing");
        }
    };
    GameObject* first = scene().create("First");
    first->addComponent<Counter>()->tag = "first";
    GameObject* second = scene().create("Second");
    second->addComponent<Chain>()->other = first;
    scene().destroy(second);
    // A single frame has to finish both: the object destroyed from within onDestroy gets its own
    // callback in the same frame, and the newly made one survives it.
    frames(1);
    EXPECT_EQ(events.back(), "destroy first");
    EXPECT_EQ(scene().findAny("First"), nullptr);
    EXPECT_NE(scene().findAny("MadeWhileFlushing"), nullptr);
}

TEST_F(Scene_, AComponentDestroyedByAnEarlierStartNeverStarts) {
    struct Killer : Component {
        Component* victim = nullptr;
        void start() override { victim->destroySelf(); }
    };
    GameObject* o = scene().create("O");
    // Killer has to be added before its victim: start runs in creation order, so its start comes
    // first and removes the Counter before that one's turn.
    auto* k = o->addComponent<Killer>();
    k->victim = o->addComponent<Counter>();
    frames(1);
    // rfind with position 0 returns 0 only when the text begins with "start". The Counter's "awake
    // " entry therefore passes.
    for (const auto& e : events) EXPECT_NE(e.rfind("start", 0), 0u) << e;
}

// The frame walks a cached list of live components: every change between
// frames (and within one) must show in the next walk, and the GUI order
// follows guiDepth changes at once, creation order among equals.
TEST_F(Scene_, CachedComponentListsFollowEveryChange) {
    struct Gui : Component {
        // Must be set before the first frame, because onGUI writes through it; add does so right
        // after creating the component.
        std::vector<std::string>* order;
        std::string name;
        void onGUI() override {
            // onGUI runs for the layout pass as well, so without this test each name would appear
            // twice per frame.
            if (GuiEvent::current().pass == GuiPass::Repaint) order->push_back(name);
        }
    };
    std::vector<std::string> order;
    auto add = [&](const std::string& name, GameObject* parent = nullptr) {
        auto* g = scene().create(name, parent)->addComponent<Gui>();
        g->order = &order;
        g->name = name;
        return g;
    };
    Gui* a = add("a");
    Gui* b = add("b");
    Gui* c = add("c");
    // Each call steps one whole frame, so a destruction marked before it is completed during it.
    // The result joins the names in drawing order.
    auto paint = [&] {
        order.clear();
        frames(1);
        std::string s;
        for (auto& n : order) s += n;
        return s;
    };
    EXPECT_EQ(paint(), "abc");
    c->guiDepth = 5;  // drawn first: the highest depth goes first
    EXPECT_EQ(paint(), "cab");
    c->guiDepth = 0;
    EXPECT_EQ(paint(), "abc") << "back in creation order";
    b->setEnabled(false);
    EXPECT_EQ(paint(), "ac");
    b->setEnabled(true);
    a->gameObject()->setActive(false);
    EXPECT_EQ(paint(), "bc");
    a->gameObject()->setActive(true);
    Gui* d = add("d", b->gameObject());
    // d comes last although it is a child of b: creation order counts, not the place in the
    // hierarchy.
    EXPECT_EQ(paint(), "abcd");
    b->gameObject()->setActive(false);
    EXPECT_EQ(paint(), "ac") << "a switched-off parent takes its child along";
    b->gameObject()->setActive(true);
    // Detached from b, d keeps its place in the drawing order.
    d->gameObject()->transform().setParent(nullptr);
    scene().destroy(c->gameObject());
    EXPECT_EQ(paint(), "abd") << "destroyed at the end of the frame it was marked in";
    EXPECT_EQ(paint(), "abd");
}

namespace {
// Writes its tag into the shared list each update.
struct UpdateProbe : Component {
    static std::vector<std::string>* updates;
    std::string tag;
    void configure(const Params& p) override { tag = p.getString("tag", "none"); }
    void update() override { updates->push_back(tag); }
};
std::vector<std::string>* UpdateProbe::updates = nullptr;
}  // namespace

// Types with an update order run in it among themselves, in the places such
// components hold; the rest keep creation order; a repeated type keeps its
// own creation order.
TEST_F(Scene_, UpdateOrderSortsItsTypesWhereverTheDataListsThem) {
    std::vector<std::string> updates;
    UpdateProbe::updates = &updates;
    // One class under three names: the order has to go by the registered name, since the C++ type
    // is the same for all.
    ComponentFactory::add<UpdateProbe>("OrderFirst");
    ComponentFactory::add<UpdateProbe>("OrderSecond");
    ComponentFactory::add<UpdateProbe>("Unordered");
    ComponentFactory::setUpdateOrder({"OrderFirst", "OrderSecond"});
    // Builds the JSON for one object with a single component, using the tag as the object's name
    // too.
    auto probe = [](const char* type, const char* tag) {
        return std::string(R"({"name":")") + tag + R"(","components":[{"type":")" + type + R"(","values":{"tag":")" +
               tag + R"("}}]})";
    };
    std::string data = R"({"objects":[)" + probe("Unordered", "u1") + "," + probe("OrderSecond", "s1") + "," +
                       probe("Unordered", "u2") + "," + probe("OrderFirst", "f1") + "," + probe("OrderSecond", "s2") +
                       "," + probe("OrderFirst", "f2") + "," + probe("Unordered", "u3") + "]}";
    ASSERT_TRUE(scene().loadText(data));
    frames(1);
    // The ordered types hold places 2, 4, 5 and 6 (s1, f1, s2, f2). Sorted, they are f1, f2, s1,
    // s2 and fill those same places, while u1, u2 and u3 stay at 1, 3 and 7.
    EXPECT_EQ(updates, (std::vector<std::string>{"u1", "f1", "u2", "f2", "s1", "s2", "u3"}));
    // Without an order the data's order holds again for what is made next.
    ComponentFactory::setUpdateOrder({});
    // Loading replaces the objects of the first load, so seven entries follow and not fourteen.
    ASSERT_TRUE(scene().loadText(data));
    updates.clear();
    frames(1);
    EXPECT_EQ(updates, (std::vector<std::string>{"u1", "s1", "u2", "f1", "s2", "f2", "u3"}));
}

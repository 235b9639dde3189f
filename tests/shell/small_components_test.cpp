// The small scene components in-process: FPS_GuiText, KeepMe, fontcolor,
// and the star rating screen's geometry.
#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/text_mesh.h"
#include "engine/ui/ui_label.h"
#include "shell/fontcolor.h"
#include "shell/fps_gui_text.h"
#include "shell/star_rating.h"
#include "tests/shell/shell_fixture.h"

namespace ludo::test {
namespace {

// Nothing is checked for null here: the loaded scene must hold an object named Fps with a UILabel
// on it.
std::string fpsText() { return eng::Scene::current().findAny("Fps")->getComponent<eng::ui::UILabel>()->text; }

TEST_F(ShellRun, FpsTextCountsFramesPerSecondOfGameTimeAndStopsWhilePaused) {
    // The scene text names UILabel, so the ui types are registered before it is loaded.
    eng::ui::registerTypes();
    load(R"({"objects":[{"name":"Fps","components":[{"type":"UILabel"},{"type":"FPS_GuiText"}]}]})");
    frames(1);
    EXPECT_EQ(fpsText(), "FPS: 1");  // the first frame with game time above 0
    // Sixty frames have now run, yet the text still shows the count from the first one; it is
    // renewed about once per second of game time, within the next two frames.
    frames(59);
    EXPECT_EQ(fpsText(), "FPS: 1");
    frames(2);
    EXPECT_EQ(fpsText(), "FPS: 60");
    eng::Time::timeScale = 0;
    // At normal speed 200 frames would be more than three seconds and renew the text several
    // times; with timeScale at 0 it must stand still.
    frames(200);
    EXPECT_EQ(fpsText(), "FPS: 60");
    // Running again, the text is renewed (the frames of the pause count in).
    eng::Time::timeScale = 1;
    // This renewal also counts the 200 paused frames, so its number is not 60. The 60 frames after
    // it make a full interval without a pause, and the text is back at 60.
    frames(61);
    EXPECT_NE(fpsText(), "FPS: 60");
    frames(60);
    EXPECT_EQ(fpsText(), "FPS: 60");
}

TEST_F(ShellRun, KeepMeLeavesOneObjectAfterASecondLoad) {
    const std::string scene = R"({"objects":[
      {"name":"Keeper-Scene","components":[{"type":"KeepMe","values":{"renameTo":"Keeper"}}]},
      {"name":"NoName","components":[{"type":"KeepMe"}]},
      {"name":"Same","components":[{"type":"KeepMe","values":{"renameTo":"Same"}}]}]})";
    // The first load has no earlier Keeper, so Keeper-Scene takes the new name and lives on. The
    // second load brings another Keeper-Scene, which has to give way to it.
    load(scene);
    frames(1);
    eng::GameObject* kept = eng::Scene::current().findAny("Keeper");
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(logged("renameTo is not set on NoName"));
    EXPECT_TRUE(logged("renameTo must differ from the name in the scene: Same"));
    load(scene);
    frames(1);
    // Each comparison adds 0 or 1, so these end as the number of objects with each name.
    int keepers = 0, copies = 0, noName = 0, same = 0;
    for (auto* o : eng::Scene::current().objects()) {
        keepers += o->name() == "Keeper";
        copies += o->name() == "Keeper-Scene";
        noName += o->name() == "NoName";
        same += o->name() == "Same";
    }
    EXPECT_EQ(keepers, 1);
    EXPECT_EQ(copies, 0);
    EXPECT_EQ(eng::Scene::current().findAny("Keeper"), kept);  // the first one survived
    // The misconfigured ones were not kept: only the new load's copies exist.
    EXPECT_EQ(noName, 1);
    EXPECT_EQ(same, 1);
}

TEST_F(ShellRun, FontcolorPaintsItsTextDarkGrey) {
    eng::GameObject* o = eng::Scene::current().create("Label3D");
    o->addComponent<eng::MeshRenderer>();
    o->addComponent<eng::TextMesh>();
    o->addComponent<fontcolor>();
    EXPECT_FLOAT_EQ(o->getComponent<eng::MeshRenderer>()->material().color.r, 1.0f);  // until it starts
    // The colour is applied when the component starts, in this first frame, to both the renderer's
    // material and the TextMesh's own colour.
    frames(1);
    eng::Color c = o->getComponent<eng::MeshRenderer>()->material().color;
    EXPECT_FLOAT_EQ(c.r, 0.18f);
    EXPECT_FLOAT_EQ(c.g, 0.18f);
    EXPECT_FLOAT_EQ(c.b, 0.18f);
    EXPECT_FLOAT_EQ(c.a, 1.0f);
    EXPECT_FLOAT_EQ(o->getComponent<eng::TextMesh>()->color.r, 0.18f);
}

TEST(StarGeometry, StarsAreCentredAndThePointerChoosesTheLastStarLeftOfIt) {
    // Five stars of 96 with four gaps of 10 take 520, so on a width of 1080 the row starts at
    // (1080 - 520) / 2 = 280, and each star lies 96 + 10 = 106 further on.
    for (int k = 0; k < 5; ++k) EXPECT_EQ(StarRating::starLeft(k, 1080, 96, 10), 280 + 106 * k);
    EXPECT_EQ(StarRating::starLeft(0, 540, 96, 10), 10);
    EXPECT_EQ(StarRating::starLeft(0, 1081, 96, 10), 280);  // truncated
    // The pointer must be strictly past a star's left edge to choose it: star 1 starts at 386, so
    // 386 still gives 0 and 386.5 gives 1. Positions outside the row are held to 0 and 4.
    struct Pick {
        float x;
        int star;
    } picks[] = {{-5, 0},     {0, 0},   {280, 0}, {280.5f, 0}, {386, 0},
                 {386.5f, 1}, {500, 2}, {704, 3}, {705, 4},    {5000, 4}};
    for (const Pick& p : picks) EXPECT_EQ(StarRating::starUnder(p.x, 1080, 96, 10), p.star) << p.x;
}

}  // namespace
}  // namespace ludo::test

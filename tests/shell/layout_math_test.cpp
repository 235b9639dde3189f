// The shell's arithmetic that needs no frames: GUI scale from the screen
// width, the slide transition, the widget kit's forms and the user
// dialogue's schedule.
#include <gtest/gtest.h>

#include <cmath>

#include "shell/init.h"
#include "shell/nocta_gui.h"
#include "shell/screen_metrics.h"
#include "shell/slide_effect.h"

namespace ludo {
namespace {

struct ScaleCase {
    float w, h;
    float myScale, scaleFactor, logicalW, logicalH;
    const char* skin;
};

TEST(GuiScale, ThresholdsAt450And620AreStrict) {
    const ScaleCase cases[] = {
        {320, 480, 1, 1, 320, 480, "_100p"},
        {450, 800, 1, 1, 450, 800, "_100p"},
        {451, 800, 1.5f, 1, 451, 800, "_150p"},
        {620, 900, 1.5f, 1, 620, 900, "_150p"},
        {621, 900, 2, 621 / 620.0f, 620, 898, "_200p"},
        {1080, 1920, 2, 1080 / 620.0f, 620, 1102, "_200p"},
        // Too low for the layouts at scale 2 and 620 units: the largest
        // scale whose layouts fit (440 high, in landscape 840 wide, per
        // scale step), with a factor that fills the screen.
        {1920, 1080, 2, 1920 / 1680.0f, 1680, 945, "_200p"},
        {1280, 720, 1.5f, 1280 / 1260.0f, 1260, 708, "_150p"},
        {800, 600, 1, 1, 800, 600, "_100p"},
        {2000, 1800, 2, 2000 / 1680.0f, 1680, 1512, "_200p"},
        // A 3:4 tablet in portrait: the height decides too.
        {768, 1024, 2, 1024 / 880.0f, 660, 880, "_200p"},
    };
    for (const auto& c : cases) {
        GuiScale g;
        updateScreenMetrics(g, c.w, c.h);
        EXPECT_FLOAT_EQ(g.myScale, c.myScale) << c.w;
        EXPECT_FLOAT_EQ(g.scaleFactor, c.scaleFactor) << c.w;
        EXPECT_FLOAT_EQ(g.screenW, c.logicalW) << c.w;
        EXPECT_FLOAT_EQ(g.screenH, c.logicalH) << c.w;
        EXPECT_STREQ(skinSuffix(g.myScale), c.skin) << c.w;
    }
}

TEST(GuiScale, PortraitLatchesWhileTheScaleFollowsTheScreenBothWays) {
    GuiScale g;
    updateScreenMetrics(g, 1080, 1920);
    EXPECT_TRUE(g.isPortrait);
    EXPECT_FLOAT_EQ(g.scaleFactor, 1080 / 620.0f);
    // Turned to landscape and back: the factor of each screen, not the
    // largest one seen (the bottom bar and the pause button stay on screen).
    updateScreenMetrics(g, 1920, 1080);
    EXPECT_FLOAT_EQ(g.scaleFactor, 1920 / 1680.0f);
    updateScreenMetrics(g, 1080, 1920);
    EXPECT_FLOAT_EQ(g.scaleFactor, 1080 / 620.0f);
    EXPECT_FLOAT_EQ(g.screenW, 620);
    // Made smaller: the small screen's scale again; still portrait.
    updateScreenMetrics(g, 400, 300);
    EXPECT_TRUE(g.isPortrait);
    EXPECT_FLOAT_EQ(g.myScale, 1);
    EXPECT_FLOAT_EQ(g.scaleFactor, 1);
    EXPECT_FLOAT_EQ(g.screenW, 400);
    updateScreenMetrics(g, 540, 960);
    EXPECT_FLOAT_EQ(g.myScale, 1.5f);
    EXPECT_FLOAT_EQ(g.scaleFactor, 1);
    GuiScale land;
    updateScreenMetrics(land, 800, 600);
    EXPECT_FALSE(land.isPortrait);
}

// Runs passes of a 60 Hz frame until the slide reports its end (or a limit).
int passesUntilEnd(SlideEffect& s, int& effect, int limit = 200) {
    for (int n = 1; n <= limit; ++n)
        if (s.update(1.0f / 60, effect)) return n;
    return -1;
}

TEST(SlideEffect, EnteringScreensArriveAfterPi) {
    SlideEffect s;
    int effect = 1;
    s.update(1.0f / 60, effect);
    EXPECT_EQ(effect, 0);
    EXPECT_FLOAT_EQ(s.offset.x, 0);  // the request shows from the next pass
    s.update(1.0f / 60, effect);
    EXPECT_NEAR(s.offset.x, 500, 1);
    float last = s.offset.x;
    while (s.myTime < 3.14159f) {
        s.update(1.0f / 60, effect);
        EXPECT_LE(s.offset.x, last + 1e-3f);
        last = s.offset.x;
    }
    s.update(1.0f / 60, effect);
    s.update(1.0f / 60, effect);
    EXPECT_FLOAT_EQ(s.offset.x, 0);

    SlideEffect above;
    int e2 = 2;
    above.update(1.0f / 60, e2);
    above.update(1.0f / 60, e2);
    EXPECT_NEAR(above.offset.y, -300, 1);
}

TEST(SlideEffect, LeavingScreensEndJustAfterPi) {
    for (int e : {3, 4}) {
        SlideEffect s;
        int effect = e;
        float lastOffset = 0;
        bool ended = false;
        for (int n = 0; n < 200 && !ended; ++n) {
            lastOffset = e == 3 ? s.offset.x : -s.offset.y;
            ended = s.update(1.0f / 60, effect);
        }
        ASSERT_TRUE(ended) << e;
        // myTime from 1.59 in steps of 1/30: the limit is passed right after pi,
        // from a screen that had moved almost all the way out.
        EXPECT_GT(s.myTime, 3.14159f) << e;
        EXPECT_LT(s.myTime, 3.14159f + 0.07f) << e;
        EXPECT_GT(lastOffset, e == 3 ? 480 : 285) << e;
        EXPECT_EQ(s.offset.x, 0);
        EXPECT_EQ(s.offset.y, 0);
    }
}

TEST(SlideEffect, EffectFiveEntersFromTheLeftThenCloses) {
    SlideEffect s;
    int effect = 5;
    s.update(1.0f / 60, effect);
    s.update(1.0f / 60, effect);
    EXPECT_NEAR(s.offset.x, -500, 15);
    EXPECT_GT(passesUntilEnd(s, effect), 0);
    EXPECT_EQ(s.tsEffectXAdd, 0);
}

TEST(NoctaGUI, SnapsOnlyOnRelease) {
    EXPECT_EQ(NoctaGUI::snap(0.5f, true), 0);
    EXPECT_EQ(NoctaGUI::snap(0.51f, true), 1);
    EXPECT_EQ(NoctaGUI::snap(0.0f, true), 0);
    EXPECT_FLOAT_EQ(NoctaGUI::snap(0.37f, false), 0.37f);
    EXPECT_FLOAT_EQ(NoctaGUI::snap(0.9f, false), 0.9f);
}

TEST(NoctaGUI, AutomaticFieldNamesUseShortestDecimals) {
    EXPECT_EQ(NoctaGUI::automaticFieldName({10, 20, 100, 30}), "Field1020");
    EXPECT_EQ(NoctaGUI::automaticFieldName({10.5f, 0.25f, 1, 1}), "Field10.50.25");
    EXPECT_EQ(NoctaGUI::automaticFieldName({-3, 1e6f, 1, 1}), "Field-31000000");
    EXPECT_NE(NoctaGUI::automaticFieldName({10, 20, 1, 1}), NoctaGUI::automaticFieldName({10, 21, 1, 1}));
}

TEST(NoctaGUI, DotsAreCentredAndTouch) {
    // Three dots of 13 units around x = 100.
    EXPECT_EQ(NoctaGUI::dotRect({100, 50}, 3, 0, 1), eng::Rect(80.5f, 43.5f, 13, 13));
    EXPECT_EQ(NoctaGUI::dotRect({100, 50}, 3, 2, 1), eng::Rect(106.5f, 43.5f, 13, 13));
    eng::Rect a = NoctaGUI::dotRect({0, 0}, 4, 1, 2), b = NoctaGUI::dotRect({0, 0}, 4, 2, 2);
    EXPECT_FLOAT_EQ(a.x + a.width, b.x);
    EXPECT_FLOAT_EQ(a.width, 26);
    EXPECT_FLOAT_EQ(NoctaGUI::dotRect({0, 0}, 4, 0, 2).x, -52);
}

TEST(NoctaGUI, LabelledFormsSplitTheRectangleByFactor) {
    eng::Rect r(20, 100, 335, 42);
    EXPECT_EQ(NoctaGUI::switchRect(r, 1), eng::Rect(20 + 335 - 121, 100, 121, 41));
    EXPECT_EQ(NoctaGUI::switchLabelRect(r, 1), eng::Rect(20, 100, 335 - 121 + 3, 42));
    EXPECT_EQ(NoctaGUI::switchRect(r, 2), eng::Rect(20 + 335 - 242, 100, 242, 82));
    EXPECT_EQ(NoctaGUI::switchLabelRect(r, 2), eng::Rect(20, 100, 335 - 242 + 6, 42));
    EXPECT_EQ(NoctaGUI::sliderLabelRect(r, 100, 1), eng::Rect(20, 100, 103, 42));
    EXPECT_EQ(NoctaGUI::sliderRect(r, 100, 1), eng::Rect(120, 100, 235, 42));
    EXPECT_EQ(NoctaGUI::sliderLabelRect(r, 100, 1.5f), eng::Rect(20, 100, 154.5f, 42));
    EXPECT_EQ(NoctaGUI::sliderRect(r, 100, 1.5f), eng::Rect(170, 100, 185, 42));
}

TEST(UserDialogue, ScheduleRatesOnFixedOccasions) {
    for (int n : {2, 7, 12, 17, 27, 42}) EXPECT_EQ(dialogueStepFor(n), DialogueStep::RateInStore) << n;
    EXPECT_EQ(dialogueStepFor(1), DialogueStep::OpenShare);
    for (int n : {3, 6, 8, 22, 41, 43, 100}) EXPECT_EQ(dialogueStepFor(n), DialogueStep::MaybeShare) << n;
}

TEST(Shell, LanguageNames) {
    EXPECT_EQ(_init::langISOtoText("DE"), "Deutsch");
    EXPECT_EQ(_init::langISOtoText("PT"), "Português");
    EXPECT_EQ(_init::langISOtoText("ZH"), "Chinese");
    EXPECT_EQ(_init::langISOtoText("de"), "English");  // exact, upper case only
    EXPECT_EQ(_init::langISOtoText("XX"), "English");
}

}  // namespace
}  // namespace ludo

// The ads controller's rules on the house provider, in-process: pacing,
// readiness, the stored switch, timed interstitials, rewarded answers, the
// consent answer, and what a card does to the game while it is up.
#include <fstream>

#include "app/register_scene.h"
#include "engine/analytics/analytics.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"

#include "tests/ads/ads_fixture.h"

namespace ludo::adstest {
namespace {

// Drives one AdsController through by-name messages and checks the outcome in the service's
// status, the log, the stored preferences and the answers that reach AnswerProbe. Tests that need
// ads store consent before the scene loads, run a frame so that the service initialises, then move
// real time on with runTo. Cards and pacing run on real time, because game time stands still under
// a card. The log gathers over a run, so it is cleared where a check must see only new lines. The
// last tests cover the analytics file and the board camera's view.
constexpr const char* kRefused = "Min delay between Ads is not passed, no Ads shown.";

TEST_F(AdsRun, InterstitialsArePacedByTheMinimumDelay) {
    consented();
    load(controllerScene());
    frames();
    ASSERT_TRUE(status().initialized);
    // The card shown at 100 s blocks others until 160 s: the request at 150 s is refused, the one
    // at 161 s goes through.
    runTo(100);
    call("showInterstitial");
    EXPECT_TRUE(logged("Show Interstitial"));
    EXPECT_TRUE(status().interstitialOpen);
    // No frame runs between the call and this check, so the clock still reads the moment of the
    // request and the sum can be compared exactly.
    EXPECT_DOUBLE_EQ(ads().noAdsBeforeThisTime, eng::Time::realtimeSinceStartup + 60);
    runTo(104);
    ASSERT_TRUE(press("HOUSE_CLOSE")) << "no active close button";
    EXPECT_FALSE(status().interstitialOpen);

    runTo(150);
    eng::Log::clear();
    call("showInterstitial");
    EXPECT_TRUE(logged(kRefused));
    EXPECT_FALSE(status().interstitialOpen);

    runTo(161);
    call("showInterstitial");
    EXPECT_TRUE(logged("Show Interstitial"));
    EXPECT_TRUE(status().interstitialOpen);
    // A refused request counts as a request too: three asked, two shown.
    EXPECT_EQ(ads().interstitialRequests, 3);
    EXPECT_EQ(ads().interstitialsShown, 2);
}

TEST_F(AdsRun, AnInterstitialIsReadyAgainOneSecondAfterTheLastClosed) {
    consented();
    // A delay of 0 takes the pacing out of play, so the refusal further down can only come from
    // the service not having a new card ready.
    load(controllerScene(R"({"minDelayBetweenAds": 0})"));
    frames();
    call("showInterstitial");
    ASSERT_TRUE(status().interstitialOpen);
    // The close button waits three seconds of real time.
    EXPECT_EQ(button("HOUSE_CLOSE"), nullptr);
    EXPECT_FALSE(house().pressClose());
    runTo(3.5);
    ASSERT_TRUE(press("HOUSE_CLOSE")) << "no active close button";
    // Kept to show that a request turned down for lack of a card leaves the time limit where the
    // last shown card put it.
    double pacing = ads().noAdsBeforeThisTime;
    eng::Log::clear();
    call("showInterstitial");
    EXPECT_TRUE(logged("No Interstitial Available"));
    EXPECT_FALSE(status().interstitialOpen);
    EXPECT_DOUBLE_EQ(ads().noAdsBeforeThisTime, pacing) << "a refusal does not move the pacing";
    frames(4);  // one second
    call("showInterstitial");
    EXPECT_TRUE(status().interstitialOpen);
}

TEST_F(AdsRun, TheStoredSwitchStopsInterstitialsAndTheBannerButNotRewardedVideos) {
    consented();
    // Stored before the scene loads, so that the controller finds it when it starts. The value 7
    // shows that the key is not compared with one particular number.
    eng::Preferences::setInt("mEnable_AdC", 7);  // any value
    eng::Preferences::save();
    load(controllerScene());
    frames();
    EXPECT_FALSE(ads().adsEnabled);
    eng::Log::clear();
    call("showInterstitial");
    EXPECT_FALSE(status().interstitialOpen);
    EXPECT_TRUE(eng::Log::peek().empty()) << "no log line while ads are off";
    call("showBanner", true);
    frames();
    EXPECT_FALSE(status().banner);
    // The table names the receiving object and its method. The video opens at about 0.25 s and has
    // run out by 6 s, which gives exactly one answer.
    call("showRewardedVideoJS", eng::MessageTable{"Receiver", "reward"});
    EXPECT_TRUE(status().rewardedOpen);
    runTo(6);
    EXPECT_EQ(AnswerProbe::calls, std::vector<std::string>{"reward:true"});
}

TEST_F(AdsRun, DisableAdsStoresTheSwitchAndKeepsABannerUntilTheNextRequest) {
    consented();
    load(controllerScene());
    frames();
    call("showBanner", true);
    frames();
    ASSERT_TRUE(status().banner);
    call("disableAds");
    // The call itself writes the key. The banner already on screen is not touched; it goes when
    // showBanner is next asked, even though that request says true.
    EXPECT_EQ(eng::Preferences::getInt("mEnable_AdC"), 2);
    frames();
    EXPECT_TRUE(status().banner);
    call("showBanner", true);
    frames();
    EXPECT_FALSE(status().banner);
}

// One way of setting up timed interstitials. `what` becomes the end of the test's name, so it must
// be unique and hold only letters, digits or underscores; `viaTarget` picks the branch of checks.
struct TimedCase {
    const char* what;
    const char* values;
    bool viaTarget;
};

class TimedAds : public AdsRun, public ::testing::WithParamInterface<TimedCase> {};

TEST_P(TimedAds, ComeEveryDelayAndRespectThePacing) {
    consented();
    load(controllerScene(GetParam().values));
    frames();
    runTo(239.5);
    // The sum covers both ways at once: neither the controller nor the target has been asked
    // before 240 s.
    EXPECT_EQ(ads().interstitialRequests + static_cast<int>(AnswerProbe::calls.size()), 0);
    runTo(240.5);
    if (GetParam().viaTarget) {
        // The target is asked instead; nothing is shown by the controller.
        EXPECT_EQ(AnswerProbe::calls, std::vector<std::string>{"timedCall"});
        EXPECT_FALSE(status().interstitialOpen);
        runTo(481);
        EXPECT_EQ(AnswerProbe::calls.size(), 2u);
        return;
    }
    ASSERT_TRUE(status().interstitialOpen) << "the first timed interstitial at 240 s";
    // Four seconds are enough for the close button. Game time is frozen meanwhile, yet the next
    // request still arrives by 481 s, so the period is counted in real time.
    runTo(244);
    ASSERT_TRUE(press("HOUSE_CLOSE")) << "no active close button";
    // The gap (300 s) outlasts the period: the request at 480 s is refused ...
    eng::Log::clear();
    runTo(481);
    EXPECT_TRUE(logged(kRefused));
    EXPECT_FALSE(status().interstitialOpen);
    // ... and the next one comes 240 s later.
    runTo(720.5);
    // The third request falls between 720.5 s and 721.5 s rather than at 720 s sharp, so the
    // periods must not be taken as exact multiples of 240. By then the limit set by the first
    // card, about 540 s, has passed.
    EXPECT_FALSE(status().interstitialOpen);
    runTo(721.5);
    EXPECT_TRUE(status().interstitialOpen);
    EXPECT_EQ(ads().interstitialRequests, 3);
    EXPECT_EQ(ads().interstitialsShown, 2);
}

// Neither case sets the period, so both run on the controller's default of 240 s. The names end in
// "shown" and "target".
INSTANTIATE_TEST_SUITE_P(
    Ways, TimedAds,
    ::testing::Values(
        TimedCase{"shown", R"({"timedInterstitial": true, "minDelayBetweenAds": 300})", false},
        TimedCase{"target", R"({"timedInterstitial": true, "callTimedGo": "Receiver", "callTimedFunc": "timedCall"})",
                  true}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(AdsRun, RewardedVideosAnswerTheTablesMethod) {
    consented();
    load(controllerScene());
    frames();
    const eng::MessageTable to{"Receiver", "reward"};
    // Watched to the end.
    call("showRewardedVideoJS", to);
    ASSERT_TRUE(status().rewardedOpen);
    EXPECT_EQ(eng::Time::timeScale, 0.0f);
    // The video lasts about five seconds from its opening at 0.25 s: no answer at 4.5 s, closed
    // and answered by 5.6 s.
    runTo(4.5);
    EXPECT_TRUE(AnswerProbe::calls.empty());
    runTo(5.6);
    EXPECT_FALSE(status().rewardedOpen);
    EXPECT_EQ(eng::Time::timeScale, 1.0f);
    // Closed early.
    call("showRewardedVideoJS", to);
    // One second is enough here: a rewarded video can be closed early, without the three seconds
    // an interstitial asks for, at the price of the answer false.
    frames(4);
    ASSERT_TRUE(press("HOUSE_CLOSE"));
    EXPECT_FALSE(status().rewardedOpen);
    EXPECT_EQ(AnswerProbe::calls, (std::vector<std::string>{"reward:true", "reward:false"}));
    EXPECT_EQ(count("Video Reward Completed: True"), 1);
    EXPECT_EQ(count("Video Reward Completed: False"), 1);
    // Logged once for each answer, whether the video was completed or not.
    EXPECT_EQ(count("CompleteRewardedVideo void"), 2);
    // The debug setting gives the advertiser.
    house().setDebug(true);
    call("showRewardedVideoJS", to);
    // Counted from the present moment, since the earlier videos have already used up an amount of
    // real time that depends on their frames.
    runTo(eng::Time::realtimeSinceStartup + 5.5);
    EXPECT_TRUE(logged("Video Reward Closed from advertiser: house - Completed: True"));
}

TEST_F(AdsRun, ARewardedVideoThatIsNotReadyAnswersFalseAtOnce) {
    load(controllerScene());  // no consent yet: the service is not initialised
    frames();
    // No frame runs before the checks, so the answer must come within the call itself; a caller
    // waiting for it is not left hanging.
    call("showRewardedVideoJS", eng::MessageTable{"Receiver", "reward"});
    EXPECT_FALSE(status().rewardedOpen);
    EXPECT_EQ(AnswerProbe::calls, std::vector<std::string>{"reward:false"});
}

// The consent answer grants consent whatever it carries; the analytics event
// is kept only while the support-and-analytics switch is on.
TEST_F(AdsRun, TheConsentAnswerAlwaysGrantsAndInitialises) {
    for (int analyticsOn = 0; analyticsOn < 2; ++analyticsOn) {
        SCOPED_TRACE(analyticsOn ? "analytics on" : "analytics off");
        // Each pass needs a run and a data folder of its own, or the consent and the analytics
        // file of the first would spill into the second. The framework's own TearDown then ends
        // the last pass.
        TearDown();
        SetUp();
        eng::Preferences::setInt("toggleStateSupportAndAnalytics", analyticsOn);
        load(controllerScene());
        frames();
        ASSERT_FALSE(status().initialized);
        EXPECT_FALSE(status().consentRecorded);
        // Records a refusal first, so that the grant below is a real change and not the first
        // record.
        call("setGDPRConsent", false);
        EXPECT_TRUE(status().consentRecorded);
        EXPECT_FALSE(status().consentGranted);
        call("answerFromGDPRConsentRequester", false);
        EXPECT_TRUE(status().consentGranted);
        EXPECT_TRUE(status().initialized);
        EXPECT_TRUE(logged("UserConsent Set"));
        // With the switch off no line can be read, which is how the missing event shows; with it
        // on, the first line must be the consent event.
        std::ifstream in(dir + "/analytics.jsonl");
        std::string line;
        bool haveLine = static_cast<bool>(std::getline(in, line));
        EXPECT_EQ(haveLine, analyticsOn == 1);
        if (haveLine) {
            auto j = nlohmann::json::parse(line);
            EXPECT_EQ(j["event"], "GDPR_UserConsent");
            EXPECT_TRUE(j["t"].is_number_integer());
            EXPECT_TRUE(j["params"].is_object());
        }
    }
}

TEST_F(AdsRun, ACardFreezesGameTimeAndKeepsTouchesFromTheGame) {
    consented();
    load(controllerScene(R"({"minDelayBetweenAds": 0})"));
    frames();
    call("showInterstitial");
    // Taken right after the card opens, before another frame, so that any advance of game time
    // under the card would show.
    double gameTime = eng::Time::time;
    eng::Input::feedPointerDown({540, 300});
    EXPECT_FALSE(eng::Input::mouseButtonDown(0)) << "no touch begins for the game under a card";
    frames(8);
    // Lifted while the card is still up, so that the press after closing is a new touch and not
    // the old one held on.
    eng::Input::feedPointerUp({540, 300});
    frames();
    EXPECT_EQ(eng::Time::timeScale, 0.0f);
    EXPECT_DOUBLE_EQ(eng::Time::time, gameTime);
    // Only the card's own controls are visible.
    for (const auto& b : eng::gui::lastFrameButtons()) EXPECT_EQ(b.style, "HouseAdButton");
    runTo(4);
    ASSERT_TRUE(press("HOUSE_CLOSE")) << "no active close button";
    EXPECT_EQ(eng::Time::timeScale, 1.0f);
    eng::Input::feedPointerDown({540, 300});
    EXPECT_TRUE(eng::Input::mouseButtonDown(0));
    frames();
    EXPECT_GT(eng::Time::time, gameTime);
}

TEST_F(AdsRun, TheBannerFollowsItsPositionAndTheUnitScale) {
    consented();
    load(controllerScene(R"({"bannerPostion": "BOTTOM"})"));
    frames();
    call("showBanner", true);
    frames();
    eng::Rect r = eng::ads::service().bannerArea();
    EXPECT_EQ(r.width, 1080);
    EXPECT_EQ(r.height, 50);  // the shell's scale is 1 in this scene
    EXPECT_EQ(r.y, 1920 - 50);
    // Hiding is checked without running a frame: the status changes within the call.
    call("showBanner", false);
    EXPECT_FALSE(status().banner);
}

TEST_F(AdsRun, SceneLoadsAreLoggedAndCanAskForAnInterstitial) {
    consented();
    // The controller must outlive the loads below, as those scenes hold no controller. The load
    // that brings it in opens no card.
    load(R"({"objects":[{"name":"AdsController","dontDestroyOnLoad":true,"components":[
             {"type":"AdsController","values":{"showInterstitialOnSceneLoaded":true}}]}]})");
    EXPECT_TRUE(logged("OnSceneLoaded: main - Mode: Single"));
    frames();
    EXPECT_FALSE(status().interstitialOpen);
    load(R"({"buildIndex": 1, "objects":[]})");
    EXPECT_FALSE(status().interstitialOpen) << "only the first scene asks";
    // A scene without a buildIndex counts as the first one, so this load asks, while the one with
    // index 1 did not.
    load(R"({"objects":[]})");
    EXPECT_TRUE(status().interstitialOpen);
}

TEST_F(AdsRun, ThePauseModeOnlyLogs) {
    load(controllerScene());
    call("setGamePauseMode", true);
    EXPECT_TRUE(logged("Paused: True (No Action done)"));
}

}  // namespace
}  // namespace ludo::adstest

namespace ludo::adstest {
namespace {

// The analytics API as other subsystems call it: one JSON line per event,
// values keeping their kinds, nothing while the switch is off.
TEST_F(AdsRun, AnalyticsEventsAreAppendedAsJsonLinesWhileTheSwitchIsOn) {
    // The switch has not been stored yet in this fresh folder, and a missing switch counts as off.
    EXPECT_FALSE(eng::Analytics::logEvent("Share-PressedShareButton"));
    eng::Preferences::setInt("toggleStateSupportAndAnalytics", 1);
    EXPECT_TRUE(eng::Analytics::logEvent("Share-PressedShareButton", {{"kind", "text"}, {"n", 3}, {"picture", false}}));
    EXPECT_TRUE(eng::Analytics::logEvent("Second"));
    eng::Preferences::setInt("toggleStateSupportAndAnalytics", 0);
    EXPECT_FALSE(eng::Analytics::logEvent("Third"));
    std::ifstream in(eng::Analytics::filePath());
    std::vector<nlohmann::json> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(nlohmann::json::parse(l));
    // Four events were offered and two written; the refused ones leave no line, not even an empty
    // one, which would fail to parse.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["event"], "Share-PressedShareButton");
    EXPECT_EQ(lines[0]["params"], (nlohmann::json{{"kind", "text"}, {"n", 3}, {"picture", false}}));
    // The stamp is calendar time in whole seconds, not the run's clock, which starts near zero.
    EXPECT_GT(lines[0]["t"].get<long long>(), 1600000000LL);
    EXPECT_EQ(lines[1]["event"], "Second");
}

}  // namespace
}  // namespace ludo::adstest

namespace ludo::adstest {
namespace {

// The board camera's view leaves the banner's strip to the banner, and takes
// the whole screen again when the banner goes.
TEST_F(AdsRun, TheBoardViewLeavesRoomForTheBanner) {
    // The fixture registers only the interface and ads types; the camera and its fitting component
    // must be known before the scene that uses them is loaded.
    eng::registerRenderComponents();
    registerSceneComponents();
    consented();
    load(R"({"objects":[
      {"name":"AdsController","components":[{"type":"AdsController","values":{"bannerPostion":"BOTTOM"}}]},
      {"name":"MainCamera","position":[0,15,0],"rotation":[90,0,0],"components":[{"type":"Camera"},{"type":"BoardCameraFit"}]}]})");
    frames();
    auto* cam = eng::Scene::current().findAny("MainCamera")->getComponent<eng::Camera>();
    EXPECT_EQ(cam->rect, eng::Rect(0, 0, 1, 1));
    call("showBanner", true);
    frames();
    // The view is a fraction of the screen: 50 of 1920 units go to the banner, leaving about
    // 0.974. With y still 0 the strip is cut from the bottom, so y counts from the top here.
    EXPECT_FLOAT_EQ(cam->rect.height, 1 - 50.0f / 1920);
    EXPECT_FLOAT_EQ(cam->rect.y, 0);
    call("showBanner", false);
    frames();
    EXPECT_EQ(cam->rect, eng::Rect(0, 0, 1, 1));
}

}  // namespace
}  // namespace ludo::adstest

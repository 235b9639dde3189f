#pragma once
// The shell component `_init` on the scene object "_init": start-up, GUI
// scale and skin, the stored settings, the menus, the popup window, the user
// dialogue and the settings screen. Its class-wide fields are in
// init_state.h (with what the match reads in match_settings.h and the
// match's seat table) and are shared by every component that includes this
// header.
//
// Start-up (awake), in order: seat tables; the debug warning; screen
// metrics and the GUI scale;
// launch counting; skin and pause picture for the scale; levels and switches
// restored (defaults stored on a first start); the rating panel hidden; the
// platform identity; the dimmed background; the instruction text; the
// language list with its flags. start(), once every object of the scene
// exists, sets the main camera's height from the screen's shape (8.6 x
// height / width) and reads the player names.
//
// Every frame: screen metrics and scale (following the screen as it grows
// and shrinks), the user dialogue when asked for and no popup is open, and
// the one-switch-at-a-time rule. The music is left to its controller and to
// whoever asks it for a song.
//
// The GUI pass (every pass): main menu, players menu, pause button and Menu
// key, debug button, then the slide transition, the popup window, the
// settings screen or language selector, instructions, share box and chat.
//
// Scene values: the params of its field table (fields(), init_fields.cpp),
// among them "ratingPanelObject" and "KavrenBanner" (object names), the
// news feed's "newsURL" and "showNewsBox" (see news_feed.h and
// init_news.cpp) and "fpsText" (the object of the debug-mode frame-rate
// text); "DebugMode" and "showInGamePauseButton" of InitState::fields; and
// picture paths "frame", "shareButton", "chatTexRed", "chatTexBlue",
// "chatTexGreen", "chatTexYellow", "ludoBoards" (one per board index).
//
// By name on "_init": DownloadNews (flag), OpenLink, getStoredPlayerNames, saveSettings,
// buildInstructionText, showBG, setShowPanelUI (flag), showExitGameScreen,
// returnFromExitScreen, showHideExternalGui (flag), screenToPortrait, resetStatistics,
// screenToLandscapeLeft, LudoSaveGame, LudoLoadGame, hideItem, leaveToMainMenu, userDialogue,
// AndroidRating, iOS_Rating, MacRating, receiveFBUserId (text),
// initGameCenter, playerAuthenticated, playerFailedToAuthenticate,
// playerLoggedOut, playerDataLoaded, loadPlayerDataFailed.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/res/resources.h"
#include "shell/init_state.h"
#include "shell/news_feed.h"
#include "shell/slide_effect.h"
#include "shell/statistics_screen.h"

namespace eng {
class GameObject;
namespace gui {
class Skin;
}
}  // namespace eng

namespace ludo {

// A GUI matrix of the orientation operations: translation, rotation about
// the view axis (degrees), scale.
struct OrientationMatrix {
    eng::Vec3 translation;
    float angle = 0;
    eng::Vec3 scale{1, 1, 1};
    bool operator==(const OrientationMatrix&) const = default;
};

// What the user dialogue does on its n-th run.
enum class DialogueStep { RateInStore, OpenShare, MaybeShare };
DialogueStep dialogueStepFor(int count);

class _init : public eng::Component, public InitState {
public:
    // ---- class-wide (beyond InitState)
    static _init* instance();

    // ---- editor-set values
    std::string AppName;
    float appVersion = 1;
    std::string AndroidID;
    std::string universalID;
    eng::GameObject* ratingPanelObject = nullptr;
    eng::GameObject* KavrenBanner = nullptr;
    float matrixAngle = 0;
    bool OnOffSwitch2Enable = false;
    bool max1SwitchATimeEnable = false;
    bool singlePlayerEnable = true;
    int maxNameSize = 12;
    bool pauseButtonShowLeftSide = true;
    bool pauseButtonShowLower = false;

    // ---- pictures
    eng::TextureRef frame;
    eng::Color frameColor{0.1f, 0.1f, 0.1f, 1};
    float bgTransparency = 0.95f;
    eng::TextureRef pauseButtonImg;
    eng::TextureRef shareButton;
    eng::TextureRef chatTexRed, chatTexBlue, chatTexGreen, chatTexYellow;
    std::vector<eng::TextureRef> ludoBoards;
    std::vector<eng::TextureRef> langTex;

    // ---- settings screen state
    float tmpmusicSlider = 0.5f;
    int musicSliderUpdateCounter = 0;
    float onOffSlider = 0;
    float onOffSlider2 = 1;
    int lastSwitchOn = 1;
    eng::Vec2 scrollView;

    // ---- screens of this instance
    bool showInstructions = false;
    bool showShare = false;
    StatisticsScreen statistics;
    SlideEffect slide;
    float pauseButX = 0, pauseButY = 0;

    // ---- texts and languages
    std::string instructionText;
    int numLangs = 0;
    int curLanguage = 0;

    // ---- orientation
    OrientationMatrix matrix, overlayMatrix;
    float prevMatrixAngle = 0;
    int prevScreenWidth = 0;

    // ---- lifecycle
    void configure(const eng::Params& values) override;
    void awake() override;
    void start() override;
    void update() override;
    void onGUI() override;
    void onDestroy() override;

    // ---- operations (Part of the shell's interface to other components)
    void getStoredPlayerNames();
    void saveSettings();
    void buildInstructionText();
    static std::string langISOtoText(const std::string& iso);
    void showBG();
    void setShowPanelUI(bool state) { showPanelUI = state; }
    void showExitGameScreen();
    void returnFromExitScreen() { showExternalGUI = false; }
    void showHideExternalGui(bool show) { showExternalGUI = show; }
    void screenToPortrait();
    void screenToLandscapeLeft();
    void LudoSaveGame();
    void LudoLoadGame();
    void hideItem();
    // MAIN_MENU of the pause screen (also the way back once a match is
    // over): the match sees the main menu and ends, with its save question.
    void leaveToMainMenu();

    // ---- popups, user dialogue, platform hooks
    void DoPopup();
    void userDialogue();
    void AndroidRating();
    void iOS_Rating() {}
    void MacRating();
    void receiveFBUserId(const std::string& uid);
    void initGameCenter() {}
    void playerAuthenticated() {}
    void playerFailedToAuthenticate(const std::string&) {}
    void playerLoggedOut();
    void playerDataLoaded();
    void loadPlayerDataFailed();

    // ---- news feed (init_news.cpp): fetched at start-up when the scene
    // sets "showNewsBox"; "newsURL" is the endpoint (empty: no feed).
    std::string newsURL;
    std::string newsText = NewsTexts::kWelcome;
    std::string newsTextIfOffline = NewsTexts::kOffline;
    std::string newsTextTargetURL;
    bool showNewsBox = false;
    // Starts the fetch routine; `on` false switches the feed off for this call.
    void DownloadNews(bool on = true);
    // Opens the news link (http and https only).
    void OpenLink();
    // Waits `sec` seconds of real time (runs on while game time is paused).
    static eng::Routine WaitForSecRealtime(float sec);

    // The statistics screen's reset, once its question is answered Yes.
    void resetStatistics();
    // Shows the star rating screen (the debug button and the rating prompt).
    void showRatingScreen();

    // The share box's message with the store links.
    std::string shareMessage() const;
    // Registers the class-wide and instance fields with the driver's state.
    static void registerState();
    // This component's own fields (the class-wide ones: InitState::fields).
    static const eng::FieldTable<_init>& fields();
    static void resetClassState();

private:
    // GUI pass pieces (init_menus.cpp, init_settings.cpp)
    void drawMainMenu();
    void drawPlayersMenu();
    void drawPauseButton();
    void drawPopupWindow();
    void drawSettings();
    void drawLanguageSelector();
    void drawInstructions();
    void drawShareBox();
    void drawChat();
    void drawNewsBox();
    void drawStatistics();
    void pause();
    eng::Routine newsRoutine(bool on);

    void startUp();
    void applyScreenMetrics(bool scale);
    void restoreLevelsAndSwitches();
    void loadLanguages();
    void oneSwitchAtATime();
    eng::Routine orientationRoutine();
    void showBanner(bool show);
    void setCameraHeight();
    void bindOperations();

    // The popup's buttons react once a press has begun after it opened.
    bool popupArmed_ = false;
    long popupSeenFrame_ = -1;

    std::string ratingPanelName_ = "StarRating";
    std::string fpsTextName_ = "FPSCounter";
    // The news text cut to what the box holds, for the last text and width.
    struct FittedNews {
        std::string source, shown;
        float width = 0, height = 0, scale = 0;
        float shownHeight = 0;  // of `shown` at `width`, at most `height`
    } fittedNews_;
    std::string bannerName_ = "KavrenBanner";
    bool configured_ = false;

    // Layout of the pass: s, W, H and the slide offset.
    struct Frame {
        float s = 1, W = 0, H = 0, ox = 0, oy = 0;
        float cx() const { return W / 2 + ox; }
        float cy() const { return H / 2 + oy; }
        float left() const { return ox; }
        float top() const { return oy; }
        float right() const { return W + ox; }
        float bottom() const { return H + oy; }
    };
    Frame layout(bool withOffset) const;
};

}  // namespace ludo

// `_init`: creation, start-up, the per-frame step and the operations that
// other components call by name.
#include "shell/init.h"

#include <climits>
#include <cmath>

#include "audio/audio_controller.h"
#include "audio/music_controller.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/messaging.h"
#include "engine/core/object.h"
#include "engine/core/params.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/gui/skin.h"
#include "engine/locale/localization.h"
#include "engine/prefs/preferences.h"
#include "engine/render/camera.h"
#include "match/match_entry.h"
#include "shell/screen_metrics.h"
#include "shell/service_addresses.h"

namespace ludo {
namespace {
using eng::Preferences;
_init* g_instance = nullptr;

std::string initText(const std::string& key) { return eng::Localization::text(key, "INIT"); }

// A stored count plus one; at the largest int it stays there instead of
// wrapping round to the smallest.
int countOneMore(int count) { return count < INT_MAX ? count + 1 : count; }

// A missing key falls back to `def`, while an empty path yields a null texture. That is how
// `frame` can stay null until startUp() gives it a plain colour.
eng::TextureRef picture(const eng::Params& v, const std::string& key, const std::string& def) {
    std::string path = v.getString(key, def);
    return path.empty() ? nullptr : eng::Resources::loadTexture(path);
}
}  // namespace

_init* _init::instance() { return g_instance; }

// Expects the count after it has been raised, so the first run is 1 and opens the share box. Runs
// 2, 7, 12, 17, 27 and 42 go to the store page; any other, such as 3, may open the share box by
// chance.
DialogueStep dialogueStepFor(int count) {
    switch (count) {
        case 2:
        case 7:
        case 12:
        case 17:
        case 27:
        case 42: return DialogueStep::RateInStore;
        case 1: return DialogueStep::OpenShare;
        default: return DialogueStep::MaybeShare;
    }
}

void _init::resetClassState() {
    InitState::reset();
    mySkin.reset();
    g_instance = nullptr;
}

// ------------------------------------------------------------------ creation

void _init::configure(const eng::Params& v) {
    fields().configure(*this, v);
    InitState::fields.configure(v);  // DebugMode, showInGamePauseButton
    frame = picture(v, "frame", "");
    shareButton = picture(v, "shareButton", "GUI/ShareIcon");
    chatTexRed = picture(v, "chatTexRed", "GUI/ChatBubbleRed");
    chatTexBlue = picture(v, "chatTexBlue", "GUI/ChatBubbleBlue");
    chatTexGreen = picture(v, "chatTexGreen", "GUI/ChatBubbleGreen");
    chatTexYellow = picture(v, "chatTexYellow", "GUI/ChatBubbleYellow");
    // Emptied first so that configuring again replaces the boards instead of appending to them. A
    // list from the scene replaces all three defaults, and its order sets the board indices.
    ludoBoards.clear();
    std::vector<std::string> boards = v.has("ludoBoards")
                                          ? v.getStrings("ludoBoards")
                                          : std::vector<std::string>{"GUI/Board0", "GUI/Board1", "GUI/Board2"};
    for (const auto& b : boards) ludoBoards.push_back(eng::Resources::loadTexture(b));
    configured_ = true;
}

void _init::awake() {
    // Registered before the two hooks are set, because they capture nothing and look the instance
    // up at each call. Once onDestroy() has cleared the pointer, the first answers false and the
    // second does nothing.
    g_instance = this;
    // The match asks for these through match_settings.h.
    ownScreensUp = [] {
        const _init* shell = instance();
        return shell && (shell->showInstructions || shell->showShare || shell->statistics.open);
    };
    leaveMatchToMainMenu = [] {
        if (_init* shell = instance()) shell->leaveToMainMenu();
    };
    // Without a configure() call the fields would lack their default pictures and boards, so an
    // empty set of values is applied before anything below uses them.
    if (!configured_) configure(eng::Params());
    // The seat tables are class-wide and may hold values from an earlier instance, so each of the
    // four seats is put back to "not in the match".
    for (int k = 0; k < 4; ++k) {
        GCPlayerStatus[k] = kNotInMatch;
        GCPlayerTurnOrder[k] = 0;
    }
    startUp();
    bindOperations();
}

// The order matters: the screen metrics set `myScale`, which picks the skin and the pause picture,
// and the rating panel must be looked up before it can be hidden.
void _init::startUp() {
    for (int k = 0; k < 4; ++k) {
        GCPlayerIds[k].clear();
        GCPlayerAlias[k].clear();
    }
    if (DebugMode) eng::Log::warning("Script in Debug Mode !!");
    applyScreenMetrics(true);

    // A missing key leaves the field as it is. The raised launch count is saved right away, so a
    // launch counts even if the app ends soon after: a stored 4 becomes 5.
    if (Preferences::hasKey("launchCount")) launchCount = Preferences::getInt("launchCount");
    if (Preferences::hasKey("lastlaunchCount")) lastlaunchCount = Preferences::getInt("lastlaunchCount");
    launchCount = countOneMore(launchCount);
    Preferences::setInt("launchCount", launchCount);
    Preferences::save();
    eng::Log::info("myScale: " + eng::Value(myScale).describe());

    // Skin and pause picture are chosen once, for the scale at start-up; update() recomputes the
    // scale but does not load them again.
    std::string suffix = skinSuffix(myScale);
    mySkin = eng::gui::Skin::load("GUI/" + suffix);
    pauseButtonImg = eng::Resources::loadTexture("GUI/GUI_Images" + suffix + "/PauseButton");

    myAppName = AppName;
    restoreLevelsAndSwitches();

    ratingPanelObject = eng::Scene::current().findAny(ratingPanelName_);
    // The pointer is kept after hiding the panel, so showRatingScreen() can switch the same object
    // on later.
    if (ratingPanelObject) ratingPanelObject->setActive(false);
    KavrenBanner = eng::Scene::current().findAny(bannerName_);
    appPlatform = "Android";

    // Debug mode skips this whole block: missing identities are not reported, `gameID` is not
    // taken from AndroidID, and the stored choice to hide the e-mail button is not read.
    if (!DebugMode) {
        if (AppName.empty() || AppName == "GameKit") eng::Log::error("AppName is NOT Set!");
        if (!AndroidID.empty()) gameID = AndroidID;
        else eng::Log::error("TS: NO gameID for Android is set in _init");
        if (Preferences::getString("showEmailButton") == "n") showEmailButton = false;
    }
    if (!frame) frame = eng::Texture::solid(frameColor);
    buildInstructionText();
    loadLanguages();
    // Must be settled before DownloadNews() may start the fetch on the next line.
    newsURL = serviceAddress(newsURL, kNewsPath);
    if (showNewsBox && appPlatform != "WebPlayer") DownloadNews();
}

void _init::restoreLevelsAndSwitches() {
    // Levels missing from the store are written with their current values; the flag lets one save
    // cover both and avoids a save when neither was missing.
    bool wrote = false;
    if (Preferences::hasKey("MusicLevel")) musicSlider = Preferences::getFloat("MusicLevel");
    else Preferences::setFloat("MusicLevel", musicSlider), wrote = true;
    if (Preferences::hasKey("SoundLevel")) soundSlider = Preferences::getFloat("SoundLevel");
    else Preferences::setFloat("SoundLevel", soundSlider), wrote = true;
    if (wrote) Preferences::save();
    tmpmusicSlider = musicSlider;
    if (Preferences::hasKey("onOff1")) {
        onOffSwitch = Preferences::getInt("onOff1") == 1;
        // The slider follows the switch to 0 or 1 because saveSettings() derives the switch from
        // the slider in landscape. Without this, saving there would overwrite the restored choice
        // with the slider's old position.
        onOffSlider = onOffSwitch ? 1.0f : 0.0f;
    }
    if (Preferences::hasKey("onOff2")) {
        onOffSwitch2 = Preferences::getInt("onOff2") == 1;
        onOffSlider2 = onOffSwitch2 ? 1.0f : 0.0f;
    }
}

void _init::loadLanguages() {
    const auto& codes = eng::Localization::languages();
    const std::string& current = eng::Localization::currentLanguage();
    numLangs = static_cast<int>(codes.size());
    // Index 0 stands if the current language is not in the list. Flags are added in the order of
    // the codes, so one index serves both lists.
    curLanguage = 0;
    langTex.clear();
    for (int k = 0; k < numLangs; ++k) {
        if (codes[k] == current) curLanguage = k;
        langTex.push_back(eng::Resources::loadTexture("Flags/" + codes[k]));
    }
}

// The main camera is created after "_init" in the scene: its height from
// the screen's shape is set here, once every object exists.
void _init::start() {
    setCameraHeight();
    getStoredPlayerNames();
}

void _init::setCameraHeight() {
    eng::Camera* cam = eng::Camera::main();
    float w = static_cast<float>(eng::Screen::width());
    // A width of 0 would make the division below fail, and a scene may have no main camera; the
    // height is then left alone.
    if (!cam || w <= 0) return;
    eng::Transform& t = cam->gameObject()->transform();
    eng::Vec3 p = t.localPosition();
    // Narrower screens lift the camera: 1080 x 1920 gives about 15.3, 1920 x 1080 about 4.8. Only
    // y changes; x and z keep their scene values.
    p.y = 8.6f * static_cast<float>(eng::Screen::height()) / w;
    t.setLocalPosition(p);
}

void _init::onDestroy() {
    if (g_instance == this) g_instance = nullptr;
}

// ------------------------------------------------------------------ per frame

void _init::applyScreenMetrics(bool scale) {
    // The measuring and scaling functions work on this copy, and the results go back to the fields
    // afterwards. Measuring comes first so that applyScale() sees the current screen size.
    GuiScale g{myScale, scaleFactor, isPortrait, screenW, screenH};
    measureScreen(g, static_cast<float>(eng::Screen::width()), static_cast<float>(eng::Screen::height()));
    if (scale) applyScale(g);
    myScale = g.myScale;
    scaleFactor = g.scaleFactor;
    isPortrait = g.isPortrait;
    screenW = g.screenW;
    screenH = g.screenH;
}

void _init::update() {
    applyScreenMetrics(true);
    // A request made while a popup is open stays pending until the popup closes. The flag is
    // cleared before the call, so one request runs the dialogue once.
    if (showUserDialogue && !showPopupWindow) {
        showUserDialogue = false;
        userDialogue();
    }
    oneSwitchAtATime();
    // The frame-rate text in the corner is a debug-mode aid.
    if (eng::GameObject* fps = eng::Scene::current().findAny(fpsTextName_))
        if (fps->activeSelf() != DebugMode) fps->setActive(DebugMode);
}

void _init::oneSwitchAtATime() {
    // The rule applies only when the scene enables both it and the second switch.
    if (!max1SwitchATimeEnable || !OnOffSwitch2Enable) return;
    // `lastSwitchOn` tells which switch is the newcomer when both are on. With 2 on and
    // remembered, turning 1 on clears 2 here and remembers 1, so the next test is skipped. With 1
    // remembered, turning 2 on passes this test by and clears 1 below.
    if (onOffSwitch && lastSwitchOn == 2) {
        onOffSwitch2 = false;
        lastSwitchOn = 1;
    }
    if (onOffSwitch2) {
        onOffSwitch = false;
        lastSwitchOn = 2;
    }
}

// ------------------------------------------------------------------ operations

void _init::getStoredPlayerNames() {
    // Names use indices 1 to 4, and index 0 stays empty. Each gets its default first, for player 1
    // the alias if there is one, and then a non-empty stored name replaces it.
    for (auto& n : playerName) n.clear();
    playerName[1] = !GCMyAlias.empty() ? GCMyAlias : initText("PLAYER1");
    playerName[2] = initText("PLAYER2");
    playerName[3] = initText("PLAYER3");
    playerName[4] = initText("PLAYER4");
    for (int k = 1; k <= 4; ++k) {
        std::string stored = Preferences::getString("playerName" + std::to_string(k));
        if (!stored.empty()) playerName[k] = stored;
    }
}

void _init::saveSettings() {
    showSettings = false;
    float storedSound = Preferences::getFloat("SoundLevel");
    // The key is checked as well as the value, since what a read returns for a missing key could
    // happen to equal the slider, and the level would then never be stored.
    if (!Preferences::hasKey("SoundLevel") || storedSound != soundSlider) {
        eng::Log::info("Sound level changed to " + eng::Value(soundSlider).describe() + " from " +
                       eng::Value(storedSound).describe());
        Preferences::setFloat("SoundLevel", soundSlider);
        // Runs after the new level is in the preferences, and only when the level changed; the
        // music controller below is initialized on every save.
        if (AudioController::inst) AudioController::inst->Initialize();
    }
    Preferences::setFloat("MusicLevel", musicSlider);
    if (MusicController::inst) MusicController::inst->Initialize();
    // Portrait takes the switches as they are. Landscape takes them from the sliders, where only a
    // position above the middle counts as on: 0.7 is on, 0.5 is off.
    if (isPortrait) {
        Preferences::setInt("onOff1", onOffSwitch ? 1 : 0);
        Preferences::setInt("onOff2", onOffSwitch2 ? 1 : 0);
    } else {
        onOffSwitch = onOffSlider > 0.5f;
        onOffSwitch2 = onOffSlider2 > 0.5f;
        Preferences::setInt("onOff1", onOffSwitch ? 1 : 0);
        Preferences::setInt("onOff2", onOffSwitch2 ? 1 : 0);
    }
    Preferences::save();
}

void _init::buildInstructionText() {
    instructionText = initText("INSTRUCTIONS_TITLE") + "\n" + initText("INSTRUCTIONS_BODY");
    for (int k = 2; k <= 4; ++k) {
        std::string title = initText("INSTRUCTIONS_TITLE" + std::to_string(k));
        // Sections 2 to 4 are optional: a title text of "0" drops the section, body included,
        // without stopping the search for later ones.
        if (title == "0") continue;
        instructionText += "\n\n" + title + "\n" + initText("INSTRUCTIONS_BODY" + std::to_string(k));
    }
}

// The match is exact and the codes are upper case, so "DE" gives "Deutsch", while "de" or an
// unlisted code falls back to "English".
std::string _init::langISOtoText(const std::string& iso) {
    static const std::pair<const char*, const char*> kNames[] = {
        {"EN", "English"},   {"DA", "Dansk"},    {"DE", "Deutsch"},  {"ES", "Español"},    {"FI", "Suomi"},
        {"FR", "Français"},  {"IT", "Italiano"}, {"JA", "Japanese"}, {"NL", "Nederlands"}, {"NO", "Norsk"},
        {"PT", "Português"}, {"RU", "Russian"},  {"SV", "Svenska"},  {"TH", "Thai"},       {"ZH", "Chinese"},
    };
    for (const auto& [code, name] : kNames)
        if (iso == code) return name;
    return "English";
}

// The main menu's back key: the quit-game dialog asks first (its Yes quits);
// a scene without one quits at once.
void _init::showExitGameScreen() {
    if (!eng::Messaging::send("RequesterQuitGame", "open")) eng::Application::get().requestQuit();
}

void _init::LudoSaveGame() { saveMatch(); }
void _init::LudoLoadGame() { loadMatch(); }

// Closes one layer per call, the popup before the settings screen. With both open, the first call
// leaves the settings visible and a second one closes them.
void _init::hideItem() {
    slide.tsEffectOut = false;
    if (showPopupWindow) showPopupWindow = false;
    else if (showSettings) showSettings = false;
}

void _init::showBanner(bool show) {
    // Uses the object found at start-up when there is one; otherwise the message goes out by name.
    if (KavrenBanner) eng::Messaging::sendTo(KavrenBanner, "show", show);
    else eng::Messaging::send(bannerName_, "show", show);
}

// This platform has no device rotation: the operations only recompute the
// GUI matrices for the current screen, half a second later as on a device.
void _init::screenToPortrait() {
    eng::Log::info("screenToPortrait");
    startRoutine(orientationRoutine());
}

void _init::screenToLandscapeLeft() {
    eng::Log::info("screenToLandscapeLeft");
    startRoutine(orientationRoutine());
}

eng::Routine _init::orientationRoutine() {
    // The old width and angle are noted before the wait; scale and screen centre are read after
    // it, so the matrices fit the screen as it is then.
    prevScreenWidth = static_cast<int>(screenW);
    prevMatrixAngle = matrixAngle;
    co_await eng::WaitForSeconds{0.5f};
    // The scale never drops below 1: a factor of 0.8 gives 1, while 1.5 stays 1.5.
    eng::Vec3 s = scaleFactor > 1 ? eng::Vec3{scaleFactor, scaleFactor, 1} : eng::Vec3{1, 1, 1};
    // Halves go to the even integer.
    eng::Vec3 c{std::nearbyint(eng::Screen::width() / 2.0f), std::nearbyint(eng::Screen::height() / 2.0f), 0};
    // Both matrices share centre and scale, but the overlay ignores `matrixAngle` and stays
    // upright.
    overlayMatrix = {c, 0, s};
    matrix = {c, matrixAngle, s};
}

// ------------------------------------------------------------------ user dialogue and hooks

void _init::userDialogue() {
    int count = 0;
    // The count goes on only for the same or an older app version. With 1.0 stored and 1.1 running
    // it restarts, so this run is number 1 and opens the share box; with 1.1 stored and a count of
    // 6 it is number 7 and opens the store page.
    if (Preferences::hasKey("userDialogueCount") && Preferences::hasKey("lastAppVersion") &&
        appVersion <= Preferences::getFloat("lastAppVersion")) {
        count = Preferences::getInt("userDialogueCount");
    } else {
        Preferences::setFloat("lastAppVersion", appVersion);
        Preferences::save();
    }
    int shown = countOneMore(count);
    // Stored before the step is taken, so the run counts even if the player leaves for the store
    // page and does not come back.
    Preferences::setInt("userDialogueCount", shown);
    Preferences::save();
    switch (dialogueStepFor(shown)) {
        // Only the store page: the game's star screen on top of it came
        // with no question and no way out that the player could see.
        case DialogueStep::RateInStore: AndroidRating(); break;
        case DialogueStep::OpenShare: showShare = true; break;
        case DialogueStep::MaybeShare:
            // Any other draw shows nothing, yet the run has already been counted.
            if (eng::Random::range(0, 3) == 1) showShare = true;
            break;
    }
}

// Reaches the operation that GameFunctions binds under this name, which opens the Android store
// page.
void _init::AndroidRating() { eng::Messaging::send("GameFunctions", "rateButtonPressed"); }

void _init::MacRating() { eng::openURL("https://apps.apple.com/app/id" + gameID + "?mt=12"); }

void _init::receiveFBUserId(const std::string& uid) {
    userId = uid;
    eng::Log::info("receiveFBUserId: UID=" + uid);
}

void _init::playerLoggedOut() {
    eng::Log::info("playerLoggedOut (GameCenter)");
    ++GCLoggedOutCount;
}
void _init::playerDataLoaded() { eng::Log::info("PlayerDataLoaded..."); }
void _init::loadPlayerDataFailed() { eng::Log::info("PlayerDataLoaded Failed!"); }

// The Android link is part of every message; the iPhone text and link follow only when
// `universalID` is set.
std::string _init::shareMessage() const {
    std::string msg = initText("PROMO_TEXT1") + " " + AppName + " " + initText("PROMO_TEXT2_ANDROID") + " " +
                      "https://play.google.com/store/apps/details?id=" + AndroidID;
    if (!universalID.empty())
        msg += "\n\n\n" + initText("IPHONE_LINK_TEXT") + " " + "https://apps.apple.com/app/id" + universalID;
    return msg;
}

void _init::showRatingScreen() {
    // Without a rating screen in the scene the menu must not vanish.
    bool shown = true;
    // Looked up again in case the panel was not in the scene at start-up. If there is still none,
    // the message is tried by name, and its result decides whether the menu gives way.
    if (!ratingPanelObject) ratingPanelObject = eng::Scene::current().findAny(ratingPanelName_);
    if (ratingPanelObject) ratingPanelObject->setActive(true);
    else shown = eng::Messaging::send(ratingPanelName_, "show", true);
    if (shown) showExternalGUI = true;
}

void _init::bindOperations() {
    // A call by name without a value means "on", matching the default argument of DownloadNews().
    // The other flag operations convert the value they get directly.
    bind("DownloadNews", [this](const eng::Value& v) { DownloadNews(v.isNone() ? true : v.asBool()); });
    bind("OpenLink", [this] { OpenLink(); });
    bind("getStoredPlayerNames", [this] { getStoredPlayerNames(); });
    bind("saveSettings", [this] { saveSettings(); });
    bind("buildInstructionText", [this] { buildInstructionText(); });
    bind("showBG", [this] { showBG(); });
    bind("setShowPanelUI", [this](const eng::Value& v) { setShowPanelUI(v.asBool()); });
    bind("showExitGameScreen", [this] { showExitGameScreen(); });
    bind("resetStatistics", [this] { resetStatistics(); });
    bind("returnFromExitScreen", [this] { returnFromExitScreen(); });
    bind("showHideExternalGui", [this](const eng::Value& v) { showHideExternalGui(v.asBool()); });
    bind("screenToPortrait", [this] { screenToPortrait(); });
    bind("screenToLandscapeLeft", [this] { screenToLandscapeLeft(); });
    bind("LudoSaveGame", [this] { LudoSaveGame(); });
    bind("LudoLoadGame", [this] { LudoLoadGame(); });
    bind("hideItem", [this] { hideItem(); });
    bind("leaveToMainMenu", [this] { leaveToMainMenu(); });
    bind("userDialogue", [this] { userDialogue(); });
    bind("AndroidRating", [this] { AndroidRating(); });
    // This and the game centre entries with empty bodies are bound too, so a message sent to those
    // names still finds an operation.
    bind("iOS_Rating", [this] { iOS_Rating(); });
    bind("MacRating", [this] { MacRating(); });
    bind("receiveFBUserId", [this](const eng::Value& v) { receiveFBUserId(v.asText()); });
    bind("initGameCenter", [this] { initGameCenter(); });
    bind("playerAuthenticated", [this] { playerAuthenticated(); });
    bind("playerFailedToAuthenticate", [this](const eng::Value& v) { playerFailedToAuthenticate(v.asText()); });
    bind("playerLoggedOut", [this] { playerLoggedOut(); });
    bind("playerDataLoaded", [this] { playerDataLoaded(); });
    bind("loadPlayerDataFailed", [this] { loadPlayerDataFailed(); });
}

}  // namespace ludo

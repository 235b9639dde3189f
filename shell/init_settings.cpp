// `_init`'s popup window, settings screen and language selector.
#include "audio/music_controller.h"
#include "audio/sound_effects.h"
#include "engine/core/application.h"
#include "engine/core/messaging.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/gui/gui.h"
#include "engine/gui/gui_layout.h"
#include "engine/gui/key_edges.h"
#include "engine/locale/localization.h"
#include "engine/prefs/preferences.h"
#include "match/match_entry.h"
#include "shell/init.h"
#include "shell/nocta_gui.h"

namespace ludo {
namespace gui = eng::gui;
namespace lay = eng::gui::layout;
using eng::Rect;

namespace {
constexpr int kClick = 0;
constexpr float kLevelLabelWidth = 110;  // the words before the two level sliders
std::string initText(const std::string& key) { return eng::Localization::text(key, "INIT"); }
// An index outside the vector gives a null picture instead of a read past its end. The settings
// screen and the language list index by a language number or board number, not by the count of
// loaded pictures.
eng::TextureRef at(const std::vector<eng::TextureRef>& v, int i) {
    return i >= 0 && i < static_cast<int>(v.size()) ? v[i] : nullptr;
}
}  // namespace

// ------------------------------------------------------------------ popup

void _init::drawPopupWindow() {
    Frame f = layout(true);
    float s = f.s;
    Rect r = isPortrait ? Rect(f.cx() - 150 * s, f.cy() - 108 * s, 300 * s, 176 * s)
                        : Rect(f.cx() - 200 * s, f.cy() - 78 * s, 400 * s, 156 * s);
    gui::Window(
        1, r, [this](int) { DoPopup(); }, popupText, "PopupWindow");
}

void _init::DoPopup() {
    float s = myScale;
    // A press that began before this popup (or its latest text) opened does
    // not reach its buttons: the touch that confirmed a winning move is
    // still down when the finisher's message appears under it. The buttons
    // still look live; they bid for the press as disabled, which swallows it.
    // A key pressed after it opened arms it as a new press does (Enter on
    // the key focus).
    const eng::GuiPass pass = eng::GuiEvent::current().pass;
    if ((pass == eng::GuiPass::PointerDown || pass == eng::GuiPass::KeyDown) &&
        eng::Time::frameCount > popupOpenedFrame)
        popupArmed_ = true;
    gui::enabled = popupArmed_ || pass == eng::GuiPass::Repaint || pass == eng::GuiPass::Layout;
    if (popupYesRoutine.empty() || popupYesRoutine == "waitOkPressed") {
        Rect okRect = isPortrait ? Rect(90 * s, 116 * s, 120 * s, 42 * s) : Rect(140 * s, 96 * s, 120 * s, 42 * s);
        if (gui::Button(okRect, "Ok")) {
            tsEffect = 4;
            playSound(kClick);
            if (popupYesRoutine == "waitOkPressed") popupOkPressed = true;
        }
        return;
    }
    Rect yesRect = isPortrait ? Rect(10 * s, 118 * s, 120 * s, 40 * s) : Rect(70 * s, 98 * s, 120 * s, 40 * s);
    if (gui::Button(yesRect, "Yes")) {
        tsEffect = 4;
        playSound(kClick);
        std::string routine = popupYesRoutine;
        eng::Messaging::sendTo(gameObject(), routine);
    }
    Rect noRect = isPortrait ? Rect(170 * s, 118 * s, 120 * s, 40 * s) : Rect(210 * s, 98 * s, 120 * s, 40 * s);
    if (gui::Button(noRect, "No")) {
        tsEffect = 4;
        playSound(kClick);
    }
}

// ------------------------------------------------------------------ settings screen

void _init::drawSettings() {
    showBG();
    Frame f = layout(true);
    float s = f.s, W = f.W, left = f.left(), top = f.top(), right = f.right(), bottom = f.bottom(), cx = f.cx(),
          cy = f.cy();

    // Opened from a match it is the pause screen, and says so.
    if (!showMainMenu) gui::Label(Rect(left, top + 8 * s, W, 40 * s), initText("PAUSE_TITLE"));
    // Each level's slider says what it sets.
    musicSlider = NoctaGUI::HorizontalSliderWithLabel(Rect(left + 20 * s, top + 60 * s, W - 40 * s, 42 * s),
                                                      kLevelLabelWidth, musicSlider, 0, 1, initText("MUSIC_LEVEL"),
                                                      "musicSlider", "musicSliderThumb", "SliderLabel", s);
    soundSlider = NoctaGUI::HorizontalSliderWithLabel(Rect(left + 20 * s, top + 110 * s, W - 40 * s, 42 * s),
                                                      kLevelLabelWidth, soundSlider, 0, 1, initText("SOUND_LEVEL"),
                                                      "musicSlider", "soundSliderThumb", "SliderLabel", s);

    Rect flag;
    if (isPortrait) {
        onOffSwitch =
            gui::Toggle(Rect(left + 20 * s, top + 160 * s, 240 * s, 26 * s), onOffSwitch, initText("ONOFFSW_TXT"));
        flag = {right - 40 * s, top + 160 * s, 32 * s, 32 * s};
    } else {
        onOffSlider = NoctaGUI::OnOffSwitchWithLabel(Rect(left + 20 * s, cy, 335 * s, 42 * s), onOffSlider,
                                                     initText("ONOFFSW_TXT"), "onOffSlider", "onOffSliderThumb",
                                                     "SliderLabel", s);
        flag = {right - 40 * s, cy, 32 * s, 32 * s};
    }
    if (gui::Button(flag, gui::Content(at(langTex, curLanguage)), "AlertRed")) showLanguageSelector = true;
    if (OnOffSwitch2Enable) {
        if (isPortrait)
            onOffSwitch2 = gui::Toggle(Rect(left + 20 * s, top + 200 * s, 280 * s, 26 * s), onOffSwitch2,
                                       initText("ONOFFSW2_TXT"));
        else
            onOffSlider2 = NoctaGUI::OnOffSwitchWithLabel(Rect(left + 20 * s, cy + 60 * s, 335 * s, 42 * s),
                                                          onOffSlider2, initText("ONOFFSW2_TXT"), "onOffSlider",
                                                          "onOffSliderThumb", "SliderLabel", s);
    }

    // The preview only shows the board; the chooser opens from its own button.
    gui::Button(Rect(cx - 64 * s, top + 230 * s, 128 * s, 128 * s), gui::Content(at(ludoBoards, activeBoard())),
                "AlertRed");
    if (gui::Button(Rect(cx - 100 * s, top + 358 * s, 200 * s, 36 * s), initText("CHANGE_BOARD")))
        eng::Messaging::send("Panel-BoardChooser", "OpenBoardChooser");

    // The music follows the slider while it is dragged, at most once per
    // 11 passes; the sound level waits for saveSettings.
    if (++musicSliderUpdateCounter > 10 && musicSlider != tmpmusicSlider) {
        tmpmusicSlider = musicSlider;
        musicSliderUpdateCounter = 0;
        eng::Preferences::setFloat("MusicLevel", musicSlider);
        eng::Preferences::save();
        if (MusicController::inst) MusicController::inst->Initialize();
    }

    // Bands along the top and bottom edges, fixed while the screen slides,
    // a light shade; RESUME and MAIN_MENU are drawn after them, on top:
    // under a band they looked switched off.
    const eng::Color tint = gui::color;
    gui::color.a = tint.a * 0.2f;
    gui::Box(Rect(-60 * s, -260 * s, W + 120 * s, 305 * s));
    gui::Box(Rect(-60 * s, f.H - 50 * s, W + 120 * s, 320 * s));
    gui::color = tint;

    if (gui::Button(Rect(right - 125 * s, bottom - 45 * s, 120 * s, 42 * s), initText("RESUME")) ||
        eng::gui::keyWentUpInPass(eng::Key::Escape)) {
        if (!showMainMenu) gameIsPlaying = true;
        else showBanner(true);
        saveSettings();
        playSound(kClick);
        eng::Messaging::send("AdsController", "showInterstitial");
    }

    if (!showMainMenu && gui::Button(Rect(left + 5 * s, bottom - 45 * s, 150 * s, 42 * s), initText("MAIN_MENU")))
        leaveToMainMenu();
}

void _init::leaveToMainMenu() {
    showMainMenu = true;
    saveSettings();
    showBanner(true);
    playSound(kClick);
    eng::Messaging::send("AdsController", "showInterstitial");
}

// ------------------------------------------------------------------ language selector

void _init::drawLanguageSelector() {
    showBG();
    Frame f = layout(true);
    float s = f.s;
    const auto& codes = eng::Localization::languages();
    int chosen = -1;
    lay::BeginArea(Rect(f.left(), f.top(), f.W, f.H - 60 * s));
    lay::BeginHorizontal();
    lay::FlexibleSpace();
    lay::BeginVertical();
    lay::FlexibleSpace();
    scrollView = lay::BeginScrollView(scrollView, {lay::Width(f.W - 40 * s)});
    for (int i = 0; i < static_cast<int>(codes.size()); ++i) {
        lay::BeginHorizontal();
        lay::Space(20 * s);
        if (lay::Button(gui::Content(at(langTex, i)), "AlertRed", {lay::Width(32 * s), lay::Height(32 * s)}))
            chosen = i;
        lay::Space(20 * s);
        lay::Label(langISOtoText(codes[i]), {lay::Width(150 * s)});
        lay::EndHorizontal();
    }
    lay::EndScrollView();
    lay::FlexibleSpace();
    lay::EndVertical();
    lay::FlexibleSpace();
    lay::EndHorizontal();
    lay::EndArea();

    if (chosen >= 0) {
        std::string code = codes[chosen];
        eng::Localization::setLanguage(code);
        curLanguage = chosen;
        eng::Preferences::setString(eng::Localization::lastLanguagePrefKey(), code);
        eng::Preferences::save();
        buildInstructionText();
        showLanguageSelector = false;
    }
    if (gui::Button(Rect(f.cx() - 80 * s, f.bottom() - 45 * s, 160 * s, 40 * s), initText("BACK")))
        showLanguageSelector = false;
}

}  // namespace ludo

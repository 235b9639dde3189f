// `_init`'s GUI pass: main menu, players menu, pause button, debug button,
// instructions, share box and chat, and the slide transition.
#include <algorithm>

#include "audio/sound_effects.h"
#include "engine/core/application.h"
#include "engine/core/messaging.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/gui/gui.h"
#include "engine/gui/key_edges.h"
#include "engine/gui/skin.h"
#include "engine/locale/localization.h"
#include "engine/prefs/preferences.h"
#include "match/match_entry.h"
#include "shell/init.h"

namespace ludo {
namespace gui = eng::gui;
using eng::Rect;

namespace {
// Draws the shell's menus and panels and acts on their buttons. onGUI() is the entry: it works out
// from the screen flags whether a panel covers the menu, draws whatever is open, and moves the
// slide along. The draw methods are also the controls, since a button's call returns true when it
// is pressed and the branch then changes the flags. Those flags are the only link between screens,
// so the order of tests in onGUI() decides what a change affects in the same pass.
constexpr int kClick = 0;
constexpr int kClose = 2;
std::string initText(const std::string& key) { return eng::Localization::text(key, "INIT"); }

// The back key released over a panel that it closes: the release is used
// up, so that no screen revealed in the same frame takes it too.
bool closedByBackKey() {
    // Leaves the event alone unless the key really went up, so other keys still reach the controls
    // drawn later.
    if (!eng::gui::keyWentUpInPass(eng::Key::Escape)) return false;
    eng::gui::consumeKeyEvent();
    return true;
}
}  // namespace

// Gathers scale, screen size and, on request, the slide's offset for one draw call. Screens that
// slide pass true; the main menu, players menu, statistics and pause button pass false and stay
// put.
_init::Frame _init::layout(bool withOffset) const {
    Frame f;
    f.s = myScale;
    f.W = screenW;
    f.H = screenH;
    if (withOffset) {
        f.ox = slide.offset.x;
        f.oy = slide.offset.y;
    }
    return f;
}

void _init::showBG() {
    // Used as alpha: 0 draws nothing and 1 is solid.
    gui::color.a = bgTransparency;
    gui::DrawTexture(Rect(0, 0, screenW, screenH), frame);
    // Goes back to 1, not to the earlier alpha, so a caller with its own alpha must set it after
    // showBG().
    gui::color.a = 1;
}

void _init::onGUI() {
    if (mySkin) gui::setSkin(mySkin);
    gui::depth = 0;
    // The matrix never shrinks the GUI: a factor of 0.5 gives 1, a factor of 2 gives 2.
    gui::setMatrix(scaleFactor > 1 ? scaleFactor : 1.0f);
    // Worked out once, before drawing, so a panel opened by a button in this pass counts only from
    // the next one. The language selector needs no entry, as it opens from the settings screen and
    // showSettings stays true under it.
    masterGUITrigger = showPopupWindow || showSettings || showExternalGUI || selectPlayers || showInputChat ||
                       showInstructions || showShare || statistics.open;
    // A new frame number means a new popup or a new text. Its buttons are disarmed once, and
    // DoPopup() arms them at the first press in a later frame.
    if (popupOpenedFrame != popupSeenFrame_) {
        popupSeenFrame_ = popupOpenedFrame;
        popupArmed_ = false;
    }

    // The popup is modal: the screens under it stay drawn but only its own
    // buttons act, and the back and Menu keys reach nothing below it (the
    // shell's pass runs before the match screen's).
    const bool modal = showPopupWindow;
    if (modal && (eng::gui::keyWentDownInPass(eng::Key::Escape) || eng::gui::keyWentUpInPass(eng::Key::Escape) ||
                  eng::gui::keyWentDownInPass(eng::Key::Menu) || eng::gui::keyWentUpInPass(eng::Key::Menu)))
        eng::gui::consumeKeyEvent();
    // modal is a copy taken before drawing. If the popup goes away during this pass, the screens
    // around it still stay disabled until the end of the pass.
    gui::enabled = !modal;

    if (showMainMenu && !masterGUITrigger) drawMainMenu();
    if (gameIsPlaying && selectPlayers) drawPlayersMenu();
    if (gameIsPlaying && showInGamePauseButton && !masterGUITrigger) drawPauseButton();
    // Works even when the pause button is hidden. If that button was pressed in this same pass,
    // gameIsPlaying is already false and pause() does not run twice.
    if (gameIsPlaying && !masterGUITrigger && eng::gui::keyWentUpInPass(eng::Key::Menu)) pause();
    if (DebugMode && !masterGUITrigger) {
        Frame f = layout(false);
        if (gui::Button(Rect(f.right() - 160 * f.s, f.cy() + 70 * f.s, 150 * f.s, 40 * f.s), "Test Rating"))
            showRatingScreen();
        // The dialog kit's gallery: every kind of dialog to see and try.
        if (gui::Button(Rect(f.right() - 160 * f.s, f.cy() + 120 * f.s, 150 * f.s, 40 * f.s), "Dialogs"))
            eng::Messaging::send("DialogGallery", "open");
    }

    // Comes before the panels so that their tests below see what hideItem() has changed. Unscaled
    // time keeps the slide independent of the game's time scale.
    if (slide.update(eng::Time::unscaledDeltaTime, tsEffect)) hideItem();

    if (statistics.open) drawStatistics();
    if (showPopupWindow) {
        gui::enabled = true;
        drawPopupWindow();
        gui::enabled = !modal;
    }
    // The language selector and the panel UI only hide the settings. showSettings stays set, so
    // the screen is back when they close.
    if (showSettings && !showLanguageSelector && !showPanelUI) drawSettings();
    if (showLanguageSelector) drawLanguageSelector();
    if (showInstructions) drawInstructions();
    // A share box requested while a popup is up waits for it, because showShare is kept.
    if (showShare && !showPopupWindow) drawShareBox();
    if (chatEnable) drawChat();
    // The match screen's pass follows this one and must not inherit the disabled state.
    gui::enabled = true;
}

// Five buttons of 180 by 40 units, 50 apart, from cy - 100 down to cy + 140. drawNewsBox() relies
// on that lower edge in portrait.
void _init::drawMainMenu() {
    Frame f = layout(false);
    float s = f.s, x = f.cx() - 90 * s;
    if (gui::Button(Rect(x, f.cy() - 100 * s, 180 * s, 40 * s), initText("PLAY"))) {
        showMainMenu = false;
        gameIsPlaying = true;
        getStoredPlayerNames();
        playSound(kClick);
        showBanner(false);
    }
    if (gui::Button(Rect(x, f.cy() - 50 * s, 180 * s, 40 * s), initText("SETTINGS"))) {
        showSettings = true;
        // slide.update() gets this value later in the same pass.
        tsEffect = 1;
        playSound(kClick);
        showBanner(false);
    }
    if (gui::Button(Rect(x, f.cy(), 180 * s, 40 * s), initText("MENU_INSTRUCTIONS"))) {
        showInstructions = true;
        playSound(kClick);
    }
    if (gui::Button(Rect(x, f.cy() + 50 * s, 180 * s, 40 * s), initText("SHARE"))) {
        playSound(kClick);
        eng::Messaging::send("GameFunctions", "openNativeShare");
    }
    // Drawn after the SHARE button so that the picture lies on it, 4 units in from its left and
    // top edges.
    if (shareButton) gui::DrawTexture(Rect(f.cx() - 86 * s, f.cy() + 54 * s, 30 * s, 30 * s), shareButton);
    if (gui::Button(Rect(x, f.cy() + 100 * s, 180 * s, 40 * s), initText("STATISTICS"))) {
        statistics.open = true;
        playSound(kClick);
        showBanner(false);
    }
    if (showNewsBox) drawNewsBox();
    // Acts on the press, while the panels close on the release. The release that closes a panel
    // therefore cannot also bring up the exit question.
    if (eng::gui::keyWentDownInPass(eng::Key::Escape)) showExitGameScreen();
}

void _init::drawStatistics() {
    showBG();
    Frame f = layout(false);
    if (statistics.draw(f.left(), f.top(), f.W, f.H, f.s, !showPopupWindow)) {
        playSound(kClick);
        // The last argument is a method name: DoPopup() sends it to this object on Yes. Rename
        // resetStatistics() and this string together.
        showPopup(initText("STATS_RESET_QUESTION"), 0, "resetStatistics");
    }
    // onGUI() calls this method only while the screen is open, so a false flag here means it was
    // closed in this very pass, and the sound and banner come once.
    if (!statistics.open) {
        playSound(kClose);
        showBanner(true);
    }
}

void _init::resetStatistics() { DeviceStatistics::reset(); }

// Step 1 asks for the number of players and step 3 for their names. Each way out sets the step
// back to 1 or leaves it there, so the menu starts with the number next time.
void _init::drawPlayersMenu() {
    showBG();
    Frame f = layout(false);
    float s = f.s, cx = f.cx(), cy = f.cy();
    Rect back(cx - 80 * s, f.bottom() - 45 * s, 160 * s, 40 * s);
    if (playerMenuStep == 1) {
        gui::Label(Rect(cx - 150 * s, cy - 150 * s, 300 * s, 40 * s), initText("NUM_PLAYERS"));
        float t = -100;
        for (int n = 1; n <= 4; ++n) {
            // Skips the step of t as well, so no gap is left: without single player, the button
            // for 2 moves up to cy - 100.
            if (n == 1 && !singlePlayerEnable) continue;
            // The button has no content of its own; its look comes from the skin, which must have
            // styles Players1 to Players4.
            std::string style = "Players" + std::to_string(n);
            if (gui::Button(Rect(cx - 150 * s, cy + t * s, 128 * s, 48 * s), gui::Content(), style)) {
                players = n;
                playSound(kClick);
                // With a single step the choice of number ends the menu; otherwise the names
                // follow.
                if (playerMenuStepCount == 1) {
                    playerMenuStep = 1;
                    selectPlayers = false;
                } else {
                    playerMenuStep = 3;
                }
            }
            t += 50;
        }
        if (gui::Button(back, initText("BACK")) || eng::gui::keyWentUpInPass(eng::Key::Escape)) {
            selectPlayers = false;
            playSound(kClick);
            backFromPlayersMenu();
        }
    } else if (playerMenuStep == 3) {
        gui::Label(Rect(cx - 150 * s, cy - 150 * s, 300 * s, 40 * s), initText("PLAYER_NAMES"));
        // Names are counted from 1, and the second test keeps the index within the four that are
        // stored.
        for (int i = 1; i <= players && i <= 4; ++i) {
            gui::SetNextControlName("name" + std::to_string(i));
            playerName[i] = gui::TextField(Rect(cx - 150 * s, cy - 100 * s + 50 * s * (i - 1), 300 * s, 48 * s),
                                           playerName[i], maxNameSize);
        }
        // Sits below the last name field: with 2 players that field ends at cy - 2 and the button
        // starts at cy + 10.
        if (gui::Button(Rect(cx - 150 * s, cy - 90 * s + 50 * s * players, 100 * s, 40 * s), initText("OK"))) {
            playerMenuStep = 1;
            selectPlayers = false;
            // Writes all four names, so with 2 players the names 3 and 4 are stored as they stand.
            for (int i = 1; i <= 4; ++i) eng::Preferences::setString("playerName" + std::to_string(i), playerName[i]);
            eng::Preferences::save();
            playSound(kClick);
        }
        // Goes back one step only. Names typed so far stay in playerName but are not stored.
        if (gui::Button(back, initText("BACK")) || eng::gui::keyWentUpInPass(eng::Key::Escape)) {
            playerMenuStep = 1;
            playSound(kClick);
        }
    }
}

void _init::drawPauseButton() {
    Frame f = layout(false);
    float s = f.s;
    pauseButX = pauseButtonShowLeftSide ? f.right() - 50 * s : f.left() + 15 * s;
    pauseButY = pauseButtonShowLower ? f.bottom() - 37 * s : f.top() + 10 * s;
    if (gui::Button(Rect(pauseButX, pauseButY, 35 * s, 35 * s), gui::Content(pauseButtonImg), "AlertRed")) pause();
}

// showMainMenu stays false, which is how drawSettings() knows that it is the pause screen and that
// RESUME must set gameIsPlaying again.
void _init::pause() {
    showSettings = true;
    gameIsPlaying = false;
    playSound(kClick);
}

void _init::drawInstructions() {
    showBG();
    // The text and the close button slide, while the backdrop from showBG() stays fixed over the
    // whole screen.
    Frame f = layout(true);
    float s = f.s;
    // The text starts below the close button, which keeps the top-right corner.
    gui::Label(Rect(f.left() + 10 * s, f.top() + 45 * s, f.W - 20 * s, f.H - 55 * s), instructionText, "ButtonTiny");
    if (gui::Button(Rect(f.right() - 30 * s, f.top() + 10 * s, 30 * s, 30 * s), gui::Content(), "xButton") ||
        closedByBackKey()) {
        showInstructions = false;
        playSound(kClose);
    }
}

void _init::drawShareBox() {
    Frame f = layout(true);
    float s = f.s;
    // A fixed alpha in place of showBG(), so bgTransparency has no effect on this box.
    gui::color.a = 0.95f;
    gui::DrawTexture(Rect(0, 0, f.W, f.H), frame);
    gui::color.a = 1;
    float h = isPortrait ? 200 : 150;
    std::string text = initText("PROMO_TITLE") + "\n\n" + initText("PROMO_BODY1") + " " + AppName + " " +
                       initText("PROMO_BODY2") + "\n\n" + initText("PROMO_BODY3");
    // Clear of the close button in the top-right corner.
    gui::Label(Rect(f.left() + 20 * s, f.top() + 20 * s, f.W - 60 * s, h * s), text);
    float t = isPortrait ? 0 : 20;
    if (gui::Button(Rect(f.cx() - 128 * s, f.cy() + t * s, 256 * s, 40 * s), "Share")) {
        showShare = false;
        playSound(kClick);
        eng::Messaging::send("GameFunctions", "openNativeShareWithMessage", shareMessage());
    }
    // Its close button or the back key (released, as on the other screens;
    // the key goes no further).
    if (gui::Button(Rect(f.right() - 30 * s, f.top() + 10 * s, 30 * s, 30 * s), gui::Content(), "xButton") ||
        closedByBackKey()) {
        showShare = false;
        playSound(kClose);
    }
}

// Two independent parts: the bubble with a received message, and the panel for writing one. Both
// can show at once.
void _init::drawChat() {
    Frame f = layout(true);
    float s = f.s, cx = f.cx(), cy = f.cy(), top = f.top();
    // The value is also the bubble's colour code; 0 means no message.
    if (showChatMessage > 0) {
        eng::TextureRef bubble;
        switch (showChatMessage) {
            case kBubbleRed: bubble = chatTexRed; break;
            case kBubbleGreen: bubble = chatTexGreen; break;
            case kBubbleBlue: bubble = chatTexBlue; break;
            case kBubbleYellow: bubble = chatTexYellow; break;
            default: break;
        }
        // At most the screen's width (less a margin): at scale 2 the bubble's
        // 768 units ran past both edges of a 620 wide screen.
        const float k = std::min(1.0f, (f.W - 16) / (384 * s));
        // With s = 2 and a width of 620, k is 604 / 768, about 0.79, so the bubble is 604 wide and
        // about 302 high. At k = 1 it keeps its full size.
        if (bubble) gui::DrawTexture(Rect(cx - 192 * s * k, top + 80 * s, 384 * s * k, 192 * s * k), bubble);
        // The message text is itself the button that dismisses the bubble. Its inset is scaled by
        // k too, so it stays inside the picture.
        if (gui::Button(Rect(cx - 120 * s * k, top + 80 * s + 50 * s * k, 230 * s * k, 70 * s * k), chatMessage,
                        "Chat"))
            showChatMessage = 0;
    }
    if (!showInputChat) return;
    showBG();
    Rect header, area, send, close;
    if (isPortrait) {
        header = {cx - 155 * s, top + 10 * s, 310 * s, 65 * s};
        area = {cx - 155 * s, top + 75 * s, 310 * s, 80 * s};
        send = {cx - 60 * s, top + 162 * s, 120 * s, 40 * s};
        close = {cx + 135 * s, top + 10 * s, 30 * s, 30 * s};
    } else {
        header = {cx - 220 * s, cy - 150 * s, 440 * s, 40 * s};
        area = {cx - 220 * s, cy - 105 * s, 360 * s, 80 * s};
        send = {cx + 140 * s, cy - 103 * s, 100 * s, 40 * s};
        close = {cx + 210 * s, cy - 160 * s, 30 * s, 30 * s};
    }
    gui::Label(header, initText("CHAT_PHEADER"));
    chatMessageOut = gui::TextArea(area, chatMessageOut, 80);
    if (gui::Button(send, initText("SEND"))) {
        handOverChat(chatMessageOut);
        playSound(kClick);
        showInputChat = false;
    }
    // Leaves chatMessageOut as typed; nothing is handed over.
    if (gui::Button(close, gui::Content(), "xButton") || closedByBackKey()) {
        showInputChat = false;
        playSound(kClose);
    }
}

}  // namespace ludo

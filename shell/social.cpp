/*
 * Prepares the share text once in start and sends it out on request. Each share runs as a routine
 * that reports the event, in Image mode saves the picture and waits, and then calls shareOut,
 * which fills the clipboard and sets the confirmation with its end time. onGUI draws that
 * confirmation with the shell's skin and scale until the time has passed. A share asked for before
 * start has filled socialMessage would have no text to send.
 */
#include "shell/social.h"

#include <algorithm>
#include <cstdio>

#include "engine/analytics/analytics.h"
#include "engine/core/application.h"
#include "engine/core/clipboard.h"
#include "engine/core/log.h"
#include "engine/core/messaging.h"
#include "engine/core/object.h"
#include "engine/core/params.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/gui/gui.h"
#include "engine/gui/skin.h"
#include "engine/locale/localization.h"
#include "shell/game_functions.h"
#include "shell/init.h"

namespace ludo {

std::string buildSocialMessage(const std::string& gameName, const std::string& androidLink,
                               const std::string& iosLink) {
    std::string text = "Check out this game: '" + gameName + "'\n\nAndroid: " + androidLink;
    // No iOS link without an app id: a store address ending in "/id" leads nowhere.
    if (!iosLink.empty()) text += "\niPhone/iPad: " + iosLink;
    return text;
}

void reportShareEvent(const std::string& event) {
    eng::Log::info("Analytics event: " + event);
    eng::Analytics::logEvent(event);
}

void Social::configure(const eng::Params& v) {
    std::string pic = v.getString("sharePic", "");
    if (!pic.empty()) sharePic = eng::Resources::loadTexture(pic);
    // Only the exact text "Image" selects the picture mode; every other value, a different case
    // included, means Text.
    shareMode = v.getString("shareMode", "Text") == "Image" ? ShareMode::Image : ShareMode::Text;
}

void Social::awake() {
    bind("openNativeShare", [this] { openNativeShare(); });
    bind("openNativeShareWithMessage", [this](const eng::Value& v) { openNativeShareWithMessage(v.asText()); });
    bind("rateButton", [this] { rateButton(); });
    bind("moreGames", [this] { moreGames(); });
    guiDepth = -10;  // the confirmation shows above the menus
}

// After GameFunctions' start-up (its awake), which fills androidID.
void Social::start() {
    gameFunctions = eng::Scene::current().findAny("GameFunctions");
    GameFunctions* gf = gameFunctions ? gameFunctions->getComponent<GameFunctions>() : nullptr;
    if (!gf) {
        eng::Log::warning("Social: no GameFunctions on the object \"GameFunctions\"; the share text has no links");
        socialMessage = buildSocialMessage("", "", "");
        return;
    }
    std::string android = gf->bitlyAndroid.empty() ? gf->androidStoreLink() : gf->bitlyAndroid;
    // A short link wins, then the store link. With neither a short link nor an app id the string
    // stays empty, which makes buildSocialMessage leave out the iPhone line.
    std::string ios = !gf->bitlyIOS.empty() ? gf->bitlyIOS : gf->iTunesID.empty() ? std::string() : gf->iosStoreLink();
    socialMessage = buildSocialMessage(gf->gameName, android, ios);
}

void Social::openNativeShare() { startRoutine(shareRoutine(socialMessage)); }

void Social::openNativeShareWithMessage(const std::string& text) {
    startRoutine(shareRoutine(text.empty() ? socialMessage : text));
}

// Both requests go by object name and not through gameFunctions, so they do not depend on what
// start found.
void Social::rateButton() { eng::Messaging::send("GameFunctions", "rateButtonPressed"); }
void Social::moreGames() { eng::Messaging::send("GameFunctions", "showOtherGames"); }

std::string Social::picturePath() { return eng::Application::get().info.dataPath + "/" + kPictureFile; }

// Returns true only when the finished PNG has its final name. The buffer must hold at least four
// bytes per pixel, so a 100 by 50 picture needs 20000; width is widened first so that the product
// is not computed in int.
bool Social::writePicture() {
    // Pictures keep no pixels once on the GPU (or headless): decode them again.
    if (!sharePic || !sharePic->valid() || !sharePic->ensurePixels() ||
        sharePic->rgba.size() < static_cast<std::size_t>(sharePic->width) * sharePic->height * 4) {
        eng::Log::warning("Social: no share picture to attach");
        return false;
    }
    // Written beside and renamed over the old file, so a share never finds
    // half a picture.
    std::string file = picturePath(), partial = file + ".part";
    if (!eng::Resources::writePng(partial, sharePic->width, sharePic->height, sharePic->rgba.data()) ||
        std::rename(partial.c_str(), file.c_str()) != 0) {
        // The rename is tried only after a successful write; a failure of either step ends here
        // and removes the partial file.
        std::remove(partial.c_str());
        eng::Log::error("Social: cannot write " + file);
        return false;
    }
    return true;
}

// The text is taken by value because the routine still needs it after the wait, when the caller's
// string may be gone.
eng::Routine Social::shareRoutine(std::string text) {
    reportShareEvent("Share-PressedShareButton");
    if (shareMode == ShareMode::Text) {
        shareOut(text, false);
        co_return;
    }
    // A failed picture does not stop the share: the text still goes out and the confirmation
    // leaves out the picture line.
    bool picture = writePicture();
    co_await eng::WaitForSeconds{0.5f};
    shareOut(text, picture);
}

void Social::shareOut(const std::string& text, bool withPicture) {
    // The share's subject and title: the game's name.
    GameFunctions* gf = gameFunctions ? gameFunctions->getComponent<GameFunctions>() : nullptr;
    std::string subject = gf ? gf->gameName : "";
    bool copied = eng::Clipboard::set(text);
    eng::Log::info("Share \"" + subject + "\": " + (copied ? "text on the clipboard" : "clipboard refused") +
                   (withPicture ? ", picture " + picturePath() : ""));
    confirmation_ = eng::Localization::text(copied ? "SHARE_COPIED" : "SHARE_FAILED", "INIT");
    if (withPicture)
        confirmation_ += "\n" + eng::Localization::text("SHARE_PICTURE_SAVED", "INIT") + " " + kPictureFile;
    confirmUntil_ = eng::Time::realtimeSinceStartup + kConfirmSeconds;
}

void Social::onGUI() {
    // A negative end time means that there is nothing to show.
    if (confirmUntil_ < 0) return;
    if (eng::Time::realtimeSinceStartup > confirmUntil_) {
        confirmUntil_ = -1;
        return;
    }
    namespace gui = eng::gui;
    if (_init::mySkin) gui::setSkin(_init::mySkin);
    float sf = _init::scaleFactor > 1 ? _init::scaleFactor : 1.0f;
    gui::setMatrix(sf);
    // Until the shell has measured the screen its size is 0, so the logical size is worked out
    // from the physical one: 1240 pixels at factor 2 give 620.
    float s = _init::myScale, W = _init::screenW > 0 ? _init::screenW : eng::Screen::width() / sf;
    float H = _init::screenH > 0 ? _init::screenH : eng::Screen::height() / sf;
    // At W = 620 and s = 2 the box is min(580, 600) = 580 wide, which leaves 20 units on either
    // side.
    float w = std::min(W - 20 * s, 300 * s), h = 56 * s;
    eng::Rect r(W / 2 - w / 2, H - h - 70 * s, w, h);
    gui::Box(r);
    gui::Label(r, confirmation_);
}

}  // namespace ludo

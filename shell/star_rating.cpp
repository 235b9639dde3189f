/*
 * Runs the rating screen through three flags: startRating opens the choice, showRating holds it
 * for confirmation and finishRating marks a submission. update picks the star, onGUI draws the
 * stars and takes the buttons, and routines do what has to wait for a frame or for the web.
 * Leaving goes through goMainMenu, which hides the object; showing it again makes update start the
 * sequence over. The stored preferences link one showing to the next and decide whether the player
 * chooses, a failed rating is sent again or the screen closes at once.
 */
#include "shell/star_rating.h"

#include "audio/sound_effects.h"
#include "engine/core/application.h"
#include "engine/core/field_table.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/params.h"
#include "engine/core/time.h"
#include "engine/driver/field_binding.h"
#include "engine/driver/state_fields.h"
#include "engine/gui/gui.h"
#include "engine/gui/key_edges.h"
#include "engine/gui/skin.h"
#include "engine/prefs/preferences.h"
#include "engine/web/web_request.h"
#include "shell/init.h"
#include "shell/service_addresses.h"

namespace ludo {
namespace {
using eng::Preferences;
namespace gui = eng::gui;
StarRating* g_instance = nullptr;
constexpr int kSoundButton = 0;
constexpr int kSoundRatingChosen = 1;
}  // namespace

StarRating* StarRating::instance() { return g_instance; }

namespace {
// The scene's values and, read-only, what the driver shows of the screen.
const eng::FieldTable<StarRating>& fields() {
    using R = StarRating;
    // clang-format off
    static const eng::FieldTable<R> table = eng::FieldTable<R>()
        .param("texSize", &R::texSize)
        .param("space", &R::space)
        .param("registerRatingUrl", &R::registerRatingUrl)
        .shown("rating.rating", &R::rating).readOnly()
        .shown("rating.showRating", &R::showRating).readOnly()
        .shown("rating.finishRating", &R::finishRating).readOnly();
    // clang-format on
    return table;
}
}  // namespace

// Centres five stars and the four gaps between them. A width of 1000 with texSize 96 and space 10
// gives x0 = 500 - 260 = 240, so the stars start at 240, 346, 452, 558 and 664 and the last ends
// at 760.
int StarRating::starLeft(int index, int screenW, int texSize, int space) {
    int x0 = static_cast<int>(screenW / 2.0f - (2.0f * space + 2.5f * texSize));
    return x0 + index * (texSize + space);
}

eng::Rect StarRating::closeButtonRect(float screenW, float scale) {
    return eng::Rect(screenW - 60 * scale, 12 * scale, 48 * scale, 48 * scale);
}

// A gap belongs to the star on its left, and a pointer left of all stars still gives 0. With edges
// at 240, 346 and 452, a pointer at 450 gives 1. The comparison is strict, so exactly 346 still
// gives 0.
int StarRating::starUnder(float pointerX, int screenW, int texSize, int space) {
    int chosen = 0;
    for (int k = 0; k < 5; ++k)
        if (pointerX > starLeft(k, screenW, texSize, space)) chosen = k;
    return chosen;
}

void StarRating::configure(const eng::Params& v) {
    fields().configure(*this, v);
    auto picture = [&](const char* key, const char* def) {
        std::string path = v.getString(key, def);
        // An empty path gives a null texture, which onGUI skips when drawing.
        return path.empty() ? nullptr : eng::Resources::loadTexture(path);
    };
    starOn = picture("starOn", "GUI/StarOn");
    starOff = picture("starOff", "GUI/StarOff");
    rateBG = picture("rateBG", "GUI/RateBG");
}

void StarRating::awake() {
    g_instance = this;
    // The default goes in first, so that serviceAddress has an address to return when the run
    // names no services base.
    if (registerRatingUrl.empty()) registerRatingUrl = std::string(kDefaultServicesBase) + kRatingPath;
    registerRatingUrl = serviceAddress(registerRatingUrl, kRatingPath);
    GameName = _init::myAppName;
    guiDepth = -5;  // above the shell's screens
    bind("receiveFBUserId", [this](const eng::Value& v) { receiveFBUserId(v.asText()); });
    bind("submitRating", [this] { submitRating(); });
    bind("goMainMenu", [this] { goMainMenu(); });
    bind("wait", [this] { wait(); });
}

void StarRating::onDestroy() {
    // A later instance may have taken the pointer in its awake; its entry must survive the end of
    // this one.
    if (g_instance == this) g_instance = nullptr;
}

void StarRating::start() {
    // Until this is set, onEnable asks for no restart, so the first showing runs the start routine
    // once and not twice.
    started_ = true;
    startRoutine(startRoutine_());
}

// Shown again after its first start: the screen starts over, so that it
// closes at once after a delivered rating and is never left frozen (a
// routine stops while its object is hidden).
void StarRating::onEnable() {
    if (started_) restartPending_ = true;
}

eng::Routine StarRating::startRoutine_() {
    mySkin = _init::mySkin;
    // The conversion cuts off the fraction: a shell scale of 1.5 becomes 1 here.
    myScale = static_cast<int>(_init::myScale);
    if (GameName.empty() || GameName == "GameNameHere") GameName = _init::myAppName;
    eng::Log::info("Skale=" + std::to_string(myScale));
    startRating = showRating = finishRating = false;
    std::string ok = Preferences::getString("ratingOK", "");
    if (ok == "True") {
        goMainMenu();
        co_return;
    }
    int stored = Preferences::getInt("rating");
    if (ok == "False" && stored >= 1 && stored <= 5) {
        // The stored value counts from 1 and rating from 0: a stored 4 becomes index 3, and
        // submitRoutine adds the 1 again before posting.
        rating = stored - 1;
        submitRating();
        co_return;  // the submission closes the screen
    }
    // (A failed rating without a value to send again: the player chooses anew.)
    co_await eng::NextFrame{};
    // Set one frame late, so a button release in the frame that opened the screen chooses no star.
    startRating = true;
}

void StarRating::update() {
    if (restartPending_) {
        restartPending_ = false;
        // Routines of the previous showing must end first, or an old submission could go on beside
        // the new start and close the screen.
        stopAllRoutines();
        rating = 0;
        startRoutine(startRoutine_());
        return;
    }
    if (!startRating || showRating || finishRating) return;
    // A release on the close button leaves; it chooses no star.
    const eng::Vec2 at = eng::Input::mousePosition();
    if (closeButtonRect(static_cast<float>(eng::Screen::width()), static_cast<float>(myScale)).contains(at)) return;
    // Follows the pointer in every frame, so the stars light up before the release fixes the
    // choice.
    rating = starUnder(eng::Input::mousePosition().x, eng::Screen::width(), texSize, space);
    if (eng::Input::mouseButtonUp(0)) {
        showRating = true;
        playSound(kSoundRatingChosen);
    }
}

void StarRating::onGUI() {
    // Back leaves without rating (the key goes no further: the menu below
    // would take it for its own back key).
    if (startRating && !finishRating && eng::gui::keyWentDownInPass(eng::Key::Escape)) {
        eng::gui::consumeKeyEvent();
        goMainMenu();
        return;
    }
    if (mySkin) gui::setSkin(mySkin);
    gui::setMatrix(1.0f);  // physical pixels: the stars keep their size on every screen
    float W = static_cast<float>(eng::Screen::width()), H = static_cast<float>(eng::Screen::height());
    float s = static_cast<float>(myScale);
    if (rateBG) gui::DrawTexture(eng::Rect(0, H / 2 - W / 2, W, W), rateBG, gui::ScaleMode::ScaleToFit);
    // The way out that the back key gives, for the player to see.
    if (startRating && !finishRating && gui::Button(closeButtonRect(W, s), gui::Content(), "xButton")) {
        playSound(kSoundButton);
        goMainMenu();
        return;
    }
    if (showRating) {
        gui::Label(eng::Rect(W / 2 - 200 * s, H / 2 + texSize / 2.0f - 30, 400 * s, 40 * s),
                   "Your Rating is: " + std::to_string(rating + 1), "Rating");
        float by = H / 2 + texSize + space;
        if (gui::Button(eng::Rect(W / 2 - 120 * s, by, 100 * s, 50 * s), "OK")) {
            playSound(kSoundButton);
            submitRating();
        }
        if (gui::Button(eng::Rect(W / 2 + 20 * s, by, 100 * s, 50 * s), "Redo")) {
            playSound(kSoundButton);
            wait();
        }
    }
    y = static_cast<int>(H / 2 - texSize / 2.0f - 30);
    for (i = 0; i < 5; ++i) {
        x = starLeft(i, static_cast<int>(W), texSize, space);
        // The chosen star and all those before it are lit: rating 2 lights three, and the first
        // star is lit even at 0.
        const eng::TextureRef& star = i <= rating ? starOn : starOff;
        if (star) gui::DrawTexture(eng::Rect(static_cast<float>(x), static_cast<float>(y), texSize, texSize), star);
    }
}

// Kept for the form's "id" field, which goes out empty as long as no user id has arrived.
void StarRating::receiveFBUserId(const std::string& uid) {
    userId = uid;
    eng::Log::info("receiveFBUserId: UID=" + uid);
}

void StarRating::submitRating() {
    // A second OK in the same frame must not post twice.
    if (finishRating) return;
    startRoutine(submitRoutine());
}

eng::Routine StarRating::submitRoutine() {
    // From here on update, the back key and the close button do nothing; startRoutine_ clears the
    // flag at the next showing.
    finishRating = true;
    showRating = false;
    int value = rating + 1;
    eng::WebRequest::Handle request = eng::WebRequest::postForm(
        registerRatingUrl, {{"rating", std::to_string(value)}, {"id", userId}, {"app", GameName}}, kTimeoutSeconds);
    double started = eng::Time::realtimeSinceStartup;
    // The deadline counts real time and is tested between waits of 0.2, so the loop can end
    // slightly after five seconds.
    while (!request->isDone() && eng::Time::realtimeSinceStartup - started <= kTimeoutSeconds)
        co_await eng::WaitForRoutine{startRoutine(_init::WaitForSecRealtime(0.2f))};
    // Stored whatever the outcome, because after a failure the next start needs the value to send
    // it again.
    Preferences::setInt("rating", value);
    // The reply must be exactly "ok"; even an added line break counts as a failure and leads to
    // another post at the next start.
    if (request->isDone() && request->error().empty() && request->text() == "ok") {
        Preferences::setString("ratingOK", "True");
        eng::Log::info("submitRating: OK");
    } else {
        std::string why = !request->isDone()          ? "no answer within 5 seconds"
                          : !request->error().empty() ? request->error()
                                                      : "the reply was not \"ok\"";
        eng::Log::warning("submitRating failed: " + why);
        Preferences::setString("ratingOK", "False");
    }
    // Saved before goMainMenu, because hiding the object stops this routine.
    Preferences::save();
    goMainMenu();
}

// The object is hidden and not destroyed, so its fields, such as userId, are still there at the
// next showing, which comes in through onEnable.
void StarRating::goMainMenu() {
    gameObject()->setActive(false);
    _init::showExternalGUI = false;
}

void StarRating::wait() { startRoutine(redoRoutine()); }

// The flag falls a frame later, so that update does not take the release on "Redo" as a new choice
// of star.
eng::Routine StarRating::redoRoutine() {
    co_await eng::NextFrame{};
    showRating = false;
}

void StarRating::registerState() {
    using namespace eng::StateFields;
    addBool("rating.open",
            [] { return g_instance && g_instance->gameObject() && g_instance->gameObject()->activeInHierarchy(); });
    // Zero and false while no rating screen is in the scene.
    eng::showFields<StarRating>(fields(), [] { return g_instance; });
}

}  // namespace ludo

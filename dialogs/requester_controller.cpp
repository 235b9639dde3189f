/*
 * Keeps an ordered list of open dialogs shared by the whole process and derives from it whether
 * the input shields are active and which dialog gets the back key. Dialogs enter and leave through
 * holdShield, which also refreshes the shields when a controller exists. The list and the log of
 * played clips live outside the component, so they outlast a controller and can be used without
 * one. awake settles which controller is the instance, start applies the font and shields, and
 * update then serves the back key before it rescales the kit.
 */
#include "dialogs/requester_controller.h"

#include <algorithm>

#include "dialogs/requester.h"
#include "engine/audio/audio_source.h"
#include "engine/core/application.h"
#include "engine/core/field_table.h"
#include "engine/core/input.h"
#include "engine/core/object.h"
#include "engine/core/params.h"
#include "engine/core/scene.h"
#include "engine/gui/key_edges.h"
#include "engine/ui/ui_element.h"
#include "engine/ui/ui_label.h"

namespace ludo {
namespace {
// Collects a reference for each clip that play() starts, until drainPlayed or resetClassState
// empties it.
std::vector<eng::AudioClipRef>& played() {
    static std::vector<eng::AudioClipRef> clips;
    return clips;
}
// The open dialogs in the order they opened, each with its back-key action.
struct Holder {
    const void* owner;
    std::function<void()> onBack;
};
std::vector<Holder>& holders() {
    static std::vector<Holder> h;
    return h;
}
// An absent sound becomes a null clip, which play() skips, so callers need no check of their own.
eng::AudioClipRef clipAt(const eng::Params& v, const char* key) {
    std::string path = v.getString(key);
    return path.empty() ? nullptr : eng::AudioClip::load(path);
}
}  // namespace

// The swap hands over the log and leaves the shared one empty in the same step.
std::vector<eng::AudioClipRef> RequesterController::drainPlayed() {
    std::vector<eng::AudioClipRef> out;
    out.swap(played());
    return out;
}

// Drops the registered dialogs without running their back actions and without touching the shield
// objects.
void RequesterController::resetClassState() {
    instance = nullptr;
    played().clear();
    holders().clear();
}

void RequesterController::configure(const eng::Params& v) {
    // clang-format off
    static const eng::FieldTable<RequesterController> table = eng::FieldTable<RequesterController>()
        .param("myFont", &RequesterController::myFont)
        .param("touchShield", &RequesterController::touchShieldName_, "")
        .param("boardShields", &RequesterController::boardShieldNames_, {})
        .param("fitHeight", &RequesterController::fitHeight_);
    // clang-format on
    table.configure(*this, v);
    quickMessageSnd = clipAt(v, "quickMessageSnd");
    buttonSnd = clipAt(v, "buttonSnd");
    exitButtonSnd = clipAt(v, "exitButtonSnd");
    // With fewer than two numbers the current position stays; numbers after the second are
    // ignored.
    auto adjust = v.getFloats("closeButtonTextAdjust");
    if (adjust.size() >= 2) closeButtonTextAdjust = {adjust[0], adjust[1]};
}

// The first controller wins. A duplicate leaves before it adds a source or binds names, and the
// instance checks in start, update and onDestroy keep it from acting on the kit or clearing the
// winner's pointer.
void RequesterController::awake() {
    if (instance && instance != this) {
        destroySelf();
        return;
    }
    instance = this;
    source_ = gameObject()->getComponent<eng::AudioSource>();
    if (!source_) source_ = gameObject()->addComponent<eng::AudioSource>();
    bind("playButtonSound", [this] { playButtonSound(); });
    bind("playExitButtonSound", [this] { playExitButtonSound(); });
    bind("playQuickMessageSound", [this] { playQuickMessageSound(); });
}

void RequesterController::start() {
    if (instance != this) return;
    if (!exitButtonSnd && buttonSnd) exitButtonSnd = buttonSnd;
    if (!myFont.empty()) changeFontInTransforms(gameObject());
    // Dialogs may have registered before an instance existed, when holdShield could change nothing
    // but the list; this brings the shield objects into line with it.
    applyShields();
}

// The dialogs are laid out for a canvas at least `fitHeight` tall; a wider
// screen shows less height, and the whole kit shrinks to stay on it.
void RequesterController::update() {
    if (instance != this) return;
    backKey();
    if (fitHeight_ <= 0) return;
    float canvasScale = eng::ui::UIElement::canvasScale();
    float height = canvasScale > 0 ? static_cast<float>(eng::Screen::height()) / canvasScale : fitHeight_;
    // With fitHeight_ 1280 and a canvas height of 720, k is 0.5625; a height of 1600 gives 1.25,
    // which is capped at 1 so the kit is not enlarged. A canvas scale of zero or less also ends at
    // 1.
    float k = std::min(1.0f, height / fitHeight_);
    eng::Transform& t = transform();
    if (t.localScale().x != k) t.setLocalScale({k, k, 1});
}

// Runs before the GUI passes of the frame, so the key is taken from them
// before the screen under the dialog sees it (the main menu would quit).
void RequesterController::backKey() {
    auto& h = holders();
    if (!backKey_.take(!h.empty())) return;
    // Copied before the call because the action may close the dialog and erase this entry; called
    // in place, the function could be destroyed while it runs.
    std::function<void()> onBack = h.back().onBack;
    if (onBack) onBack();
}

void RequesterController::onDestroy() {
    if (instance == this) instance = nullptr;
}

void RequesterController::play(const eng::AudioClipRef& clip) {
    if (!clip || !source_) return;
    source_->playOneShot(clip);
    played().push_back(clip);
}

void RequesterController::playButtonSound() { play(buttonSnd); }
void RequesterController::playExitButtonSound() { play(exitButtonSnd); }
void RequesterController::playQuickMessageSound() { play(quickMessageSnd); }

void RequesterController::changeFontInTransforms(eng::GameObject* tr) {
    if (!tr) return;
    if (auto* l = tr->getComponent<eng::ui::UILabel>()) l->font = myFont;
    // The pair is a position, not an offset: with (0, 5) the label's x becomes 0 as well.
    bool adjust = tr->name() == "Button-Close" && (closeButtonTextAdjust.x != 0 || closeButtonTextAdjust.y != 0);
    for (eng::Transform* child : tr->transform().children()) {
        eng::GameObject* c = child->gameObject();
        if (auto* l = c->getComponent<eng::ui::UILabel>()) {
            l->font = myFont;
            if (adjust) child->setLocalPosition({closeButtonTextAdjust.x, closeButtonTextAdjust.y, 0});
        }
        // A child without children was finished above, so the recursion goes down only where
        // labels may remain.
        if (!child->children().empty()) changeFontInTransforms(c);
    }
}

void RequesterController::holdShield(const void* owner, bool visible, std::function<void()> onBack) {
    auto& h = holders();
    auto it = std::find_if(h.begin(), h.end(), [owner](const Holder& x) { return x.owner == owner; });
    bool held = it != h.end();
    // A repeated show keeps the dialog's first place and first back action. Hiding an unregistered
    // dialog also ends here, so erase is not reached with the end iterator.
    if (visible == held) return;
    if (visible) h.push_back({owner, std::move(onBack)});
    else h.erase(it);
    if (instance) instance->applyShields();
}

bool RequesterController::shieldUp() { return !holders().empty(); }

// Looks the shields up by name on each call, so no pointer to a scene object is kept, and a name
// that finds nothing is skipped.
void RequesterController::applyShields() {
    bool up = shieldUp();
    if (!touchShieldName_.empty())
        if (eng::GameObject* s = eng::Scene::current().findAny(touchShieldName_)) s->setActive(up);
    for (const auto& name : boardShieldNames_)
        if (eng::GameObject* s = eng::Scene::current().findAny(name)) s->setActive(up);
}

}  // namespace ludo

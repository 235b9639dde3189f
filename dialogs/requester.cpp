/*
 * Carries a dialog from opening to hidden and delivers its answer. `open` activates the panel,
 * starts the growth and takes the shield; `close` starts the shrink, whose completion is a by-name
 * call on the dialog's object; `hidePanel` deactivates the panel and releases the shield. `phase_`
 * records the last step, while `phase()` also consults the panel and the tween. The free functions
 * find objects and labels and start the tweens.
 */
#include "dialogs/requester.h"

#include "dialogs/requester_controller.h"
#include "engine/core/messaging.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/locale/localization.h"
#include "engine/ui/ui_element.h"
#include "engine/ui/ui_label.h"

namespace ludo {

const char* dialogPhaseName(DialogPhase p) {
    switch (p) {
        case DialogPhase::Hidden: return "hidden";
        case DialogPhase::Opening: return "opening";
        case DialogPhase::Open: return "open";
        case DialogPhase::Closing: return "closing";
    }
    // Reached only by a value outside the enumerators.
    return "hidden";
}

// Returns 0 without an object, the same value the dialogs hold before any tween.
eng::TweenId runTween(const TweenRequest& ht) {
    if (!ht.object) return 0;
    if (ht.kind == TweenRequest::Kind::Move)
        return eng::Tween::moveTo(ht.object, ht.to, ht.time, ht.easetype, ht.oncompletetarget, ht.oncomplete);
    return eng::Tween::scaleTo(ht.object, ht.to, ht.time, ht.easetype, ht.oncompletetarget, ht.oncomplete);
}

// The address is compared with the scene's objects before anything is read through it, so the
// pointer may belong to an object that is already gone.
bool liveObject(const eng::GameObject* obj) {
    if (!obj) return false;
    for (eng::GameObject* o : eng::Scene::current().objects())
        if (o == obj) return !o->destroyed();
    return false;
}

// The root itself is not tested. A match nested in the first child wins over a second child of the
// same name.
eng::GameObject* findBelow(eng::GameObject* root, const std::string& name) {
    if (!root || name.empty()) return nullptr;
    for (eng::Transform* t : root->transform().children()) {
        if (t->gameObject()->name() == name) return t->gameObject();
        if (eng::GameObject* g = findBelow(t->gameObject(), name)) return g;
    }
    return nullptr;
}

// Null when the object is missing or has no label; `setLabel` and `labelText` both accept that.
eng::ui::UILabel* labelBelow(eng::GameObject* root, const std::string& name) {
    eng::GameObject* g = findBelow(root, name);
    return g ? g->getComponent<eng::ui::UILabel>() : nullptr;
}

void setLabel(eng::ui::UILabel* label, const std::string& text) {
    if (label) label->text = text;
}

std::string labelText(const eng::ui::UILabel* label) { return label ? label->text : std::string(); }

std::string dialogText(const std::string& key) { return eng::Localization::text(key, "INIT"); }

// ------------------------------------------------------------------ Requester

void Requester::takePanel() {
    const auto& children = gameObject()->transform().children();
    container = children.empty() ? nullptr : children.front()->gameObject();
}

void Requester::onDestroy() {
    RequesterController::holdShield(this, false);
    releaseInstance();
}

eng::GameObject* Requester::animated() const { return style_ == DialogStyle::PanelScaled ? container : gameObject(); }

DialogPhase Requester::phase() const {
    if (!container || !container->activeSelf()) return DialogPhase::Hidden;
    // The opening tween has no completion call, so its end is noticed here.
    if (phase_ == DialogPhase::Opening && !eng::Tween::isRunning(tween_)) return DialogPhase::Open;
    if (phase_ == DialogPhase::Hidden) return DialogPhase::Open;  // shown by other means
    return phase_;
}

void Requester::storeTarget(eng::GameObject* go, const std::string& func) {
    returnGO = go;
    returnFunc = func;
}

// With a panel of 300 by 200, a request of 400 by 0 gives 400 by 200; negative numbers count as 0.
void Requester::applySize(float width, float height) {
    if (width <= 0 && height <= 0) return;
    auto* e = container ? container->getComponent<eng::ui::UIElement>() : nullptr;
    if (!e) return;
    e->setSize({width > 0 ? width : e->size.x, height > 0 ? height : e->size.y});
}

void Requester::open() {
    if (!container) return;
    container->setActive(true);
    eng::GameObject* target = animated();
    bool panel = style_ == DialogStyle::PanelScaled;
    // The scale is reset on every opening, so a dialog shown again while open replays its growth.
    // The panel style keeps z at 1.
    target->transform().setLocalScale(panel ? eng::Vec3{0.1f, 0.1f, 1} : eng::Vec3{0.1f, 0.1f, 0.1f});
    ht = TweenRequest{};
    ht.object = target;
    ht.to = {1, 1, 1};
    ht.time = 0.6f;
    ht.easetype = "easeOutBack";
    tween_ = runTween(ht);
    phase_ = DialogPhase::Opening;
    RequesterController::holdShield(this, true, [this] {
        // The back key is ignored once the dialog is closing, as a button press is.
        if (!closing()) backKey();
    });
}

void Requester::close() {
    if (!container) return;
    bool panel = style_ == DialogStyle::PanelScaled;
    // From here on `answer` finds no target in the panel style and sends nothing.
    if (panel) storeTarget(nullptr, "");
    ht = TweenRequest{};
    ht.object = animated();
    ht.to = panel ? eng::Vec3{0, 0, 0} : eng::Vec3{0.1f, 0.1f, 0.1f};
    ht.time = panel ? 0.4f : 0.3f;
    ht.easetype = "easeInQuad";
    ht.oncompletetarget = gameObject();
    // The kind has to bind this name on its own object. The shield stays held through the shrink,
    // until `hidePanel`.
    ht.oncomplete = panel ? "hideRequester" : "endCloseRequester";
    tween_ = runTween(ht);
    phase_ = DialogPhase::Closing;
}

void Requester::hidePanel() {
    if (container) container->setActive(false);
    phase_ = DialogPhase::Hidden;
    tween_ = 0;
    RequesterController::holdShield(this, false);
}

void Requester::answer(const eng::Value& value, bool needActive) const {
    // The target may have been destroyed while the dialog was up, so it is checked for life before
    // the active test reads it.
    if (!returnGO || returnFunc.empty() || !liveObject(returnGO)) return;
    if (needActive && !returnGO->activeInHierarchy()) return;
    eng::Messaging::sendTo(returnGO, returnFunc, value);
}

void Requester::buttonSound() const {
    if (RequesterController::instance) RequesterController::instance->playButtonSound();
}

void Requester::exitSound() const {
    if (RequesterController::instance) RequesterController::instance->playExitButtonSound();
}

}  // namespace ludo

/*
 * Moves a banner through its phases with tweens and by-name calls. `Show` starts the drop and
 * schedules `exit`; `exit` starts the slide out, whose completion calls `hideMessage`. `phase_`
 * keeps the last step started, and `phase()` checks it against the panel and the running tween.
 */
#include "dialogs/quick_message.h"

#include "dialogs/requester_controller.h"
#include "engine/core/field_table.h"
#include "engine/core/object.h"
#include "engine/core/params.h"

namespace ludo {

void QuickMessage::configure(const eng::Params& v) {
    // clang-format off
    static const eng::FieldTable<QuickMessage> table = eng::FieldTable<QuickMessage>()
        .param("Info", &QuickMessage::infoName_);
    // clang-format on
    table.configure(*this, v);
}

void QuickMessage::awake() {
    // A second copy removes itself before binding anything, so the first stays the one instance.
    if (instance && instance != this) {
        destroySelf();
        return;
    }
    instance = this;
    const auto& children = gameObject()->transform().children();
    container = children.empty() ? nullptr : children.front()->gameObject();
    bind("Show", [this](const eng::Value& v) {
        // A value that isn't text is shown by its description.
        if (v.kind() == eng::Value::Kind::Text) Show(v.asText());
        else Show(v.describe());
    });
    bind("exit", [this] { exit(); });
    bind("hideMessage", [this] { hideMessage(); });
}

// The label's component comes after this one in the scene data.
void QuickMessage::start() {
    if (!Info) Info = labelBelow(gameObject(), infoName_);
}

// A rejected duplicate also ends here, and it must not clear the pointer to the surviving
// instance.
void QuickMessage::onDestroy() {
    if (instance == this) instance = nullptr;
}

// Nothing is called when the drop ends, so a finished opening tween is what turns Opening into
// Open.
DialogPhase QuickMessage::phase() const {
    if (!container || !container->activeSelf()) return DialogPhase::Hidden;
    if (phase_ == DialogPhase::Opening && !eng::Tween::isRunning(tween_)) return DialogPhase::Open;
    return phase_ == DialogPhase::Hidden ? DialogPhase::Open : phase_;
}

void QuickMessage::Show(const std::string& info, float duration) {
    if (!container) return;
    // `Show` can come before `start`, so the label is looked up here too.
    if (!Info) Info = labelBelow(gameObject(), infoName_);
    container->setActive(true);
    setLabel(Info, info);
    eng::Transform& t = container->transform();
    eng::Vec3 p = t.localPosition();
    // Each message starts again from the top, even if the banner is already visible; x and z are
    // kept.
    t.setLocalPosition({p.x, 1000, p.z});
    ht = TweenRequest{};
    ht.kind = TweenRequest::Kind::Move;
    ht.object = container;
    ht.to = {p.x, 0, p.z};
    ht.time = 0.6f;
    ht.easetype = "easeOutBack";
    tween_ = runTween(ht);
    phase_ = DialogPhase::Opening;
    invoke("exit", duration);
    if (RequesterController::instance) RequesterController::instance->playQuickMessageSound();
}

void QuickMessage::exit() {
    // An exit scheduled by an earlier message finds the banner gone already.
    if (!container || !container->activeSelf()) return;
    eng::Vec3 p = container->transform().localPosition();
    ht = TweenRequest{};
    ht.kind = TweenRequest::Kind::Move;
    ht.object = container;
    ht.to = {p.x, -1000, p.z};
    ht.time = 0.5f;
    ht.easetype = "easeInQuad";
    // The completion call goes to this object, where `hideMessage` is bound, not to the panel
    // being moved.
    ht.oncompletetarget = gameObject();
    ht.oncomplete = "hideMessage";
    tween_ = runTween(ht);
    phase_ = DialogPhase::Closing;
}

void QuickMessage::hideMessage() {
    if (container) container->setActive(false);
    phase_ = DialogPhase::Hidden;
}

}  // namespace ludo

/*
 * Keeps the running tweens in one registry and moves their objects a step each frame. The four
 * public starters go through launch(), which replaces a tween of the same kind and object and
 * stores the new one. update() then works in two phases: it advances the tweens and queues the
 * completions of those that end, then sends the queue, so that game code runs only when the list
 * is no longer being walked. A TweenAnchor component on each object involved clears the registry's
 * pointers when that object is destroyed.
 */
#include "engine/tween/tween.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/messaging.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/tween/easing.h"

namespace eng {
namespace {

enum class Kind { Scale, Move };

// One running or waiting tween. `from` holds a real value only once fromGiven or begun is set, and
// doneTarget may turn null while doneMethod stays, which later marks a completion to drop.
struct TweenState {
    TweenId id = 0;
    GameObject* obj = nullptr;
    Kind kind = Kind::Scale;
    Vec3 from, to;
    bool fromGiven = false;  // the ...From forms fix the start value
    bool begun = false;
    double duration = 0;
    double elapsed = 0;  // negative during the delay
    EasingFn ease = nullptr;
    bool realTime = false;
    long createdFrame = 0;
    GameObject* doneTarget = nullptr;
    std::string doneMethod;
    Value doneArg;
    bool dead = false;
};

struct Completion {
    GameObject* target;  // null once the receiver is destroyed
    std::string method;
    Value arg;
};

struct TweenRegistry {
    std::vector<TweenState> tweens;
    std::vector<Completion> pending;  // being sent by update()
    TweenId nextId = 0;
    TweenSystem system;
    bool hooked = false;
};

// Never destroyed: anchors report their objects' end from destructors that
// may run at exit.
TweenRegistry& reg() {
    static auto* r = new TweenRegistry();
    return *r;
}

// A tween that moves the object is erased, but one that only reports to it keeps running with a
// null receiver. Entries in `pending` are nulled and not erased, because update() may be walking
// that vector by index.
void objectGone(GameObject* obj) {
    TweenRegistry& r = reg();
    std::erase_if(r.tweens, [obj](const TweenState& t) { return t.obj == obj; });
    for (auto& t : r.tweens)
        if (t.doneTarget == obj) t.doneTarget = nullptr;
    for (auto& c : r.pending)
        if (c.target == obj) c.target = nullptr;
}

// Rides on every object that a tween moves or answers, and tells the tweens
// when the object goes, before its memory does.
class TweenAnchor final : public Component {
public:
    ~TweenAnchor() override { objectGone(gameObject()); }
};

// One anchor per object is enough, since objectGone clears everything that refers to the object.
void anchor(GameObject* obj) {
    if (!obj->getComponent<TweenAnchor>()) obj->addComponent<TweenAnchor>();
}

Vec3 current(const TweenState& t) {
    return t.kind == Kind::Scale ? t.obj->transform().localScale() : t.obj->transform().localPosition();
}
void apply(const TweenState& t, Vec3 v) {
    if (t.kind == Kind::Scale) t.obj->transform().setLocalScale(v);
    else t.obj->transform().setLocalPosition(v);
}

TweenId launch(Kind kind, GameObject* obj, Vec3 target, std::optional<Vec3> from, float seconds,
               const std::string& easing, GameObject* doneObject, const std::string& doneMethod,
               const TweenOptions& options) {
    if (!obj || obj->destroyed()) {
        Log::warning("Tween of a missing or destroyed object ignored" +
                     (doneMethod.empty() ? std::string() : " (completion " + doneMethod + ")"));
        return 0;
    }
    tween::init();
    TweenRegistry& r = reg();
    // Only the same kind is replaced, so a move and a scale can run on one object together.
    std::erase_if(r.tweens, [&](const TweenState& t) { return t.obj == obj && t.kind == kind; });

    TweenState t;
    // Counting starts at 1, which leaves 0 to mean no tween. reset() does not rewind nextId, so an
    // id kept from before a reset cannot match a newer tween.
    t.id = ++r.nextId;
    t.obj = obj;
    t.kind = kind;
    t.to = target;
    t.duration = seconds > 0 ? seconds : 0;
    // The delay is stored as negative time, and what a frame overshoots counts towards the tween:
    // with a delay of 0.5 and frames of 0.2, elapsed goes -0.5, -0.3, -0.1, 0.1, and the tween
    // begins 0.1 seconds in.
    t.elapsed = options.delay > 0 ? -double(options.delay) : 0;
    t.ease = Easing::byName(easing);
    t.realTime = options.ignoreTimeScale;
    t.createdFrame = Time::frameCount;
    t.doneMethod = doneMethod;
    t.doneArg = options.onCompleteArg;
    if (!doneMethod.empty()) t.doneTarget = doneObject ? doneObject : obj;
    // A given start value is applied at once, so the object already shows it throughout the delay.
    if (from) {
        t.from = *from;
        t.fromGiven = true;
        apply(t, *from);
    }
    anchor(obj);
    if (t.doneTarget && !t.doneTarget->destroyed()) anchor(t.doneTarget);
    r.tweens.push_back(std::move(t));
    return r.tweens.back().id;
}

}  // namespace

TweenId Tween::scaleTo(GameObject* obj, Vec3 target, float seconds, const std::string& easing, GameObject* doneObj,
                       const std::string& doneMethod, const TweenOptions& options) {
    return launch(Kind::Scale, obj, target, std::nullopt, seconds, easing, doneObj, doneMethod, options);
}

TweenId Tween::scaleFrom(GameObject* obj, Vec3 from, float seconds, const std::string& easing, GameObject* doneObj,
                         const std::string& doneMethod, const TweenOptions& options) {
    // Read before launch() overwrites the scale with `from`. A null object gets a dummy value
    // here, and launch() then warns and returns 0.
    Vec3 back = obj ? obj->transform().localScale() : Vec3{};
    return launch(Kind::Scale, obj, back, from, seconds, easing, doneObj, doneMethod, options);
}

TweenId Tween::moveTo(GameObject* obj, Vec3 target, float seconds, const std::string& easing, GameObject* doneObj,
                      const std::string& doneMethod, const TweenOptions& options) {
    return launch(Kind::Move, obj, target, std::nullopt, seconds, easing, doneObj, doneMethod, options);
}

TweenId Tween::moveFrom(GameObject* obj, Vec3 from, float seconds, const std::string& easing, GameObject* doneObj,
                        const std::string& doneMethod, const TweenOptions& options) {
    Vec3 back = obj ? obj->transform().localPosition() : Vec3{};
    return launch(Kind::Move, obj, back, from, seconds, easing, doneObj, doneMethod, options);
}

// Works on the tween list only: a completion already queued in `pending` is still sent.
void Tween::cancel(GameObject* obj) {
    std::erase_if(reg().tweens, [obj](const TweenState& t) { return t.obj == obj; });
}

void Tween::cancel(TweenId id) {
    std::erase_if(reg().tweens, [id](const TweenState& t) { return t.id == id; });
}

// Tweens still in their delay, or held because their object is inactive, count as well.
bool Tween::isTweening(const GameObject* obj) {
    const auto& ts = reg().tweens;
    return std::any_of(ts.begin(), ts.end(), [obj](const TweenState& t) { return t.obj == obj; });
}

bool Tween::isRunning(TweenId id) {
    const auto& ts = reg().tweens;
    return id != 0 && std::any_of(ts.begin(), ts.end(), [id](const TweenState& t) { return t.id == id; });
}

int Tween::count() { return static_cast<int>(reg().tweens.size()); }

void Tween::update() {
    TweenRegistry& r = reg();
    // Nothing in this loop runs game code, so the list cannot change under
    // it; the completions are sent after it.
    for (auto& t : r.tweens) {
        if (t.obj->destroyed()) {
            t.dead = true;
            continue;
        }
        // The clock stands still for an inactive object, so its delay is held too, and no time has
        // to be caught up afterwards.
        if (t.createdFrame == Time::frameCount || !t.obj->activeInHierarchy()) continue;
        t.elapsed += t.realTime ? Time::unscaledDeltaTime : Time::deltaTime;
        if (t.elapsed < 0) continue;
        if (!t.begun) {
            t.begun = true;
            // Reading the start value this late picks up any change made to the object during the
            // delay.
            if (!t.fromGiven) t.from = current(t);
        }
        // A zero duration counts as complete, so such a tween jumps to its target on its first
        // step after the delay.
        double f = t.duration > 0 ? t.elapsed / t.duration : 1.0;
        // Summed frame times can fall just short of the duration; the tolerance spares a needless
        // extra frame. Applying t.to itself, not an eased value, makes the end exact.
        if (f >= 1.0 - 1e-6) {
            apply(t, t.to);
            t.dead = true;
            if (!t.doneMethod.empty()) r.pending.push_back({t.doneTarget, t.doneMethod, t.doneArg});
            continue;
        }
        float k = t.ease(static_cast<float>(f));
        apply(t, t.from + (t.to - t.from) * k);
    }
    // Done before the sending, so a receiver that asks isTweening() no longer finds the tween that
    // has just ended.
    std::erase_if(r.tweens, [](const TweenState& t) { return t.dead; });

    // A receiver may start or cancel tweens, or destroy objects (which
    // clears their entries in `pending`).
    for (size_t i = 0; i < r.pending.size(); ++i) {
        // A copy, because a receiver that calls reset() empties `pending` while its message is
        // being handled; the loop then ends, as the size is 0.
        Completion c = r.pending[i];
        if (!c.target) {
            Log::info("Tween completion " + c.method + " dropped: its receiver was destroyed");
            continue;
        }
        Messaging::sendTo(c.target, c.method, c.arg);
    }
    r.pending.clear();
}

void Tween::reset() {
    TweenRegistry& r = reg();
    r.tweens.clear();
    r.pending.clear();
}

namespace tween {
// `hooked` stays set for the life of the process, so the system and the reset hook are added once
// however often this is called.
void init() {
    TweenRegistry& r = reg();
    if (r.hooked) return;
    r.hooked = true;
    Application::get().addSystem(&r.system);
    Application::get().addResetHook("engine.tween", [] { Tween::reset(); });
}
}  // namespace tween

}  // namespace eng

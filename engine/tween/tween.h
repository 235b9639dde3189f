#pragma once
// Tweens: an object's local scale or local position moved to a target over a
// number of seconds along a named easing curve (easing.h), with an optional
// by-name message when it ends.
//
//   Tween::scaleTo(panel, {1, 1, 1}, 0.6f, "easeOutBack");
//   Tween::scaleTo(panel, {0, 0, 0}, 0.4f, "easeInQuad", dialog, "hideRequester");
//
// Timing. Tweens advance once a frame after the components' updates (the
// tween system), by game time, or by real time with ignoreTimeScale so that
// they run while the game is paused. A tween started during a frame takes its
// first step in the next frame; it takes its start value when it begins
// (after its delay) and ends exactly on the target. A tween of an object
// that is not active in the scene is held until the object is active again.
//
// Completion. When a tween ends, `onCompleteMethod` is sent once by name
// (Messaging::sendTo) to `onCompleteObject`, or to the tweened object when
// no object is given; an empty method sends nothing.
//
// One tween per kind and object: a new scale tween of an object replaces the
// one that is running (which then sends no completion), and likewise for
// moves. Cancelled tweens and tweens of destroyed objects end without a
// completion; a completion whose receiver was destroyed is dropped.
#include <cstdint>
#include <string>

#include "engine/core/application.h"
#include "engine/core/math.h"
#include "engine/core/value.h"

namespace eng {

class GameObject;

using TweenId = std::uint64_t;  // 0: none

struct TweenOptions {
    float delay = 0;               // seconds before it begins
    bool ignoreTimeScale = false;  // advance in real time
    Value onCompleteArg;           // the completion message's argument
};

class Tween {
public:
    static TweenId scaleTo(GameObject* obj, Vec3 target, float seconds, const std::string& easing = "linear",
                           GameObject* onCompleteObject = nullptr, const std::string& onCompleteMethod = "",
                           const TweenOptions& options = {});
    // Sets the scale to `from` now and tweens back to the scale it had.
    static TweenId scaleFrom(GameObject* obj, Vec3 from, float seconds, const std::string& easing = "linear",
                             GameObject* onCompleteObject = nullptr, const std::string& onCompleteMethod = "",
                             const TweenOptions& options = {});
    static TweenId moveTo(GameObject* obj, Vec3 localTarget, float seconds, const std::string& easing = "linear",
                          GameObject* onCompleteObject = nullptr, const std::string& onCompleteMethod = "",
                          const TweenOptions& options = {});
    static TweenId moveFrom(GameObject* obj, Vec3 localFrom, float seconds, const std::string& easing = "linear",
                            GameObject* onCompleteObject = nullptr, const std::string& onCompleteMethod = "",
                            const TweenOptions& options = {});

    // Ends every tween of the object (or the one tween) without completion.
    static void cancel(GameObject* obj);
    static void cancel(TweenId id);
    static bool isTweening(const GameObject* obj);
    static bool isRunning(TweenId id);
    static int count();

    // Advances every tween by this frame's time (the tween system, once a frame).
    static void update();
    static void reset();
};

class TweenSystem : public EngineSystem {
public:
    void afterUpdate() override { Tween::update(); }
};

namespace tween {
// Hooks the tween system into the frame loop and its reset into fresh runs.
// The first tween does it too if nobody has, but the application's start-up
// should, so that it never happens inside another system's frame hook.
void init();
}  // namespace tween

}  // namespace eng

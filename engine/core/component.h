#pragma once
// Components: behaviour attached to a scene object.
//
// Lifecycle, called by the frame loop (see application.h for the order):
//   awake()        once, when the component is attached
//   start()        once, before its first update (only while enabled and active)
//   update()       every frame, while enabled and the object is active
//   fixedUpdate()  every fixed step (Time::fixedDeltaTime), same condition
//   onGUI()        every GUI pass of a frame (layout, one per input event, repaint)
//   onApplicationPause(paused), onApplicationQuit()
//   onDestroy()    when the component or its object is destroyed
//
// Methods that other components may call by name are registered with
// bind(); see messaging.h for the sending side.
#include <functional>
#include <string>
#include <unordered_map>

#include "engine/core/routine.h"
#include "engine/core/value.h"

namespace eng {

class GameObject;
class Transform;
class Params;

class Component {
public:
    Component() = default;
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    virtual void awake() {}
    virtual void start() {}
    // The empty defaults note that they ran: the frame loop then skips that
    // hook of this component (it does nothing, and its class cannot change).
    virtual void update() { emptyHooks_ |= kEmptyUpdate; }
    virtual void fixedUpdate() { emptyHooks_ |= kEmptyFixedUpdate; }
    virtual void onGUI() { emptyHooks_ |= kEmptyGui; }
    virtual void onApplicationPause(bool /*paused*/) {}
    virtual void onApplicationQuit() {}
    virtual void onDestroy() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    // Editor-set values from the scene data, given before awake().
    virtual void configure(const Params& /*values*/) {}

    GameObject* gameObject() const { return gameObject_; }
    Transform& transform() const;
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // Enabled and on an object active in the hierarchy.
    bool isActiveAndEnabled() const;
    // Removes this component at the end of the frame (single-instance rule).
    void destroySelf();
    bool destroyed() const { return destroyed_; }

    // --- messaging by name
    using Method = std::function<void(const Value&)>;
    void bind(const std::string& name, Method m) { methods_[name] = std::move(m); }
    void bind(const std::string& name, std::function<void()> m) {
        methods_[name] = [m = std::move(m)](const Value&) { m(); };
    }
    // Runs a registered method; false when this component has none of that name.
    bool receive(const std::string& name, const Value& arg);

    // Calls a registered method of this component after `delay` game seconds.
    void invoke(const std::string& method, float delay, Value arg = {});

    // --- routines (see routine.h)
    RoutineId startRoutine(Routine r);
    void stopRoutine(RoutineId id);
    void stopAllRoutines();

    // Draw order of this component's immediate-mode GUI: lower is on top.
    int guiDepth = 0;
    // Place among the components with an update order, given by its type
    // when the scene data made it (ComponentFactory::setUpdateOrder); 0: none.
    int updateOrder() const { return updateOrder_; }

    // Hooks known to be the empty defaults (set by their first call).
    enum EmptyHook : unsigned char { kEmptyUpdate = 1, kEmptyFixedUpdate = 2, kEmptyGui = 4 };
    bool hookIsEmpty(EmptyHook h) const { return (emptyHooks_ & h) != 0; }

private:
    friend class GameObject;
    friend class Scene;
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool started_ = false;
    bool destroyed_ = false;
    bool destroyNotified_ = false;  // onDestroy has run
    int updateOrder_ = 0;
    unsigned char emptyHooks_ = 0;  // EmptyHook bits
    std::unordered_map<std::string, Method> methods_;
};

}  // namespace eng

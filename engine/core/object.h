#pragma once
// Scene objects: a name, an active flag, a transform in a parent/child
// hierarchy, editor-set values and a list of components.
//
// Transforms use the game's left-handed, Y-up convention (see math.h).
// World values are derived from the parent chain on demand.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/params.h"

namespace eng {

class Component;
class GameObject;
class Scene;

class Transform {
public:
    explicit Transform(GameObject* owner) : owner_(owner) {}

    GameObject* gameObject() const { return owner_; }
    Transform* parent() const;
    // Keeps the local values (as a mobile engine's SetParent(p, false)).
    void setParent(Transform* parent);
    const std::vector<Transform*>& children() const { return children_; }
    Transform* find(const std::string& childName) const;  // direct children only

    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p) {
        localPosition_ = p;
        touch();
    }
    Quat localRotation() const { return localRotation_; }
    void setLocalRotation(Quat q) {
        localRotation_ = q.normalized();
        touch();
    }
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s) {
        localScale_ = s;
        touch();
    }
    Vec3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void setLocalEulerAngles(Vec3 degrees) {
        localRotation_ = Quat::euler(degrees);
        touch();
    }

    // A number that grows whenever this transform's world pose may have
    // changed (its local values, an ancestor's, or its parent): equal values
    // mean the same world pose, so a cached one can be kept.
    std::uint64_t poseRevision() const;

    Vec3 position() const;  // world
    void setPosition(Vec3 world);
    Quat rotation() const;  // world
    void setRotation(Quat world);
    Vec3 eulerAngles() const { return rotation().eulerAngles(); }
    Vec3 lossyScale() const;
    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;
    Vec3 forward() const { return rotation().rotate({0, 0, 1}); }
    Vec3 up() const { return rotation().rotate({0, 1, 0}); }
    Vec3 right() const { return rotation().rotate({1, 0, 0}); }

private:
    friend class GameObject;
    void touch();
    GameObject* owner_;
    std::uint64_t revision_ = 0;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{};
    Quat localRotation_{};
    Vec3 localScale_{1, 1, 1};
};

class GameObject {
public:
    GameObject(Scene* scene, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    Scene* scene() const { return scene_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    void setActive(bool active);

    // Survives a scene load.
    bool dontDestroyOnLoad = false;
    // Values set on the object in the scene data (not per component).
    Params values;

    template <class T, class... Args>
    T* addComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        attach(std::move(c));
        return raw;
    }
    template <class T>
    T* getComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    T* getComponentInChildren() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // Takes ownership; runs awake() at once. Returns the component.
    Component* attach(std::unique_ptr<Component> c);
    bool destroyed() const { return destroyed_; }

private:
    friend class Scene;
    // onEnable/onDisable of this object's enabled components and of the
    // children whose activity follows it.
    void notifyActivity(bool nowActive);
    Scene* scene_;
    std::string name_;
    bool active_ = true;
    bool destroyed_ = false;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* GameObject::getComponentInChildren() const {
    if (auto* t = getComponent<T>()) return t;
    for (auto* ch : transform_.children())
        if (auto* t = ch->gameObject()->getComponentInChildren<T>()) return t;
    return nullptr;
}

}  // namespace eng

#pragma once
// Rigid bodies on scene objects: the "Rigidbody" component gives its object
// a collider (and, with a mass, dynamics) in the application's one physics
// world, stepped on the engine's fixed steps.
//
// The object's transform and the body stay in step both ways: after every
// step the body's pose is written to the object; a pose that game code sets
// on the transform is taken over by the body before the next step. Such a
// teleport keeps the body's sleep state: a resting die turned in place by
// code stays at rest (its velocities stay zero), and only impulses or
// velocities wake it.
//
// Scene values: "shape" ("box", "cylinder", "plane"), "size" [x,y,z] (box:
// full size; plane: width, thickness, depth), "radius", "height" (cylinder),
// "mass" (0 = static), "friction", "restitution", "linearDamping",
// "angularDamping", "linearSleep", "angularSleep", "kinematic".
// Sizes are multiplied by the object's world scale when the body is made.
#include <optional>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/physics_world.h"

namespace eng {

class GameObject;

class Rigidbody : public Component {
public:
    Rigidbody() = default;
    explicit Rigidbody(const BodySettings& settings) : settings_(settings), configured_(true) {}
    ~Rigidbody() override;

    void configure(const Params& values) override;
    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    RigidBody* body() const { return body_; }
    Vec3 velocity() const;
    Vec3 angularVelocity() const;
    void setAngularVelocity(Vec3 v);
    void addImpulse(Vec3 impulse);
    void addTorqueImpulse(Vec3 impulse);
    bool isResting() const;
    bool isSleeping() const;
    void wakeUp();

    // Frame loop side (PhysicsSystem).
    // Forgets the body when its world goes away first (fresh runs, exit).
    void detachBody() { body_ = nullptr; }
    void pushTransformIfMoved();
    void pullTransform();

private:
    BodySettings settings_;
    bool configured_ = false;
    RigidBody* body_ = nullptr;
    Vec3 syncedPos_;
    Quat syncedRot_;
    std::uint64_t syncedRevision_ = 0;  // the transform's pose revision at that sync
    std::uint64_t activeRevision_ = 0;  // the scene's live revision when activity was last matched
};

namespace Physics {
PhysicsWorld& world();
// Registers the physics frame system and the "Rigidbody" component type.
void install();
void uninstall();
// The first object with a rigid body along the ray (world space).
struct Hit {
    GameObject* object = nullptr;
    Vec3 point;
    float distance = 0;
};
std::optional<Hit> raycast(Vec3 origin, Vec3 direction, float maxDistance = 1000.0f);
}  // namespace Physics

}  // namespace eng

#pragma once
// Rigid-body physics on Bullet: bodies with simple colliders, fixed steps,
// rest detection and ray picking. The world knows nothing of scene objects;
// each body carries a user id that the scene binds to its object.
//
// Coordinates. The game is left-handed (Y up, Z forward); Bullet is
// right-handed. Every value crossing this interface is mirrored in Z, and the
// mapping is its own inverse, so it reads the same in both directions:
//   positions, points, directions, linear velocities, impulses:
//       (x, y, z) -> (x, y, -z)
//   rotations, quaternion (x, y, z, w):
//       -> (-x, -y, z, w)
//   angular velocities and torque impulses (axial vectors):
//       (x, y, z) -> (-x, -y, z)
// Game code sees only the left-handed values. Angular velocities are radians
// per second, about the game's axes, with the game's sense of rotation (the
// one Quat::angleAxis uses).
//
// Rest. Bullet puts a body to sleep once its linear and angular speeds have
// stayed below the body's sleeping thresholds for the deactivation time. A
// sleeping body reports velocities of exactly zero, which is the rest test the
// die relies on. The deactivation time is a Bullet-wide setting; every new
// world sets it to 0.5 s (Bullet's 2 s adds that much to every settle of the
// die).
//
// Die settings that settle well at 50 Hz: edge 0.7, mass 1, friction 0.6 on a
// floor of 0.7, restitution 0.4 on 0.5, damping (0.1, 0.3), sleeping
// thresholds (0.1, 0.3). Bullet multiplies the two bodies' friction and
// restitution at a contact.
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/math.h"

namespace eng {

struct ColliderShape {
    enum class Kind { Box, Cylinder, Plane };
    Kind kind = Kind::Box;
    // Box: half extents. Plane: x and z are the half width and half depth of
    // the surface, y is the thickness of the slab below it.
    Vec3 halfExtents{0.5f, 0.5f, 0.5f};
    float radius = 0.5f;      // cylinder
    float halfHeight = 0.5f;  // cylinder, along local Y
    float margin = 0.005f;    // Bullet's collision margin, inside the extents

    static ColliderShape box(Vec3 halfExtents);
    static ColliderShape cylinder(float radius, float halfHeight);
    // A horizontal plane facing local +Y whose surface lies at the body's
    // position. It is a slab, not an infinite plane: a die resting on Bullet's
    // plane shape tends to spin in place and sink instead of sleeping.
    static ColliderShape plane(float halfWidth, float halfDepth, float thickness = 1.0f);
};

struct BodySettings {
    ColliderShape shape;
    float mass = 0.0f;  // 0: static, never moves
    float friction = 0.5f;
    float restitution = 0.0f;
    float linearDamping = 0.0f;  // fraction of speed lost per second
    float angularDamping = 0.0f;
    float linearSleepThreshold = 0.8f;   // units per second
    float angularSleepThreshold = 1.0f;  // radians per second
    bool kinematic = false;              // moved only by setPosition/setRotation
    Vec3 position;
    Quat rotation;
    int userId = 0;
};

class PhysicsWorld;
struct BodyImpl;

// A body lives in its world and is valid until destroyBody or reset.
class RigidBody {
public:
    ~RigidBody();
    RigidBody(const RigidBody&) = delete;
    RigidBody& operator=(const RigidBody&) = delete;

    int userId() const;

    Vec3 position() const;
    Quat rotation() const;
    // Teleports: the body keeps its velocities and wakes, unless wake is
    // false. A sleeping body that is not woken stays asleep where it was put,
    // its velocities still zero: the quick roll turns a resting die by
    // quarter turns in place, and waking it would cost another deactivation
    // time before it reads as resting again.
    void setPosition(Vec3 position, bool wake = true);
    void setRotation(Quat rotation, bool wake = true);
    void setPose(Vec3 position, Quat rotation, bool wake = true);

    // Exactly zero while the body sleeps.
    Vec3 linearVelocity() const;
    Vec3 angularVelocity() const;  // radians per second
    // A non-zero velocity wakes the body; static and kinematic bodies ignore these.
    void setLinearVelocity(Vec3 velocity);
    void setAngularVelocity(Vec3 radiansPerSecond);

    // Instantaneous changes of momentum at the centre of mass; they wake the
    // body. Static and kinematic bodies ignore them.
    void addImpulse(Vec3 impulse);
    void addTorqueImpulse(Vec3 torqueImpulse);

    bool isSleeping() const;
    // At rest: asleep, or static. Its velocities then read exactly zero.
    bool isResting() const;
    void wakeUp();

    float mass() const;
    bool isStatic() const;  // mass 0 and not kinematic
    bool isKinematic() const;
    void setKinematic(bool kinematic);

    // A disabled body is out of the world: it neither moves, collides nor is
    // hit by rays, and keeps its pose and velocities for when it returns.
    bool isEnabled() const;
    void setEnabled(bool enabled);

private:
    friend class PhysicsWorld;
    explicit RigidBody(std::unique_ptr<BodyImpl> impl);
    std::unique_ptr<BodyImpl> impl_;
};

struct RayHit {
    RigidBody* body = nullptr;
    int userId = 0;
    Vec3 point;
    Vec3 normal;
    float distance = 0;
};

class PhysicsWorld {
public:
    static constexpr float kDefaultStep = 0.02f;  // seconds, 50 Hz
    static constexpr float kDefaultDeactivationTime = 0.5f;

    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void setGravity(Vec3 gravity);
    Vec3 gravity() const;  // default (0, -9.81, 0)

    RigidBody* createBody(const BodySettings& settings);
    void destroyBody(RigidBody* body);
    std::size_t bodyCount() const;

    // One fixed step of dt seconds. Skipped (not counted) while every body
    // sleeps or is static and none was placed, moved or switched since.
    void step(float dt = kDefaultStep);
    long long stepCount() const;  // steps really taken

    // The first enabled body along the ray, within maxDistance of the origin.
    // Poses set since the last step are taken into account, so it works
    // before any step has run.
    std::optional<RayHit> raycast(Vec3 origin, Vec3 direction, float maxDistance) const;

    // Destroys every body (their pointers become invalid) and starts an empty
    // world with the same gravity.
    void reset();

    // Seconds a body must stay below its sleeping thresholds before it sleeps.
    // Bullet keeps this in one global for all worlds.
    static void setDeactivationTime(float seconds);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng

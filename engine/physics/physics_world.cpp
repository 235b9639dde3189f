/*
 * Wraps Bullet's rigid bodies and dynamics world behind the engine's own vector and quaternion
 * types, mirroring z on the way in and out. createBody builds a BodyImpl from the settings, adds
 * it to Bullet's world and keeps the RigidBody in a list; callers get a borrowed pointer, and
 * raycast finds the same object through Bullet's user pointer. The stirred flag links the parts:
 * changes to a body's pose or kind raise it, and step() uses it to tell whether there is work.
 * Bodies take themselves out of Bullet's world when destroyed, so they must go before that world
 * does.
 */
#include "engine/physics/physics_world.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>

namespace eng {

namespace {

// Z mirror between the game's left-handed frame and Bullet's right-handed one.
btVector3 toBt(Vec3 v) { return {v.x, v.y, -v.z}; }
// The same mirror again, as flipping z twice gives the original vector back.
Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), -v.z()}; }
// Angular velocities and torques are axial vectors, which a mirror treats the other way round: z
// stays, x and y change sign. A spin of (1, 0, 2) becomes (-1, 0, 2).
btVector3 axialToBt(Vec3 v) { return {-v.x, -v.y, v.z}; }
Vec3 axialFromBt(const btVector3& v) { return {-v.x(), -v.y(), v.z()}; }
// The x, y, z part of a quaternion follows the rotation axis and so takes the axial signs, while w
// stays. It is normalized first because Bullet expects unit rotations.
btQuaternion toBt(Quat q) {
    Quat n = q.normalized();
    return {-n.x, -n.y, n.z, n.w};
}
Quat fromBt(const btQuaternion& q) { return {-q.x(), -q.y(), q.z(), q.w()}; }

}  // namespace

ColliderShape ColliderShape::box(Vec3 halfExtents) {
    ColliderShape s;
    s.kind = Kind::Box;
    s.halfExtents = halfExtents;
    return s;
}

ColliderShape ColliderShape::cylinder(float radius, float halfHeight) {
    ColliderShape s;
    s.kind = Kind::Cylinder;
    s.radius = radius;
    s.halfHeight = halfHeight;
    return s;
}

ColliderShape ColliderShape::plane(float halfWidth, float halfDepth, float thickness) {
    ColliderShape s;
    s.kind = Kind::Plane;
    // The y entry holds the full thickness, unlike the other two, which are half sizes; makeBody
    // halves it.
    s.halfExtents = {halfWidth, thickness, halfDepth};
    return s;
}

// Bullet's side of one body. Bullet keeps raw pointers to the shapes, so body is declared after
// them and is destroyed first. The world pointer is borrowed.
struct BodyImpl {
    btDiscreteDynamicsWorld* world = nullptr;
    std::unique_ptr<btCollisionShape> childShape;  // the slab inside a plane's compound
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btRigidBody> body;
    float mass = 0;
    // Kept apart from the Bullet body, whose mass and inertia are zeroed while it is kinematic, so
    // that applyMotionKind can restore it.
    btVector3 inertia{0, 0, 0};
    bool kinematic = false;
    bool enabled = true;
    int userId = 0;
    bool stirred = true;  // placed, moved or switched since the last step

    // Whether a step could change anything for this body.
    bool needsStep() const {
        if (!enabled || (mass <= 0 && !kinematic)) return false;
        if (stirred) return true;
        // An unmoved kinematic body asks for no step; a dynamic one keeps asking until Bullet puts
        // it to sleep.
        return dynamic() && body->getActivationState() != ISLAND_SLEEPING;
    }

    bool dynamic() const { return mass > 0 && !kinematic; }

    // Derives Bullet's mass, flags and activation from mass and kinematic. Kinematic wins over
    // mass. Call it while the body is outside the world, as setKinematic and makeBody do.
    void applyMotionKind() {
        stirred = true;
        // setMassProps(0, ...) marks a body static, so the flags come after it.
        body->setMassProps(dynamic() ? mass : 0, dynamic() ? inertia : btVector3(0, 0, 0));
        int flags =
            body->getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
        if (kinematic) {
            body->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
            // Keeps Bullet from putting a kinematic body to sleep, so isSleeping() stays false for
            // it.
            body->forceActivationState(DISABLE_DEACTIVATION);
        } else if (mass > 0) {
            body->setCollisionFlags(flags);
            // Forced because the plain setter ignores a body in DISABLE_DEACTIVATION, the state it
            // has when it stops being kinematic.
            body->forceActivationState(ACTIVE_TAG);
            body->setDeactivationTime(0);
        } else {
            body->setCollisionFlags(flags | btCollisionObject::CF_STATIC_OBJECT);
            body->forceActivationState(ACTIVE_TAG);
        }
        // Recomputes the world-space inertia from the values setMassProps has just stored and the
        // current rotation.
        body->updateInertiaTensor();
    }

    void teleport(const btTransform& t, bool wake) {
        body->setWorldTransform(t);
        // Bullet derives a kinematic body's velocity from the gap between these two transforms.
        // Setting both makes the move a jump without speed.
        body->setInterpolationWorldTransform(t);
        stirred = true;
        // Without wake a sleeping body stays asleep at its new place, though stirred still makes
        // the next step run.
        if (wake && !body->isStaticObject()) body->activate(true);
        // Keeps ray picking right before the next step.
        if (enabled && world) world->updateSingleAabb(body.get());
    }
};

namespace {

// Builds the shape and the Bullet body but joins no world; createBody does that.
std::unique_ptr<BodyImpl> makeBody(const BodySettings& s) {
    auto b = std::make_unique<BodyImpl>();
    const ColliderShape& c = s.shape;
    switch (c.kind) {
        case ColliderShape::Kind::Box:
            // Half sizes are symmetric, so they are not mirrored.
            b->shape = std::make_unique<btBoxShape>(btVector3(c.halfExtents.x, c.halfExtents.y, c.halfExtents.z));
            b->shape->setMargin(c.margin);
            break;
        case ColliderShape::Kind::Cylinder:
            b->shape = std::make_unique<btCylinderShape>(btVector3(c.radius, c.halfHeight, c.radius));
            b->shape->setMargin(c.margin);
            break;
        case ColliderShape::Kind::Plane: {
            // The slab hangs below the body's origin, so its top face lies at y = 0: a thickness
            // of 0.2 gives a half height of 0.1 and a centre at -0.1.
            float halfThick = c.halfExtents.y * 0.5f;
            b->childShape = std::make_unique<btBoxShape>(btVector3(c.halfExtents.x, halfThick, c.halfExtents.z));
            b->childShape->setMargin(c.margin);
            // The compound shifts the slab away from the origin. It does not own its child, which
            // is why childShape holds it; false leaves out the lookup tree, needless for one
            // child.
            auto compound = std::make_unique<btCompoundShape>(false, 1);
            btTransform below;
            below.setIdentity();
            below.setOrigin(btVector3(0, -halfThick, 0));
            compound->addChildShape(below, b->childShape.get());
            b->shape = std::move(compound);
            break;
        }
    }
    b->mass = std::max(0.0f, s.mass);
    b->kinematic = s.kinematic;
    b->userId = s.userId;
    // Done for kinematic bodies with mass too, so that they can turn dynamic later.
    if (b->mass > 0) b->shape->calculateLocalInertia(b->mass, b->inertia);

    btTransform t;
    t.setIdentity();
    t.setOrigin(toBt(s.position));
    t.setRotation(toBt(s.rotation));
    // There is no motion state, so the pose lives in the body itself, where position() and
    // rotation() read it.
    btRigidBody::btRigidBodyConstructionInfo info(b->mass, nullptr, b->shape.get(), b->inertia);
    info.m_startWorldTransform = t;
    info.m_friction = s.friction;
    info.m_restitution = s.restitution;
    info.m_linearDamping = s.linearDamping;
    info.m_angularDamping = s.angularDamping;
    info.m_linearSleepingThreshold = s.linearSleepThreshold;
    info.m_angularSleepingThreshold = s.angularSleepThreshold;
    b->body = std::make_unique<btRigidBody>(info);
    b->applyMotionKind();
    return b;
}

}  // namespace

// ---- RigidBody

RigidBody::RigidBody(std::unique_ptr<BodyImpl> impl) : impl_(std::move(impl)) { impl_->body->setUserPointer(this); }

RigidBody::~RigidBody() {
    // A disabled body has already left the world and must not be removed again.
    if (impl_->enabled && impl_->world) impl_->world->removeRigidBody(impl_->body.get());
}

int RigidBody::userId() const { return impl_->userId; }

Vec3 RigidBody::position() const { return fromBt(impl_->body->getWorldTransform().getOrigin()); }
Quat RigidBody::rotation() const { return fromBt(impl_->body->getWorldTransform().getRotation()); }

void RigidBody::setPosition(Vec3 p, bool wake) {
    btTransform t = impl_->body->getWorldTransform();
    t.setOrigin(toBt(p));
    impl_->teleport(t, wake);
}

void RigidBody::setRotation(Quat q, bool wake) {
    btTransform t = impl_->body->getWorldTransform();
    t.setRotation(toBt(q));
    impl_->teleport(t, wake);
}

// Moves and turns in one teleport, so no half-updated pose reaches the broadphase.
void RigidBody::setPose(Vec3 p, Quat q, bool wake) {
    btTransform t;
    t.setOrigin(toBt(p));
    t.setRotation(toBt(q));
    impl_->teleport(t, wake);
}

Vec3 RigidBody::linearVelocity() const {
    if (isSleeping()) return Vec3::zero();
    return fromBt(impl_->body->getLinearVelocity());
}

Vec3 RigidBody::angularVelocity() const {
    if (isSleeping()) return Vec3::zero();
    return axialFromBt(impl_->body->getAngularVelocity());
}

void RigidBody::setLinearVelocity(Vec3 v) {
    if (!impl_->dynamic()) return;
    // Setting zero does not wake a sleeping body; any other velocity does, as Bullet would not
    // move it otherwise.
    if (!(v == Vec3::zero())) impl_->body->activate(true);
    impl_->body->setLinearVelocity(toBt(v));
}

void RigidBody::setAngularVelocity(Vec3 w) {
    if (!impl_->dynamic()) return;
    if (!(w == Vec3::zero())) impl_->body->activate(true);
    impl_->body->setAngularVelocity(axialToBt(w));
}

void RigidBody::addImpulse(Vec3 impulse) {
    // Bodies without mass and kinematic ones ignore impulses.
    if (!impl_->dynamic()) return;
    impl_->body->activate(true);
    impl_->body->applyCentralImpulse(toBt(impulse));
}

void RigidBody::addTorqueImpulse(Vec3 torqueImpulse) {
    if (!impl_->dynamic()) return;
    impl_->body->activate(true);
    impl_->body->applyTorqueImpulse(axialToBt(torqueImpulse));
}

bool RigidBody::isSleeping() const { return impl_->body->getActivationState() == ISLAND_SLEEPING; }
bool RigidBody::isResting() const { return isStatic() || isSleeping(); }
void RigidBody::wakeUp() {
    if (impl_->dynamic()) impl_->body->activate(true);
}

float RigidBody::mass() const { return impl_->mass; }
bool RigidBody::isStatic() const { return impl_->mass <= 0 && !impl_->kinematic; }
bool RigidBody::isKinematic() const { return impl_->kinematic; }

void RigidBody::setKinematic(bool kinematic) {
    if (kinematic == impl_->kinematic) return;
    // The broadphase filter (static or dynamic) is chosen when a body joins
    // the world, so it leaves and rejoins.
    bool inWorld = impl_->enabled && impl_->world;
    if (inWorld) impl_->world->removeRigidBody(impl_->body.get());
    // The change happens between leaving and rejoining, so the world picks the filter from the new
    // flags. Rejoining also gives a body that turned dynamic the world's gravity.
    impl_->kinematic = kinematic;
    impl_->applyMotionKind();
    if (inWorld) impl_->world->addRigidBody(impl_->body.get());
}

bool RigidBody::isEnabled() const { return impl_->enabled; }

void RigidBody::setEnabled(bool enabled) {
    if (enabled == impl_->enabled) return;
    impl_->enabled = enabled;
    impl_->stirred = true;
    if (!impl_->world) return;
    if (enabled) {
        impl_->world->addRigidBody(impl_->body.get());
        // A body may have been asleep when it was disabled; waking it lets it react to whatever
        // changed meanwhile.
        wakeUp();
    } else {
        impl_->world->removeRigidBody(impl_->body.get());
    }
}

// ---- PhysicsWorld

namespace {
// Bullet's default pools hold 4,096 contact manifolds and collision
// algorithms (about 4.4 MB) for worlds far larger than a board with a few
// dozen bodies. A full pool hands out heap blocks instead, so a busy scene
// behaves the same.
btDefaultCollisionConstructionInfo smallPools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 128;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 128;
    return info;
}
}  // namespace

// Declared in order of dependency: the world points to the members above it and is destroyed
// before them.
struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration config{smallPools()};
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    std::vector<std::unique_ptr<RigidBody>> bodies;
    Vec3 gravity{0, -9.81f, 0};
    long long steps = 0;

    Impl() { build(); }
    // The bodies' destructors call into the world, so they run while it still exists.
    ~Impl() { bodies.clear(); }

    // Tears down the world before the parts it uses, then builds them anew. The body list must be
    // empty, since bodies hold a raw pointer to the old world. Gravity is kept and applied again.
    void build() {
        world.reset();
        solver.reset();
        broadphase.reset();
        dispatcher.reset();
        dispatcher = std::make_unique<btCollisionDispatcher>(&config);
        broadphase = std::make_unique<btDbvtBroadphase>();
        solver = std::make_unique<btSequentialImpulseConstraintSolver>();
        world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), &config);
        world->setGravity(toBt(gravity));
        steps = 0;
    }
};

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) { setDeactivationTime(kDefaultDeactivationTime); }

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::setGravity(Vec3 g) {
    impl_->gravity = g;
    impl_->world->setGravity(toBt(g));
    // Sleeping bodies would not notice the change.
    for (auto& b : impl_->bodies) b->wakeUp();
}

Vec3 PhysicsWorld::gravity() const { return impl_->gravity; }

// The result stays valid until destroyBody, reset or the end of this world. Growing the list moves
// the owning pointers, not the bodies.
RigidBody* PhysicsWorld::createBody(const BodySettings& settings) {
    std::unique_ptr<BodyImpl> impl = makeBody(settings);
    impl->world = impl_->world.get();
    impl_->world->addRigidBody(impl->body.get());
    impl_->bodies.push_back(std::unique_ptr<RigidBody>(new RigidBody(std::move(impl))));
    return impl_->bodies.back().get();
}

void PhysicsWorld::destroyBody(RigidBody* body) {
    auto& v = impl_->bodies;
    auto it = std::find_if(v.begin(), v.end(), [body](const auto& p) { return p.get() == body; });
    // A null or unknown pointer matches nothing and is ignored. Erasing runs the destructor, which
    // takes the body out of Bullet's world.
    if (it != v.end()) v.erase(it);
}

std::size_t PhysicsWorld::bodyCount() const { return impl_->bodies.size(); }

void PhysicsWorld::step(float dt) {
    // Written as a negation so that NaN is turned away along with zero and negative times.
    if (!(dt > 0)) return;
    // While every body sleeps and none was moved by hand, a step changes
    // nothing: skip Bullet's broad phase and solver.
    bool any = false;
    for (const auto& b : impl_->bodies) any = any || b->impl_->needsStep();
    if (!any) return;
    // Cleared after the check above, so a kinematic body moved once causes one step and then stops
    // asking for more.
    for (const auto& b : impl_->bodies) b->impl_->stirred = false;
    // No sub-stepping: exactly one internal step of dt.
    impl_->world->stepSimulation(dt, 0, dt);
    // Counts simulated steps; calls that returned early are not included.
    ++impl_->steps;
}

long long PhysicsWorld::stepCount() const { return impl_->steps; }

std::optional<RayHit> PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance) const {
    Vec3 dir = direction.normalized();
    // A direction without length gives no ray, and the negated test refuses a NaN distance too.
    if (dir == Vec3::zero() || !(maxDistance > 0)) return std::nullopt;
    btVector3 from = toBt(origin);
    btVector3 to = toBt(origin + dir * maxDistance);
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    // The GJK cast lands closer to round surfaces than Bullet's default sub-simplex one.
    cb.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    impl_->world->rayTest(from, to, cb);
    if (!cb.hasHit()) return std::nullopt;
    const btRigidBody* hitBody = btRigidBody::upcast(cb.m_collisionObject);
    if (!hitBody) return std::nullopt;
    RayHit hit;
    hit.body = static_cast<RigidBody*>(hitBody->getUserPointer());
    hit.userId = hit.body ? hit.body->userId() : 0;
    hit.point = fromBt(cb.m_hitPointWorld);
    hit.normal = fromBt(cb.m_hitNormalWorld);
    // The fraction runs along a ray of length maxDistance, as dir has unit length: 0.25 of 20 is a
    // distance of 5.
    hit.distance = cb.m_closestHitFraction * maxDistance;
    return hit;
}

void PhysicsWorld::reset() {
    // Clearing first lets the bodies leave the old world before build() destroys it. Pointers from
    // createBody are invalid afterwards.
    impl_->bodies.clear();
    impl_->build();
}

// Sets a global of Bullet, so it applies to all worlds in the process, and constructing another
// PhysicsWorld puts the default back.
void PhysicsWorld::setDeactivationTime(float seconds) { gDeactivationTime = seconds; }

}  // namespace eng

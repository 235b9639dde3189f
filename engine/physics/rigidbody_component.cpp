/*
 * Ties scene transforms to bodies in one shared physics world. A component builds its body from
 * its settings in awake and registers it in g_bodies. From then on each fixed step pushes moved
 * transforms into the bodies, steps the world and pulls the results back. The synced pose and
 * revision let a push tell a move by game code from the write of the last pull. Components hold
 * raw body pointers, so reset and uninstall detach them before the world drops its bodies.
 */
#include "engine/physics/rigidbody_component.h"

#include <string>
#include <unordered_map>

#include "engine/core/application.h"
#include "engine/core/field_table.h"
#include "engine/core/object.h"
#include "engine/core/params.h"
#include "engine/core/scene.h"

namespace eng {
namespace {
std::unique_ptr<PhysicsWorld> g_world;
std::unordered_map<int, Rigidbody*> g_bodies;  // user id -> component
int g_nextId = 1;

bool samePose(Vec3 a, Vec3 b, Quat qa, Quat qb) {
    // The absolute value is needed because q and -q are the same rotation. The dot product is the
    // cosine of half the angle between them, so the limit lets through about 0.004 radians, or
    // 0.23 degrees.
    return distance(a, b) < 1e-5f && std::fabs(qa.dotWith(qb)) > 1.0f - 2e-6f;
}

struct PhysicsSystem : EngineSystem {
    void fixedStep(float dt) override {
        for (auto& [id, rb] : g_bodies) rb->pushTransformIfMoved();
        Physics::world().step(dt);
        for (auto& [id, rb] : g_bodies) rb->pullTransform();
    }
};
std::unique_ptr<PhysicsSystem> g_system;
}  // namespace

namespace Physics {
PhysicsWorld& world() {
    if (!g_world) g_world = std::make_unique<PhysicsWorld>();
    return *g_world;
}

void install() {
    ComponentFactory::add<Rigidbody>("Rigidbody");
    if (!g_system) {
        g_system = std::make_unique<PhysicsSystem>();
        Application::get().addSystem(g_system.get());
    }
    Application::get().addResetHook("physics", [] {
        for (auto& [id, rb] : g_bodies) rb->detachBody();
        g_bodies.clear();
        if (g_world) g_world->reset();
        // Ids can start again at 1 because the map was emptied above.
        g_nextId = 1;
    });
}

void uninstall() {
    // The application was given a raw pointer, so the system is removed there before it is freed.
    if (g_system) Application::get().removeSystem(g_system.get());
    g_system.reset();
    for (auto& [id, rb] : g_bodies) rb->detachBody();
    g_bodies.clear();
    g_world.reset();
}

std::optional<Hit> raycast(Vec3 origin, Vec3 direction, float maxDistance) {
    // Moves made since the last step must reach the bodies first, or the ray would test old poses.
    for (auto& [id, rb] : g_bodies) rb->pushTransformIfMoved();
    auto h = world().raycast(origin, direction, maxDistance);
    if (!h) return std::nullopt;
    auto it = g_bodies.find(h->userId);
    // A body made directly in the world, with no component registered under its id, counts as no
    // hit, even if it hides one behind it.
    if (it == g_bodies.end()) return std::nullopt;
    return Hit{it->second->gameObject(), h->point, h->distance};
}
}  // namespace Physics

Rigidbody::~Rigidbody() {
    if (body_) {
        g_bodies.erase(body_->userId());
        if (g_world) g_world->destroyBody(body_);
        body_ = nullptr;
    }
}

// Changes only the settings; a body that already exists keeps its shape and values, since awake is
// what reads them. Full sizes are halved here: a plane of size (4, 0, 6) gets half extents 2 and 3
// and, having no positive thickness, a slab of 1.
void Rigidbody::configure(const Params& v) {
    configured_ = true;
    std::string shape = v.getString("shape", "box");
    Vec3 size = v.getVec3("size", {1, 1, 1});
    if (shape == "cylinder")
        settings_.shape = ColliderShape::cylinder(v.getFloat("radius", 0.5f), v.getFloat("height", 1.0f) / 2);
    else if (shape == "plane")
        settings_.shape = ColliderShape::plane(size.x / 2, size.z / 2, size.y > 0 ? size.y : 1.0f);
    else settings_.shape = ColliderShape::box(size * 0.5f);
    // A value the scene leaves out is the body's default, whatever the body
    // held before.
    static const BodySettings d{};
    // clang-format off
    static const FieldTable<BodySettings> table = FieldTable<BodySettings>()
        .param("mass", &BodySettings::mass, d.mass)
        .param("friction", &BodySettings::friction, d.friction)
        .param("restitution", &BodySettings::restitution, d.restitution)
        .param("linearDamping", &BodySettings::linearDamping, d.linearDamping)
        .param("angularDamping", &BodySettings::angularDamping, d.angularDamping)
        .param("linearSleep", &BodySettings::linearSleepThreshold, d.linearSleepThreshold)
        .param("angularSleep", &BodySettings::angularSleepThreshold, d.angularSleepThreshold)
        .param("kinematic", &BodySettings::kinematic, d.kinematic);
    // clang-format on
    table.configure(settings_, v);
}

void Rigidbody::awake() {
    // Scaling is done on a copy, so the stored settings stay unscaled and another awake would not
    // multiply them twice.
    BodySettings s = settings_;
    Vec3 ls = transform().lossyScale();
    auto& sh = s.shape;
    sh.halfExtents = scale(sh.halfExtents, {std::fabs(ls.x), std::fabs(ls.y), std::fabs(ls.z)});
    // A cylinder has one radius, so the larger horizontal scale wins: with scale (2, 3, -4) a
    // radius of 0.5 becomes 2 and a half height of 0.5 becomes 1.5.
    sh.radius *= std::max(std::fabs(ls.x), std::fabs(ls.z));
    sh.halfHeight *= std::fabs(ls.y);
    s.position = transform().position();
    s.rotation = transform().rotation();
    s.userId = g_nextId++;
    body_ = Physics::world().createBody(s);
    g_bodies[s.userId] = this;
    syncedPos_ = s.position;
    syncedRot_ = s.rotation;
    syncedRevision_ = transform().poseRevision();
    if (!gameObject()->activeInHierarchy() || !enabled()) body_->setEnabled(false);
}

void Rigidbody::onEnable() {
    if (body_) body_->setEnabled(true);
}
void Rigidbody::onDisable() {
    if (body_) body_->setEnabled(false);
}
// Only takes the body out of the world; the destructor frees it.
void Rigidbody::onDestroy() {
    if (body_) body_->setEnabled(false);
}

void Rigidbody::pushTransformIfMoved() {
    if (!body_) return;
    // Whether this body takes part changes only with the scene's live set.
    if (activeRevision_ != Scene::liveRevision()) {
        activeRevision_ = Scene::liveRevision();
        bool active = isActiveAndEnabled();
        if (body_->isEnabled() != active) body_->setEnabled(active);
    }
    const std::uint64_t revision = transform().poseRevision();
    if (revision == syncedRevision_) return;  // the transform is where it was at the last sync
    syncedRevision_ = revision;
    Vec3 p = transform().position();
    Quat q = transform().rotation();
    // The synced pose is left alone here, so tiny moves of a static body add up: after three moves
    // of 4e-6 along one axis the distance is 1.2e-5, past the 1e-5 limit, and the pose is pushed.
    if (samePose(p, syncedPos_, q, syncedRot_)) return;
    body_->setPose(p, q, /*wake=*/!body_->isSleeping());
    syncedPos_ = p;
    syncedRot_ = q;
}

void Rigidbody::pullTransform() {
    // Kinematic bodies do not count as static, so their pose is written back too.
    if (!body_ || !body_->isEnabled() || body_->isStatic()) return;
    Vec3 p = body_->position();
    Quat q = body_->rotation();
    transform().setPosition(p);
    transform().setRotation(q);
    // Read back from the transform, not taken from p and q, so that any rounding in its setters is
    // not mistaken for a move. The revision is taken after both writes for the same reason.
    syncedPos_ = transform().position();
    syncedRot_ = transform().rotation();
    syncedRevision_ = transform().poseRevision();
}

Vec3 Rigidbody::velocity() const { return body_ ? body_->linearVelocity() : Vec3{}; }
Vec3 Rigidbody::angularVelocity() const { return body_ ? body_->angularVelocity() : Vec3{}; }
void Rigidbody::setAngularVelocity(Vec3 v) {
    // A pending teleport or change of activity is applied first, so the velocity meets the body in
    // its current state.
    pushTransformIfMoved();
    if (body_) body_->setAngularVelocity(v);
}
void Rigidbody::addImpulse(Vec3 i) {
    pushTransformIfMoved();
    if (body_) body_->addImpulse(i);
}
void Rigidbody::addTorqueImpulse(Vec3 i) {
    pushTransformIfMoved();
    if (body_) body_->addTorqueImpulse(i);
}
// Without a body this is true while isSleeping is false, so code waiting for rest is not held up.
bool Rigidbody::isResting() const { return !body_ || body_->isResting(); }
bool Rigidbody::isSleeping() const { return body_ && body_->isSleeping(); }
void Rigidbody::wakeUp() {
    if (body_) body_->wakeUp();
}

}  // namespace eng

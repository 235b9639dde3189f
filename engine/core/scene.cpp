/*
 * Builds a tree of named objects with components from scene JSON, answers pose and activity
 * questions by walking up the parents, and takes objects down in two stages. Destroying first
 * marks objects and components, which hides them from the searches and live lists;
 * flushDestroyed() later runs onDestroy and frees them. Changes to structure or activity raise one
 * global revision, and the scene rebuilds its flat component lists when that number has moved.
 * Callbacks may change the scene while it is being walked, so the loops that run them work on
 * copies or by index.
 */
#include "engine/core/scene.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/messaging.h"
#include "engine/core/routine.h"

namespace eng {

namespace {
// Bumped by every change of which components are live and active (objects
// created, destroyed, switched, reparented; components attached, enabled,
// destroyed): the scene's cached component list is rebuilt when it moved.
std::uint64_t g_liveRevision = 1;
// Does no rebuilding itself: many changes in a row cost one rebuild, at the next liveComponents()
// call.
void liveChanged() { ++g_liveRevision; }
// Objects and components marked destroyed and not yet flushed: a frame
// without any skips the walk over the whole scene.
std::uint64_t g_destroyedPending = 0;
}  // namespace

// ---------------------------------------------------------------- factory
namespace {
// Built on the first call, so add() also works from static initialisers that run before this
// file's globals are set up.
std::unordered_map<std::string, ComponentFactory::Maker>& makers() {
    static std::unordered_map<std::string, ComponentFactory::Maker> m;
    return m;
}
}  // namespace

void ComponentFactory::add(const std::string& type, Maker maker) { makers()[type] = std::move(maker); }
std::unique_ptr<Component> ComponentFactory::make(const std::string& type) {
    auto it = makers().find(type);
    if (it == makers().end()) return nullptr;
    return it->second();
}
bool ComponentFactory::has(const std::string& type) { return makers().count(type) > 0; }

namespace {
std::vector<std::string>& updateOrderTypes() {
    static std::vector<std::string> types;
    return types;
}
}  // namespace

void ComponentFactory::setUpdateOrder(const std::vector<std::string>& types) { updateOrderTypes() = types; }
// Gives the place in the list plus one, since 0 is kept for types not listed: with {"A", "B"}, A
// gives 1, B gives 2 and C gives 0.
int ComponentFactory::updateOrderOf(const std::string& type) {
    const auto& types = updateOrderTypes();
    auto it = std::find(types.begin(), types.end(), type);
    return it == types.end() ? 0 : static_cast<int>(it - types.begin()) + 1;
}

// ---------------------------------------------------------------- transform
namespace {
std::uint64_t g_poseClock = 0;  // ticks at every change of any transform
}  // namespace

// The clock is shared by all transforms, so a new revision is higher than every earlier one,
// whichever transform had it. poseRevision() relies on this: with a parent at 7 and a child at 5
// it gives 7, and after the child moves, 8.
void Transform::touch() { revision_ = ++g_poseClock; }

std::uint64_t Transform::poseRevision() const {
    // The clock only grows: a change anywhere up the chain raises the maximum.
    std::uint64_t r = revision_;
    for (const Transform* a = parent_; a; a = a->parent_) r = std::max(r, a->revision_);
    return r;
}

Transform* Transform::parent() const { return parent_; }

// Local values stay as they are, so the world pose usually changes. Setting the same parent,
// itself or one of its own descendants is silently ignored.
void Transform::setParent(Transform* p) {
    if (p == parent_ || p == this) return;
    for (Transform* a = p; a; a = a->parent_)
        if (a == this) return;  // would make a cycle
    liveChanged();
    // Needed also when leaving a parent: its revision drops out of the maximum, and without a new
    // tick poseRevision() could fall or repeat an old number.
    touch();
    if (parent_) {
        auto& v = parent_->children_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    parent_ = p;
    if (p) p->children_.push_back(this);
}

// The first match in child order wins. Inactive children are found too, but ones marked destroyed
// are passed over even before they are flushed.
Transform* Transform::find(const std::string& childName) const {
    for (auto* c : children_)
        if (c->owner_->name() == childName && !c->owner_->destroyed()) return c;
    return nullptr;
}

Vec3 Transform::position() const { return parent_ ? parent_->transformPoint(localPosition_) : localPosition_; }
void Transform::setPosition(Vec3 world) {
    localPosition_ = parent_ ? parent_->inverseTransformPoint(world) : world;
    touch();
}
// The parent's rotation goes on the left, so the local one applies first. Normalizing at each
// level keeps rounding errors from growing along a deep chain.
Quat Transform::rotation() const {
    return parent_ ? (parent_->rotation() * localRotation_).normalized() : localRotation_;
}
void Transform::setRotation(Quat world) {
    // Solves parent * local = world for local, so rotation() gives the requested value back.
    localRotation_ = parent_ ? (parent_->rotation().inverse() * world).normalized() : world.normalized();
    touch();
}
// Multiplies scales per axis and ignores rotation, so under a rotated parent with uneven scale it
// is an approximation of the real stretch.
Vec3 Transform::lossyScale() const { return parent_ ? scale(parent_->lossyScale(), localScale_) : localScale_; }
// Applies scale, then rotation, then translation, and hands the result up to the parent. With no
// rotation, a child at (1, 0, 0) under a parent at (10, 0, 0) with scale 2 has its origin at 1 * 2
// + 10 = 12 on x.
Vec3 Transform::transformPoint(Vec3 p) const {
    Vec3 w = localRotation_.rotate(scale(p, localScale_)) + localPosition_;
    return parent_ ? parent_->transformPoint(w) : w;
}
// Undoes transformPoint() in the opposite order, from the root down: world x = 12 in the example
// there becomes (12 - 10) / 2 = 1 in the parent and 1 - 1 = 0 in the child.
Vec3 Transform::inverseTransformPoint(Vec3 world) const {
    Vec3 p = parent_ ? parent_->inverseTransformPoint(world) : world;
    Vec3 q = localRotation_.inverse().rotate(p - localPosition_);
    // An axis scaled to 0 has no inverse; it yields 0 instead of infinity or NaN.
    auto safe = [](float v, float s) { return s != 0 ? v / s : 0.0f; };
    return {safe(q.x, localScale_.x), safe(q.y, localScale_.y), safe(q.z, localScale_.z)};
}

// ---------------------------------------------------------------- game object
GameObject::GameObject(Scene* scene, std::string name) : scene_(scene), name_(std::move(name)), transform_(this) {}

GameObject::~GameObject() {
    transform_.setParent(nullptr);
    // Surviving children become roots with unchanged local values, so their world pose may jump;
    // touch() makes cached poses notice.
    for (auto* c : transform_.children_) {
        c->parent_ = nullptr;
        c->touch();
    }
}

// One inactive or destroyed ancestor is enough to make the whole branch below it inactive.
bool GameObject::activeInHierarchy() const {
    if (destroyed_ || !active_) return false;
    const Transform* p = transform_.parent();
    return p ? p->gameObject()->activeInHierarchy() : true;
}

void GameObject::setActive(bool a) {
    if (a == active_) return;
    // Compared before and after because the own flag may make no difference: under an inactive
    // parent nothing changes in effect, so no callback runs.
    bool was = activeInHierarchy();
    active_ = a;
    liveChanged();
    bool now = activeInHierarchy();
    if (was == now) return;
    notifyActivity(now);
}

void GameObject::notifyActivity(bool now) {
    // By index and over copies: a callback may add components or reparent.
    size_t n = components_.size();
    // The count taken beforehand leaves out components added by a callback, since attach() handles
    // their onEnable itself; the second test covers a list that has shrunk.
    for (size_t i = 0; i < n && i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (!c->enabled_ || c->destroyed_) continue;
        if (now) c->onEnable();
        else c->onDisable();
    }
    // Children that are switched off themselves were not active either way.
    std::vector<Transform*> children = transform_.children_;
    for (Transform* ch : children) {
        GameObject* o = ch->owner_;
        if (o->active_ && !o->destroyed_) o->notifyActivity(now);
    }
}

// The object is linked and listed before awake(), so awake() can already use transform() and find
// its sibling components. awake() runs on inactive objects as well, while onEnable() needs an
// active one; start() is left to runStarts().
Component* GameObject::attach(std::unique_ptr<Component> c) {
    c->gameObject_ = this;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    liveChanged();
    raw->awake();
    if (raw->enabled_ && activeInHierarchy()) raw->onEnable();
    return raw;
}

// ---------------------------------------------------------------- component
Component::~Component() = default;

Transform& Component::transform() const { return gameObject_->transform(); }

void Component::setEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    liveChanged();
    // On an inactive object just the flag changes. notifyActivity() reads it when the object is
    // switched on, so onEnable() comes then.
    if (gameObject_ && gameObject_->activeInHierarchy()) {
        if (on) onEnable();
        else onDisable();
    }
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && gameObject_ && gameObject_->activeInHierarchy();
}

// Stops routines and delayed messages at once, but onDestroy() and the freeing wait for
// flushDestroyed(), so the pointer stays usable until then. Repeated calls do nothing.
void Component::destroySelf() {
    if (destroyed_) return;
    destroyed_ = true;
    ++g_destroyedPending;
    liveChanged();
    Routines::stopAll(this);
    Messaging::cancelInvokes(this);
}

bool Component::receive(const std::string& name, const Value& arg) {
    auto it = methods_.find(name);
    if (it == methods_.end()) return false;
    Method m = it->second;  // copy: the method may rebind or destroy
    m(arg);
    return true;
}

void Component::invoke(const std::string& method, float delay, Value arg) {
    Messaging::invokeOn(this, method, delay, std::move(arg));
}

RoutineId Component::startRoutine(Routine r) { return Routines::start(this, std::move(r)); }
void Component::stopRoutine(RoutineId id) { Routines::stop(id); }
void Component::stopAllRoutines() { Routines::stopAll(this); }

// ---------------------------------------------------------------- scene
Scene& Scene::current() {
    static Scene scene;
    return scene;
}

// Objects are held by pointer, so the returned address stays valid when the list grows. Creation
// order is also the order in which find() searches and components update.
GameObject* Scene::create(const std::string& name, GameObject* parent) {
    objects_.push_back(std::make_unique<GameObject>(this, name));
    liveChanged();
    GameObject* o = objects_.back().get();
    if (parent) o->transform().setParent(&parent->transform());
    return o;
}

namespace {
// Goes through children before the object's own components. It leaves the objects' destroyed_
// flags alone, as they are private to Scene's reach; destroy() sets them in a second walk.
void markDestroyed(GameObject* obj) {
    if (obj->destroyed()) return;
    for (auto* ch : obj->transform().children()) markDestroyed(ch->gameObject());
    for (auto& c : obj->components()) c->destroySelf();
}
}  // namespace

void Scene::destroy(GameObject* obj) {
    if (!obj) return;
    markDestroyed(obj);
    std::vector<GameObject*> stack{obj};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        o->destroyed_ = true;
        // This counter is only tested against zero, so counting an object twice, when it is
        // destroyed again before the flush, does no harm.
        ++g_destroyedPending;
        liveChanged();
        for (auto* ch : o->transform().children()) stack.push_back(ch->gameObject());
    }
}

// Flushes everything that is pending, not just obj, so pointers to other objects marked earlier
// become invalid here too.
void Scene::destroyImmediate(GameObject* obj) {
    destroy(obj);
    flushDestroyed();
}

// Names need not be unique: the oldest active match wins. findAny() also accepts inactive objects.
GameObject* Scene::find(const std::string& name) const {
    for (const auto& o : objects_)
        if (o->name() == name && o->activeInHierarchy()) return o.get();
    return nullptr;
}

GameObject* Scene::findAny(const std::string& name) const {
    for (const auto& o : objects_)
        if (o->name() == name && !o->destroyed()) return o.get();
    return nullptr;
}

std::vector<GameObject*> Scene::objects() const {
    std::vector<GameObject*> out;
    out.reserve(objects_.size());
    for (const auto& o : objects_)
        if (!o->destroyed()) out.push_back(o.get());
    return out;
}

// The returned reference is to the cache itself, which a later call may refill after a change. A
// loop that runs callbacks should therefore walk the copy from activeComponents(), as runStarts()
// does.
const std::vector<Component*>& Scene::liveComponents() const {
    if (cacheRevision_ != g_liveRevision) {
        activeCache_.clear();
        for (const auto& o : objects_) {
            if (!o->activeInHierarchy()) continue;
            for (const auto& c : o->components_)
                if (c->enabled_ && !c->destroyed_) activeCache_.push_back(c.get());
        }
        cacheRevision_ = g_liveRevision;
    }
    return activeCache_;
}

std::vector<Component*> Scene::activeComponents() const { return liveComponents(); }

// Sorts just the components with an update order, among the places they already hold; the others
// do not move. With orders 0, 2, 0, 1 for X, B, Y, A, places 1 and 3 are refilled, giving X, A, Y,
// B.
const std::vector<Component*>& Scene::updateSequence() const {
    const auto& live = liveComponents();
    // Valid only after liveComponents() above has brought cacheRevision_ up to date.
    if (updateCacheRevision_ == cacheRevision_) return updateCache_;
    updateCache_ = live;
    updateCacheRevision_ = cacheRevision_;
    std::vector<size_t> places;
    for (size_t i = 0; i < updateCache_.size(); ++i)
        if (updateCache_[i]->updateOrder_) places.push_back(i);
    if (places.size() < 2) return updateCache_;
    std::vector<Component*> ordered;
    ordered.reserve(places.size());
    for (size_t i : places) ordered.push_back(updateCache_[i]);
    // Stable, so components of the same type keep their order in the live list.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Component* a, const Component* b) { return a->updateOrder_ < b->updateOrder_; });
    for (size_t k = 0; k < places.size(); ++k) updateCache_[places[k]] = ordered[k];
    return updateCache_;
}

std::uint64_t Scene::liveRevision() { return g_liveRevision; }

void Scene::runStarts() {
    const auto& live = liveComponents();
    // The usual case once a scene has settled: nothing is waiting, so the list is not copied.
    if (std::all_of(live.begin(), live.end(), [](Component* c) { return c->started_; })) return;
    for (auto* c : activeComponents()) {
        // An earlier start() may have destroyed or switched off this one.
        if (c->started_ || !c->isActiveAndEnabled()) continue;
        // Set before the call, so a nested runStarts() cannot start it twice. Components that
        // start() attaches are not in this copy and wait for the next call.
        c->started_ = true;
        c->start();
    }
}

void Scene::flushDestroyed() {
    if (g_destroyedPending == 0) return;
    // Every destroyed component gets its onDestroy once before it goes. A
    // callback may destroy more (an object met earlier in this walk) or
    // create objects: by index, and again until no call is left.
    for (bool more = true; more;) {
        more = false;
        g_destroyedPending = 0;  // what onDestroy marks now is flushed by this walk too
        for (size_t i = 0; i < objects_.size(); ++i) {
            GameObject* o = objects_[i].get();
            for (size_t k = 0; k < o->components_.size(); ++k) {
                Component* c = o->components_[k].get();
                if (!c->destroyed_ || c->destroyNotified_) continue;
                c->destroyNotified_ = true;
                c->onDestroy();
                more = true;
            }
        }
    }
    // Components destroyed on their own, then whole objects.
    for (auto& o : objects_) {
        auto& cs = o->components_;
        cs.erase(std::remove_if(cs.begin(), cs.end(), [](const auto& c) { return c->destroyed_; }), cs.end());
    }
    bool any = false;
    for (auto& o : objects_) any = any || o->destroyed_;
    if (!any) return;
    // Destructors unlink parents and children both ways, in any order.
    std::vector<std::unique_ptr<GameObject>> dead;
    // The stable form keeps the survivors in creation order, on which searches and the update
    // order depend.
    auto it = std::stable_partition(objects_.begin(), objects_.end(), [](const auto& o) { return !o->destroyed_; });
    std::move(it, objects_.end(), std::back_inserter(dead));
    objects_.erase(it, objects_.end());
    // The destructors run here, when objects_ already holds just the survivors, and not in the
    // middle of rearranging it.
    dead.clear();
    liveChanged();
}

// Unlike a load, this also removes objects flagged dontDestroyOnLoad. The final clear() takes away
// objects that onDestroy callbacks created meanwhile; loaded listeners stay registered.
void Scene::clear() {
    for (auto& o : objects_) destroy(o.get());
    flushDestroyed();
    objects_.clear();
    liveChanged();
}

bool Scene::loadFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        Log::error("Scene file cannot be read: " + path);
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return loadText(ss.str(), path);
}

bool Scene::loadText(const std::string& text, const std::string& sourceName) {
    // Everything is checked before the unload below, so unreadable or malformed data leaves the
    // current scene as it was.
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("objects") || !j["objects"].is_array()) {
        Log::error("Scene data is not valid: " + sourceName);
        return false;
    }
    // Unload what does not survive a load.
    for (auto& o : objects_) {
        bool keep = false;
        // An object is kept if it or an ancestor has the flag. A flagged child of an unflagged
        // parent still goes, because destroying the parent takes its whole branch.
        for (GameObject* a = o.get(); a; a = a->transform().parent() ? a->transform().parent()->gameObject() : nullptr)
            keep = keep || a->dontDestroyOnLoad;
        if (!keep) destroy(o.get());
    }
    flushDestroyed();

    // Falls back to def as a whole, never per axis: [1, 2] or [1, "x", 3] gives def, and entries
    // after the third are ignored.
    auto vec3 = [](const nlohmann::json& e, const char* k, Vec3 def) {
        if (!e.contains(k) || !e[k].is_array() || e[k].size() < 3) return def;
        const auto& a = e[k];
        if (!a[0].is_number() || !a[1].is_number() || !a[2].is_number()) return def;
        return Vec3{a[0].get<float>(), a[1].get<float>(), a[2].get<float>()};
    };

    // Objects first (so parents named later still resolve), then components.
    struct Pending {
        GameObject* obj;
        // Points into j, which must stay alive and unchanged until the last pass below is done.
        const nlohmann::json* data;
    };
    std::vector<Pending> created;
    for (const auto& e : j["objects"]) {
        if (!e.is_object() || !e.contains("name") || !e["name"].is_string()) {
            Log::warning("Scene object without a name skipped in " + sourceName);
            continue;
        }
        GameObject* o = create(e["name"].get<std::string>());
        o->transform().setLocalPosition(vec3(e, "position", {}));
        o->transform().setLocalEulerAngles(vec3(e, "rotation", {}));
        o->transform().setLocalScale(vec3(e, "scale", {1, 1, 1}));
        o->dontDestroyOnLoad = e.value("dontDestroyOnLoad", false);
        if (e.contains("values") && e["values"].is_object()) o->values.parse(e["values"].dump());
        created.push_back({o, &e});
    }
    for (auto& p : created) {
        const auto& e = *p.data;
        if (e.contains("parent") && e["parent"].is_string()) {
            std::string pn = e["parent"].get<std::string>();
            GameObject* parent = nullptr;
            // Objects from this load come before survivors of the same name, and among equals the
            // first in the data wins.
            for (auto& q : created)
                if (q.obj->name() == pn) {
                    parent = q.obj;
                    break;
                }
            if (!parent) parent = findAny(pn);
            // setParent() keeps local values, so the position, rotation and scale in the data are
            // relative to the parent.
            if (parent) p.obj->transform().setParent(&parent->transform());
            else Log::warning("Scene object " + p.obj->name() + ": parent not found: " + pn);
        }
    }
    // Inactive flags before components, so components of hidden objects do not start.
    for (auto& p : created) p.obj->active_ = p.data->value("active", true);
    liveChanged();
    for (auto& p : created) {
        const auto& e = *p.data;
        if (!e.contains("components") || !e["components"].is_array()) continue;
        for (const auto& c : e["components"]) {
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) continue;
            std::string type = c["type"].get<std::string>();
            auto comp = ComponentFactory::make(type);
            if (!comp) {
                Log::error("Unknown component type " + type + " on " + p.obj->name());
                continue;
            }
            Params values;
            if (c.contains("values") && c["values"].is_object()) values.parse(c["values"].dump());
            // Order matters: configure() can already reach the object, and the values and enabled
            // flag are in place before attach() runs awake(). By then all objects and parents of
            // this load exist, but components later in the data do not.
            comp->gameObject_ = p.obj;
            comp->updateOrder_ = ComponentFactory::updateOrderOf(type);
            comp->configure(values);
            if (c.contains("enabled") && c["enabled"].is_boolean()) comp->enabled_ = c["enabled"].get<bool>();
            p.obj->attach(std::move(comp));
        }
    }
    int buildIndex = j.contains("buildIndex") && j["buildIndex"].is_number_integer() ? j["buildIndex"].get<int>() : 0;
    auto listeners = loadedListeners_;  // a listener may unsubscribe
    // Listeners hear of the load after the awake() calls of the new components; this function
    // itself calls no start().
    for (auto& l : listeners) l.second(name_, buildIndex, "Single");
    return true;
}

int Scene::addLoadedListener(LoadedListener listener) {
    // Ids count upward and are not reused, so removing with an old id cannot hit a newer listener.
    loadedListeners_.emplace_back(++nextListenerId_, std::move(listener));
    return nextListenerId_;
}

void Scene::removeLoadedListener(int id) {
    for (auto it = loadedListeners_.begin(); it != loadedListeners_.end(); ++it)
        if (it->first == id) {
            loadedListeners_.erase(it);
            return;
        }
}

}  // namespace eng

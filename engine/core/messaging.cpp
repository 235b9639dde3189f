/*
 * Delivers named messages with a Value argument to components, at once or after a delay. send()
 * finds an object by name in the current scene and hands it to sendTo(), which offers the message
 * to its components. Delayed calls wait in one global list until runDue() takes them out; a target
 * given by name is looked up only then. A target given as a component is kept as a raw pointer, so
 * it must stay valid until its entry has run or been cancelled.
 */
#include "engine/core/messaging.h"

#include <algorithm>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"

namespace eng {
namespace {
struct Delayed {
    double due;
    std::string objectName;  // when target is null
    Component* target;
    std::string method;
    Value arg;
};
std::vector<Delayed> g_delayed;
}  // namespace

namespace Messaging {

bool sendTo(GameObject* obj, const std::string& method, const Value& arg) {
    if (!obj || obj->destroyed()) {
        Log::info("SendMessage " + method + " has no receiver!");
        return false;
    }
    bool any = false;
    // Copy: a receiver may add components.
    std::vector<Component*> cs;
    for (const auto& c : obj->components()) cs.push_back(c.get());
    for (auto* c : cs) {
        // Checked inside the loop because an earlier receiver may have destroyed this component.
        if (c->destroyed()) continue;
        // receive() stands left of || so that later components still get the message after one has
        // accepted it.
        any = c->receive(method, arg) || any;
    }
    if (!any) Log::info("SendMessage " + method + " has no receiver on " + obj->name() + "!");
    return any;
}

bool send(const std::string& objectName, const std::string& method, const Value& arg) {
    GameObject* obj = Scene::current().find(objectName);
    if (!obj) {
        Log::info("SendMessage " + method + ": no active object named " + objectName);
        return false;
    }
    return sendTo(obj, method, arg);
}

bool reply(const MessageTable& to, const Value& arg) {
    // An empty object or method name means no reply is sent, and nothing is logged.
    if (to.go.empty() || to.func.empty()) return false;
    return send(to.go, to.func, arg);
}

void sendDelayed(const std::string& objectName, const std::string& method, float delay, Value arg) {
    // Even a zero delay waits for the next runDue().
    g_delayed.push_back({Time::time + delay, objectName, nullptr, method, std::move(arg)});
}

void invokeOn(Component* target, const std::string& method, float delay, Value arg) {
    if (!target) return;
    g_delayed.push_back({Time::time + delay, {}, target, method, std::move(arg)});
}

void cancelInvokes(Component* target, const std::string& method) {
    // An empty method name cancels all of the target's entries.
    g_delayed.erase(
        std::remove_if(g_delayed.begin(), g_delayed.end(),
                       [&](const Delayed& d) { return d.target == target && (method.empty() || d.method == method); }),
        g_delayed.end());
}

void runDue() {
    // Take the due ones out first: a call may schedule new ones.
    std::vector<Delayed> due;
    // Waiting entries move to the front and due ones to the back, both keeping their order. The
    // small tolerance absorbs rounding: at time 2.0 an entry due at 2.0000005 runs now, one due at
    // 2.5 stays.
    auto it = std::stable_partition(g_delayed.begin(), g_delayed.end(),
                                    [](const Delayed& d) { return d.due > Time::time + 1e-6; });
    std::move(it, g_delayed.end(), std::back_inserter(due));
    g_delayed.erase(it, g_delayed.end());
    // Earliest first; entries with equal times run in the order they were scheduled.
    std::stable_sort(due.begin(), due.end(), [](const Delayed& a, const Delayed& b) { return a.due < b.due; });
    for (auto& d : due) {
        if (d.target) {
            // An earlier call in this batch may have destroyed the target.
            if (d.target->destroyed()) continue;
            if (!d.target->receive(d.method, d.arg))
                Log::info("Invoke " + d.method + " has no receiver on " + d.target->gameObject()->name() + "!");
        } else {
            send(d.objectName, d.method, d.arg);
        }
    }
}

void reset() { g_delayed.clear(); }

}  // namespace Messaging
}  // namespace eng

/*
 * Runs coroutines step by step from one shared list. start() takes over the handle and runs to the
 * first wait; the awaitables write their condition into the promise, and resumeDue() tests it once
 * per pass, resumes what is due, then removes finished and stopped entries. The list owns the
 * coroutine frames, so a handle must be destroyed before its entry is erased.
 */
#include "engine/core/routine.h"

#include <list>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/time.h"

namespace eng {
namespace {
struct Entry {
    RoutineId id;
    Component* owner;  // may be null for engine-level routines
    Routine::Handle h;
    bool stopped = false;
};
std::list<Entry> g_entries;
RoutineId g_nextId = 1;
// Id of the routine now running, 0 when none is. stop() and stopAll() only flag that one, because
// its frame is still in use until it suspends.
RoutineId g_resuming = 0;

bool isDone(RoutineId id) {
    for (const auto& e : g_entries)
        if (e.id == id) return e.stopped || e.h.done();
    // An id no longer listed has ended. Ids start at 1, so the 0 that start() returns for an empty
    // routine also counts as done.
    return true;
}

bool due(const Entry& e) {
    const RoutineWait& w = e.h.promise().wait;
    switch (w.kind) {
        case RoutineWait::Kind::None: return true;
        // A wait begun in frame 7 holds from frame 8 on.
        case RoutineWait::Kind::NextFrame: return Time::frameCount > w.frame;
        // Frame lengths add up with rounding; a deadline met to within a
        // microsecond counts as met.
        case RoutineWait::Kind::GameTime: return Time::time + 1e-6 >= w.until;
        case RoutineWait::Kind::RealTime: return Time::realtimeSinceStartup + 1e-6 >= w.until;
        case RoutineWait::Kind::Routine: return isDone(w.other);
    }
    return true;
}

void runStep(Entry& e) {
    // Cleared first, so the old condition cannot outlive this step; a suspension that records no
    // wait is due at the next pass.
    e.h.promise().wait = {};
    // Saved because a routine can start another, which runs a nested step of its own.
    RoutineId prev = g_resuming;
    g_resuming = e.id;
    e.h.resume();
    g_resuming = prev;
}

}  // namespace

void WaitForSeconds::await_suspend(Routine::Handle h) const noexcept {
    // At time 10, a wait of 1.5 seconds is due from 11.5.
    h.promise().wait = {RoutineWait::Kind::GameTime, Time::time + seconds, 0, 0};
}
void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = {RoutineWait::Kind::RealTime, Time::realtimeSinceStartup + seconds, 0, 0};
}
void NextFrame::await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = {RoutineWait::Kind::NextFrame, 0, Time::frameCount, 0};
}
bool WaitForRoutine::await_ready() const noexcept { return isDone(id); }
void WaitForRoutine::await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = {RoutineWait::Kind::Routine, 0, 0, id};
}

namespace Routines {
RoutineId start(Component* owner, Routine routine) {
    // release() empties the Routine, whose destructor would otherwise destroy the frame when this
    // call ends.
    Routine::Handle h = routine.release();
    if (!h) return 0;
    RoutineId id = g_nextId++;
    g_entries.push_back({id, owner, h, false});
    // Run up to the first wait, as callers expect.
    auto it = std::prev(g_entries.end());
    runStep(*it);
    if (it->h.done()) {
        it->h.destroy();
        g_entries.erase(it);
    }
    return id;
}

void stop(RoutineId id) {
    for (auto it = g_entries.begin(); it != g_entries.end(); ++it) {
        if (it->id != id) continue;
        if (id == g_resuming) {
            // A routine stopping itself: it ends at its next wait.
            it->stopped = true;
            return;
        }
        it->h.destroy();
        g_entries.erase(it);
        return;
    }
}

void stopAll(Component* owner) {
    for (auto it = g_entries.begin(); it != g_entries.end();) {
        if (it->owner == owner && it->id != g_resuming) {
            it->h.destroy();
            it = g_entries.erase(it);
        } else {
            if (it->owner == owner) it->stopped = true;
            ++it;
        }
    }
}

bool isRunning(RoutineId id) { return !isDone(id); }

void resumeDue() {
    // Routines started while resuming wait for the next frame's pass.
    size_t n = g_entries.size();
    auto it = g_entries.begin();
    for (size_t i = 0; i < n && it != g_entries.end(); ++i, ++it) {
        if (it->h.done()) continue;
        if (it->stopped) continue;
        // Without an owner or an object there is no activity to check, and the wait alone decides.
        GameObject* go = it->owner ? it->owner->gameObject() : nullptr;
        if (go && !go->activeInHierarchy()) {
            // Flagged here and erased in the sweep below; switching the object on again does not
            // revive the routine.
            it->stopped = true;
            continue;
        }
        if (due(*it)) runStep(*it);
    }
    for (auto e = g_entries.begin(); e != g_entries.end();) {
        if (e->h.done() || e->stopped) {
            e->h.destroy();
            e = g_entries.erase(e);
        } else {
            ++e;
        }
    }
}

int count() { return static_cast<int>(g_entries.size()); }

void reset() {
    for (auto& e : g_entries)
        if (e.h) e.h.destroy();
    g_entries.clear();
    g_nextId = 1;
    g_resuming = 0;
}
}  // namespace Routines

}  // namespace eng

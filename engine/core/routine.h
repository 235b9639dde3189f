#pragma once
// Routines: functions that wait and resume, written as C++20 coroutines.
//
//   eng::Routine blink() {
//       co_await eng::WaitForSeconds{1.0f};          // game seconds (paused by timeScale 0)
//       co_await eng::WaitForSecondsRealtime{0.5f};  // real seconds
//       co_await eng::NextFrame{};                   // resume in the next frame
//       co_await eng::WaitForRoutine{otherId};       // until another routine ends
//   }
//   RoutineId id = component->startRoutine(blink());
//
// A started routine runs at once up to its first wait (so a routine that
// never waits completes inside startRoutine). Waiting routines resume on the
// main thread between the per-frame updates and the GUI passes, in start
// order. A routine stops when it returns, when stopRoutine() names it, or
// when its component is destroyed or its object becomes inactive.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace eng {

using RoutineId = std::uint64_t;

struct RoutineWait {
    enum class Kind { None, NextFrame, GameTime, RealTime, Routine } kind = Kind::None;
    double until = 0;     // deadline for GameTime / RealTime
    long frame = 0;       // frame the wait began in (NextFrame)
    RoutineId other = 0;  // routine to wait for
};

class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        Routine get_return_object() { return Routine{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    Handle release() { return std::exchange(h_, {}); }

private:
    Handle h_;
};

// Awaitables. Each records what it waits for in the routine's promise; the
// scheduler (routines.cpp) resumes the routine when that holds.
struct WaitForSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};
struct WaitForSecondsRealtime {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};
struct WaitForRoutine {
    RoutineId id;
    bool await_ready() const noexcept;
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

class Component;

// The scheduler of all routines of the application run.
namespace Routines {
RoutineId start(Component* owner, Routine routine);
void stop(RoutineId id);
void stopAll(Component* owner);
bool isRunning(RoutineId id);
// Resumes every routine whose wait holds (called once per frame).
void resumeDue();
int count();
void reset();  // destroys every routine
}  // namespace Routines

}  // namespace eng

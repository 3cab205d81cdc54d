#pragma once
// Timed sequences as C++20 coroutines. A routine is owned by a component, advances once per
// frame, and ends when its owner is destroyed or deactivated, or when it is stopped.
//
//   Routine Blink() {
//       co_await Seconds(1);        // game time: stands still while the time scale is 0
//       co_await RealSeconds(0.5f); // unscaled time
//       co_await NextFrame();
//       co_await EndOfFrame();
//       co_await Until([&] { return ready; });
//       co_await Other();           // runs another routine to its end
//   }
//
// Write routines as member functions (or free functions taking their state by value). A
// capturing lambda that is itself a coroutine keeps its captures in the closure, which is
// usually gone before the routine ends.

#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

namespace wy {

enum class WaitKind { None, NextFrame, Seconds, RealSeconds, EndOfFrame, Until, While };

class Routine {
  public:
    struct promise_type {
        std::coroutine_handle<> continuation;
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                auto c = h.promise().continuation;
                return c ? c : std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool Valid() const { return static_cast<bool>(handle_); }
    bool Done() const { return !handle_ || handle_.done(); }
    Handle Release() { return std::exchange(handle_, {}); }

    // `co_await child` runs the child at once, inside the current routine, to its end.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept {
        handle_.promise().continuation = parent;
        return handle_;
    }
    void await_resume() {
        if (handle_ && handle_.promise().error) std::rethrow_exception(handle_.promise().error);
    }

  private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// Records what the routine that is running now waits for. Used by the awaitables below.
void RoutineSuspend(std::coroutine_handle<> h, WaitKind kind, double value,
                    std::function<bool()> pred);

struct WaitAwaiter {
    WaitKind kind;
    double value = 0;
    std::function<bool()> pred;

    bool await_ready() const {
        if (kind == WaitKind::Until) return pred && pred();
        if (kind == WaitKind::While) return !pred || !pred();
        return false;
    }
    void await_suspend(std::coroutine_handle<> h) { RoutineSuspend(h, kind, value, pred); }
    void await_resume() const noexcept {}
};

inline WaitAwaiter Seconds(double s) {
    return {WaitKind::Seconds, s, {}};
}
inline WaitAwaiter RealSeconds(double s) {
    return {WaitKind::RealSeconds, s, {}};
}
inline WaitAwaiter NextFrame() {
    return {WaitKind::NextFrame, 0, {}};
}
inline WaitAwaiter EndOfFrame() {
    return {WaitKind::EndOfFrame, 0, {}};
}
inline WaitAwaiter Until(std::function<bool()> pred) {
    return {WaitKind::Until, 0, std::move(pred)};
}
inline WaitAwaiter While(std::function<bool()> pred) {
    return {WaitKind::While, 0, std::move(pred)};
}

// Identifies a started routine, for StopRoutine.
struct RoutineId {
    unsigned long long value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const RoutineId&) const = default;
};

}  // namespace wy

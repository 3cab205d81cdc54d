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
// usually gone before the routine ends. And because GCC 12 destroys temporaries of a co_await
// expression twice, never pass a temporary that owns values (a lambda capturing a shared_ptr
// or a string, a std::function) inside the awaited expression: name it first, then await.

#include <coroutine>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

#include "platform/BlockPool.h"

namespace wy {

enum class WaitKind : unsigned char {
    None,
    NextFrame,
    Seconds,
    RealSeconds,
    EndOfFrame,
    Until,
    While
};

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
        // Frames come from the runtime's block pool: those started together lie together.
        static void* operator new(std::size_t size) { return PoolAllocate(size); }
        static void operator delete(void* p, std::size_t size) noexcept { PoolFree(p, size); }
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

// A wait on a condition keeps the condition in the routine's frame while it waits.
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

// A wait for a time or a frame keeps only what it waits for, so a routine that waits for
// nothing else has a small frame.
struct TimedAwaiter {
    WaitKind kind;
    double value = 0;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) { RoutineSuspend(h, kind, value, {}); }
    void await_resume() const noexcept {}
};
struct FrameAwaiter {
    WaitKind kind;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) { RoutineSuspend(h, kind, 0, {}); }
    void await_resume() const noexcept {}
};

inline TimedAwaiter Seconds(double s) {
    return {WaitKind::Seconds, s};
}
inline TimedAwaiter RealSeconds(double s) {
    return {WaitKind::RealSeconds, s};
}
inline FrameAwaiter NextFrame() {
    return {WaitKind::NextFrame};
}
inline FrameAwaiter EndOfFrame() {
    return {WaitKind::EndOfFrame};
}
// GCC 12 destroys a temporary of a co_await expression twice. A predicate that owns values
// (captures a shared_ptr, a string, a function) must therefore be named before it is awaited:
//   auto ready = [done] { return done->load(); };
//   co_await Until(ready);
// Temporaries that own nothing (captures by reference, plain numbers) are safe and accepted.
template <typename Pred>
constexpr bool kSafeWaitPredicate =
    std::is_lvalue_reference_v<Pred> || std::is_trivially_destructible_v<std::remove_cvref_t<Pred>>;

template <typename Pred>
WaitAwaiter Until(Pred&& pred) {
    static_assert(kSafeWaitPredicate<Pred>,
                  "name a predicate that owns values before awaiting it (see Routine.h)");
    return {WaitKind::Until, 0, std::function<bool()>(std::forward<Pred>(pred))};
}
template <typename Pred>
WaitAwaiter While(Pred&& pred) {
    static_assert(kSafeWaitPredicate<Pred>,
                  "name a predicate that owns values before awaiting it (see Routine.h)");
    return {WaitKind::While, 0, std::function<bool()>(std::forward<Pred>(pred))};
}

// Identifies a started routine, for StopRoutine.
struct RoutineId {
    unsigned long long value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const RoutineId&) const = default;
};

}  // namespace wy

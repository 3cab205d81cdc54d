#include "util/MainThreadDispatcher.h"

#include "platform/Engine.h"
#include "platform/Log.h"

namespace wy {

MainThreadDispatcher& MainThreadDispatcher::Instance() {
    auto* d = instance_.get();
    if (!d) throw std::runtime_error(kMissingMessage);
    return *d;
}

bool MainThreadDispatcher::IsExist() {
    return static_cast<bool>(instance_);
}

MainThreadDispatcher& MainThreadDispatcher::Ensure() {
    if (auto* d = instance_.get()) return *d;
    auto* d = GameObject::Create("MainThreadDispatcher")->AddComponent<MainThreadDispatcher>();
    // Inside a build scope Awake comes later; the dispatcher is usable at once.
    instance_.Claim(d);
    return *d;
}

void MainThreadDispatcher::RunOnMainThread(std::function<void()> action,
                                           std::string_view logPrefix) {
    if (!action) return;
    if (Engine::IsMainThread()) {
        action();
        return;
    }
    // Held while queuing: the main thread may be destroying the dispatcher meanwhile.
    if (auto live = instance_.lock()) {
        live->Enqueue(std::move(action));
        return;
    }
    Log::Error(std::string(logPrefix) + kMissingMessage);
}

void MainThreadDispatcher::Awake() {
    if (!instance_.Claim(this)) return;
    DontDestroyOnLoad(&gameObject());
}

// The sequence's callable (often a capturing lambda) lives in this frame for as long as the
// routine it made runs.
Routine MainThreadDispatcher::Hold(std::function<Routine()> sequence) {
    co_await sequence();
}

Routine MainThreadDispatcher::RunOnce(std::function<void()> action) {
    action();
    co_return;
}

void MainThreadDispatcher::Enqueue(std::function<void()> action) {
    Enqueue(std::function<Routine()>(
        [a = std::move(action)]() mutable { return RunOnce(std::move(a)); }));
}

void MainThreadDispatcher::Enqueue(std::function<Routine()> sequence) {
    std::lock_guard lock(mutex_);
    queue_.push_back(
        [this, s = std::move(sequence)]() mutable { StartRoutine(Hold(std::move(s))); });
    queued_.store(queue_.size(), std::memory_order_release);
}

void MainThreadDispatcher::Update() {
    // Items queued while draining run in the same frame, as the queue is emptied to the end.
    while (queued_.load(std::memory_order_acquire) > 0) {
        std::function<void()> next;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty()) break;
            next = std::move(queue_.front());
            queue_.erase(queue_.begin());
            queued_.store(queue_.size(), std::memory_order_release);
        }
        next();
    }
}

}  // namespace wy
